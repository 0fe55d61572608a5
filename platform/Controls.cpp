#include "Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPointer>
#include <cstdlib>

#include "ErrorBox.h"
#include "MouseTracker.h"

namespace platform {

namespace {

// The check box of the classic desktop: a 13-pixel tick box and the caption
// 4 pixels after it, so the captions of the mode boxes fit their 217 pixels.
class CheckBoxStyle : public QProxyStyle {
public:
    CheckBoxStyle() : QProxyStyle(QApplication::style()->name()) { setParent(QCoreApplication::instance()); }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 13;
        case PM_CheckBoxLabelSpacing: return 4;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QStyle* ClassicCheckBoxStyle()
{
    static QPointer<CheckBoxStyle> style;
    if (!style) style = new CheckBoxStyle();
    return style;
}

}  // namespace

void ApplyFontHeight(QWidget* widget, int height)
{
    if (height == 0) return;
    QFont font = widget->font();
    font.setPixelSize(std::abs(height));
    widget->setFont(font);
}

void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette palette = widget->palette();
    const QColor painted = ToQColor(color);
    for (QPalette::ColorRole role : roles) palette.setColor(role, painted);
    widget->setPalette(palette);
}

// TForm

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

void TForm::DoCreate()
{
    if (OnCreate) RunGuarded([this] { OnCreate(this); });
}

// TImage

TImage::TImage(QWidget* owner) : QWidget(owner)
{
    MarkAsControl(this);
}

void TImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

// TLabel

TLabel::TLabel(QWidget* owner) : QLabel(owner)
{
    MarkAsControl(this);
    setTextFormat(Qt::PlainText);
}

void TLabel::setText(const QString& text)
{
    QLabel::setText(text);
    adjustSize();
}

void TLabel::SetFontColor(TColor color)
{
    fontColor_ = color;
    ApplyColor(this, color, {QPalette::WindowText});
}

void TLabel::SetFontHeight(int height)
{
    fontHeight_ = height;
    ApplyFontHeight(this, height);
    adjustSize();
}

// TListBox

TListBox::TListBox(QWidget* owner) : QListWidget(owner)
{
    MarkAsControl(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row too long for the list is cut at the edge, not shortened with dots.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

void TListBox::SetColor(TColor color)
{
    color_ = color;
    ApplyColor(this, color, {QPalette::Base});
}

void TListBox::SetFontColor(TColor color)
{
    if (color == fontColor_) return;
    fontColor_ = color;
    ApplyColor(this, color, {QPalette::Text});
}

void TListBox::SetFontHeight(int height)
{
    fontHeight_ = height;
    ApplyFontHeight(this, height);
}

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int row)
{
    if (row < 0 || row >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// TCheckBox

TCheckBox::TCheckBox(QWidget* owner) : QCheckBox(owner)
{
    MarkAsControl(this);
    setStyle(ClassicCheckBoxStyle());
    // The whole area in the box's colour, not in the button face.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void TCheckBox::SetColor(TColor color)
{
    color_ = color;
    ApplyColor(this, color, {QPalette::Window});
}

void TCheckBox::SetFontColor(TColor color)
{
    if (color == fontColor_) return;
    fontColor_ = color;
    ApplyColor(this, color, {QPalette::WindowText});
}

void TCheckBox::SetFontHeight(int height)
{
    fontHeight_ = height;
    ApplyFontHeight(this, height);
}

void TCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        RunGuarded([&] { OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y()); });
    }
    // The box's own ticking follows: only the left button counts.
    QCheckBox::mousePressEvent(event);
    event->accept();
}

}  // namespace platform
