// The rules of the form and the controls that no toolkit has a say in.

#include "Controls.h"

#include "ErrorBox.h"
#include "SpeedButton.h"

namespace platform {

std::size_t TForm::ReadingRank(const TControlBase* control) const
{
    std::size_t rank = 0;
    while (rank < readingOrder_.size() && readingOrder_[rank] != control) ++rank;
    return rank;
}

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
