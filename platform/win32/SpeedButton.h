#pragma once
// A flat, transparent button drawn by the form: no face of its own, only its
// caption. A raised one-pixel edge shows while the pointer is over it, a
// sunken one (with the caption one pixel right and down) while the left
// button is held on it. OnClick runs on a left release over the button. It
// takes no keyboard focus.

#include <string>

#include "Controls.h"

namespace platform {

class TSpeedButton : public TControlBase {
public:
    explicit TSpeedButton(TForm* owner) : TControlBase(owner) {}

    void SetCaption(const std::string& caption);
    const std::wstring& Caption() const { return caption_; }

    // What failed in it is shown in the error box.
    TNotifyEvent OnClick;

    enum class Edge { None, Raised, Sunken };
    Edge CurrentEdge() const;
    bool MouseInControl() const { return mouseInControl_; }

    bool MouseNotification(Notification notification) override;
    void Paint(HDC dc) override;
    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;

protected:
    std::wstring FittedText() const override { return caption_; }

private:
    bool Inside(int x, int y) const;

    std::wstring caption_;
    bool mouseInControl_ = false;
    bool pressed_ = false;  // the left button went down on it and is held
    bool down_ = false;     // held, and the pointer is over it
};

}  // namespace platform
