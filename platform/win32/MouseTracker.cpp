#include "Win32MouseTracker.h"

#include "Controls.h"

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
    if (TControlBase* control = TControlBase::FromHandle(window)) return control;
    if (TForm* form = TForm::FromHandle(window)) {
        POINT local = pointer;
        ScreenToClient(window, &local);
        TControlBase* control = form->ControlAt(local.x, local.y);
        // A windowed control's own window answers for it above.
        return control && !control->Handle() ? control : nullptr;
    }
    return nullptr;
}

// The control that holds the mouse while a button is held on it.
TControlBase* CaptureControl()
{
    HWND capture = GetCapture();
    if (TControlBase* control = TControlBase::FromHandle(capture)) return control;
    if (TForm* form = TForm::FromHandle(capture)) return form->CaptureControl();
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
