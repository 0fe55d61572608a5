// The rules of the form and the controls that no toolkit has a say in.

#include "Controls.h"

#include "ErrorBox.h"
#include "SpeedButton.h"

namespace platform {

void TForm::DoCreate()
{
    if (OnCreate) RunGuarded([this] { OnCreate(this); });
}

bool TSpeedButton::MouseNotification(Notification notification)
{
    const bool inside = notification == Notification::MouseEnter;
    if (inside != mouseInControl_) {
        mouseInControl_ = inside;
        Invalidate();
    }
    return false;
}

}  // namespace platform
