#pragma once
// A flat, transparent button: no face of its own, only its caption. A raised
// one-pixel edge shows while the pointer is over it, a sunken one (with the
// caption one pixel right and down) while the left button is down on it.
// OnClick runs on a left release over the button. It takes no keyboard focus.

#include <string>

#include "Controls.h"

namespace platform {

class TSpeedButton : public TControlBase {
public:
    explicit TSpeedButton(TForm* owner);

    void SetCaption(const std::string& caption);

    // What failed in it is shown in the error box.
    TNotifyEvent OnClick;

    enum class Edge { None, Raised, Sunken };
    Edge CurrentEdge() const;
    bool MouseInControl() const { return mouseInControl_; }

    // Not taken: the notification goes on to the form, as for any control.
    bool MouseNotification(Notification notification) override;

private:
    bool mouseInControl_ = false;
};

}  // namespace platform
