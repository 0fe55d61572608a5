#include "MouseTracker.h"

namespace platform {

MouseTracker& MouseTracker::Instance()
{
    static MouseTracker tracker;
    return tracker;
}

TControlBase* MouseTracker::ControlUnderPointer() const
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

TControlBase* MouseTracker::CaptureControl() const
{
    HWND capture = GetCapture();
    if (TControlBase* control = TControlBase::FromHandle(capture)) return control;
    if (TForm* form = TForm::FromHandle(capture)) return form->CaptureControl();
    return nullptr;
}

void MouseTracker::Check()
{
    CheckPointer(recorded_, ControlUnderPointer(), CaptureControl(),
                 [](TControlBase* control, Notification notification) { control->MouseNotification(notification); });
}

void MouseTracker::Forget(TControlBase* control)
{
    if (recorded_ == control) recorded_ = nullptr;
}

}  // namespace platform
