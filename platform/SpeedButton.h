#pragma once
// A flat, transparent button: no face of its own, only its caption. A raised
// one-pixel edge shows while the pointer is over it, a sunken one (with the
// caption one pixel right and down) while the left button is held on it.
// OnClick runs on a left release over the button. It takes no keyboard focus.

#include <QAbstractButton>
#include <functional>

#include "Colors.h"

namespace platform {

class TSpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
public:
    explicit TSpeedButton(QWidget* owner = nullptr);

    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);

    // What failed in it is shown in the error box.
    std::function<void(QObject* sender)> OnClick;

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
    int fontHeight_ = 0;
    bool mouseInControl_ = false;
};

}  // namespace platform
