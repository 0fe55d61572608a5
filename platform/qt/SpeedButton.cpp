#include "SpeedButton.h"

#include <QPainter>

#include "ErrorBox.h"
#include "QtMouseTracker.h"

namespace platform {

TSpeedButton::TSpeedButton(QWidget* owner) : QAbstractButton(owner), TControlBase(this)
{
    MarkAsControl(this);
    setFocusPolicy(Qt::NoFocus);
    // QAbstractButton fires clicked() only for a left press released over it.
    connect(this, &QAbstractButton::clicked, this, &TSpeedButton::Clicked);
}

void TSpeedButton::SetFontColor(TColor color)
{
    fontColor_ = color;
    update();
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    setText(QString::fromStdString(caption));
}

TSpeedButton::Edge TSpeedButton::CurrentEdge() const
{
    if (isDown()) return Edge::Sunken;
    if (mouseInControl_ && isEnabled()) return Edge::Raised;
    return Edge::None;
}

QSize TSpeedButton::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 8);
}

void TSpeedButton::Clicked()
{
    if (OnClick) RunGuarded([this] { OnClick(this); });
}

bool TSpeedButton::event(QEvent* event)
{
    if (event->type() == MouseEnterNotification() || event->type() == MouseLeaveNotification()) {
        const bool inside = event->type() == MouseEnterNotification();
        if (inside != mouseInControl_) {
            mouseInControl_ = inside;
            update();
        }
        return true;  // not accepted: on to the parent, as any control does
    }
    return QAbstractButton::event(event);
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Edge edge = CurrentEdge();
    const QRect area = rect();
    if (edge != Edge::None) {
        const QColor highlight = ToQColor(clBtnHighlight);
        const QColor shadow = ToQColor(clBtnShadow);
        const QColor topLeft = edge == Edge::Raised ? highlight : shadow;
        const QColor bottomRight = edge == Edge::Raised ? shadow : highlight;
        painter.setPen(topLeft);
        painter.drawLine(area.left(), area.top(), area.right(), area.top());
        painter.drawLine(area.left(), area.top(), area.left(), area.bottom());
        painter.setPen(bottomRight);
        painter.drawLine(area.left(), area.bottom(), area.right(), area.bottom());
        painter.drawLine(area.right(), area.top(), area.right(), area.bottom());
    }
    QRect caption = area.adjusted(1, 1, -1, -1);
    if (edge == Edge::Sunken) caption.translate(1, 1);
    painter.setPen(ToQColor(fontColor_));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace platform
