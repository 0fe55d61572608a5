#include "Win32MouseTracker.h"

#include "Win32Controls.h"

namespace platform {

namespace {

// The control the pointer was last known over.
TControlBase* recorded = nullptr;

TControlBase* ControlUnderPointer()
{
    POINT pointer;
    if (!GetCursorPos(&pointer)) return nullptr;
    HWND window = WindowFromPoint(pointer);
    // Disabled controls count too: WindowFromPoint passes over them.
    if (window) {
        POINT local = pointer;
        ScreenToClient(window, &local);
        if (HWND child = ChildWindowFromPointEx(window, local, CWP_SKIPINVISIBLE)) window = child;
    }
    if (TControlPrivate* control = TControlPrivate::FromHandle(window)) return &control->Control();
    if (TControlPrivate* control = TControlPrivate::FromStandIn(window)) return &control->Control();
    if (TFormPrivate* form = TFormPrivate::FromHandle(window)) {
        POINT local = pointer;
        ScreenToClient(window, &local);
        TControlPrivate* control = form->ControlAt(local.x, local.y);
        // A windowed control's own window answers for it above.
        return control && !control->Handle() ? &control->Control() : nullptr;
    }
    return nullptr;
}

// The control that has the mouse captured while a button is down on it.
TControlBase* CaptureControl()
{
    HWND capture = GetCapture();
    if (TControlPrivate* control = TControlPrivate::FromHandle(capture)) return &control->Control();
    if (TFormPrivate* form = TFormPrivate::FromHandle(capture))
        if (TControlPrivate* control = form->CaptureControl()) return &control->Control();
    return nullptr;
}

}  // namespace

MouseTracker& MouseTracker::Instance()
{
    static MouseTracker tracker;
    return tracker;
}

MouseTracker::MouseTracker() = default;

void MouseTracker::Check()
{
    CheckPointer(recorded, ControlUnderPointer(), CaptureControl(),
                 [](TControlBase* control, Notification notification) { control->MouseNotification(notification); });
}

void ForgetTrackedControl(TControlBase* control)
{
    if (recorded == control) recorded = nullptr;
}

}  // namespace platform
