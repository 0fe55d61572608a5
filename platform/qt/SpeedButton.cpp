/*
 * Implements the speed button on Qt as a QAbstractButton paired with its TSpeedButton control.
 * Qt's clicked signal is forwarded to OnClick. Pointer notifications reach the button through
 * event and TakeNotification. Painting asks CurrentEdge each time, which reads the widget's isDown
 * and the control's mouseInControl_ flag, so the edge shown always matches the current state of
 * the pointer and the left button.
 */
#include <QPainter>

#include "ErrorBox.h"
#include "QtControls.h"

namespace platform {

TSpeedButton::TSpeedButton(TForm* owner)
    : TControlBase(owner, std::make_unique<QtSpeedButton>(this, owner ? &owner->Private() : nullptr))
{
}

// The static_cast holds because the constructor gives every TSpeedButton a QtSpeedButton as its
// private part.
QtSpeedButton* WidgetOf(const TSpeedButton& button)
{
    return static_cast<QtSpeedButton*>(&button.Private());
}

QtSpeedButton::QtSpeedButton(TSpeedButton* control, QWidget* parent)
    : QAbstractButton(parent), TControlPrivate(control, this), button_(control)
{
    // Without focus, neither Tab nor a click moves the keyboard focus onto the button.
    setFocusPolicy(Qt::NoFocus);
    // QAbstractButton fires clicked() only for a left press released over it.
    connect(this, &QAbstractButton::clicked, this, &QtSpeedButton::Clicked);
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    WidgetOf(*this)->setText(QString::fromStdString(caption));
}

TSpeedButton::Edge TSpeedButton::CurrentEdge() const
{
    const QtSpeedButton* button = WidgetOf(*this);
    // The pressed state is tested first, so a held button shows Sunken whatever mouseInControl_
    // says; a disabled button under the pointer shows no edge.
    if (button->isDown()) return Edge::Sunken;
    if (mouseInControl_ && button->isEnabled()) return Edge::Raised;
    return Edge::None;
}

QSize QtSpeedButton::sizeHint() const
{
    // The caption's single-line extent plus 4 pixels on each side; a caption 40 by 13 pixels gives
    // a hint of 48 by 21.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 8);
}

void QtSpeedButton::Clicked()
{
    // An unset handler is skipped; a set one runs through RunGuarded with the control as its
    // sender.
    if (button_->OnClick) RunGuarded([this] { button_->OnClick(button_); });
}

bool QtSpeedButton::event(QEvent* event)
{
    // A notification that TakeNotification takes is reported handled; every other event, including
    // one it refuses, goes on to QAbstractButton.
    if (TakeNotification(*button_, event)) return true;
    return QAbstractButton::event(event);
}

void QtSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TSpeedButton::Edge edge = button_->CurrentEdge();
    const QRect area = rect();
    if (edge != TSpeedButton::Edge::None) {
        const QColor highlight = ToQColor(clBtnHighlight);
        const QColor shadow = ToQColor(clBtnShadow);
        // Highlight on the top and left edges with shadow on the bottom and right looks raised;
        // swapping the two colours makes it look pressed in.
        const QColor topLeft = edge == TSpeedButton::Edge::Raised ? highlight : shadow;
        const QColor bottomRight = edge == TSpeedButton::Edge::Raised ? shadow : highlight;
        painter.setPen(topLeft);
        painter.drawLine(area.left(), area.top(), area.right(), area.top());
        painter.drawLine(area.left(), area.top(), area.left(), area.bottom());
        painter.setPen(bottomRight);
        painter.drawLine(area.left(), area.bottom(), area.right(), area.bottom());
        painter.drawLine(area.right(), area.top(), area.right(), area.bottom());
    }
    // The caption area keeps clear of the one-pixel edge, and when sunken it shifts one pixel
    // right and down with the pressed look.
    QRect caption = area.adjusted(1, 1, -1, -1);
    if (edge == TSpeedButton::Edge::Sunken) caption.translate(1, 1);
    painter.setPen(ToQColor(button_->FontColor()));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace platform
