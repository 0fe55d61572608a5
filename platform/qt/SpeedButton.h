#pragma once
// A flat, transparent button: no face of its own, only its caption. A raised
// one-pixel edge shows while the pointer is over it, a sunken one (with the
// caption one pixel right and down) while the left button is held on it.
// OnClick runs on a left release over the button. It takes no keyboard focus.

#include <QAbstractButton>
#include <string>

#include "Controls.h"

namespace platform {

class TSpeedButton : public QAbstractButton, public TControlBase {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* owner = nullptr);

    void SetCaption(const std::string& caption);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    // What failed in it is shown in the error box.
    TNotifyEvent OnClick;

    enum class Edge { None, Raised, Sunken };
    Edge CurrentEdge() const;
    bool MouseInControl() const { return mouseInControl_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Clicked();

    TColor fontColor_ = clWindowText;
    bool mouseInControl_ = false;
};

}  // namespace platform
