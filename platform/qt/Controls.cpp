#include "Controls.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <cstdlib>
#include <map>

#include "ErrorBox.h"
#include "QtMouseTracker.h"

namespace platform {

namespace {

// The classic desktop's look where Qt's differs: a 13-pixel tick box with the
// caption 4 pixels after it, so the captions of the mode boxes fit their 217
// pixels, and a plain dotted focus frame without fill.
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QApplication::style()->name()) { setParent(QCoreApplication::instance()); }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 13;
        case PM_CheckBoxLabelSpacing: return 4;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        QPen pen(option->palette.color(widget ? widget->foregroundRole() : QPalette::WindowText));
        pen.setCosmetic(true);
        pen.setWidth(1);
        pen.setDashPattern({1, 1});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QStyle* Classic()
{
    static QPointer<ClassicStyle> style;
    if (!style) style = new ClassicStyle();
    return style;
}

// The faces Debian gives for the Windows raster fonts of the form description.
QString FaceFor(const char* face)
{
    static const std::map<std::string, QString> faces = {
        {"Terminal", QStringLiteral("Spleen 8x16")},
        {"System", QStringLiteral("Liberation Sans")},
        {"MS Sans Serif", QStringLiteral("Liberation Sans")},
    };
    const auto found = faces.find(face);
    return found == faces.end() ? QString::fromUtf8(face) : found->second;
}

}  // namespace

QFont FontFor(const TFontSpec& spec)
{
    QFont font(FaceFor(spec.face));
    // -n asks for characters n pixels high; our faces carry no internal
    // leading to speak of, so a positive value is taken the same way.
    if (spec.height != 0) font.setPixelSize(std::abs(spec.height));
    font.setBold(spec.bold);
    return font;
}

void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette palette = widget->palette();
    const QColor painted = ToQColor(color);
    for (QPalette::ColorRole role : roles) palette.setColor(role, painted);
    widget->setPalette(palette);
}

// TControlBase

void TControlBase::SetName(const char* name)
{
    self_->setObjectName(QString::fromUtf8(name));
}

void TControlBase::SetBounds(int left, int top, int width, int height)
{
    self_->setGeometry(left, top, width, height);
}

void TControlBase::SetFont(const TFontSpec& spec)
{
    self_->setFont(FontFor(spec));
}

void TControlBase::SetCursor(TCursor cursor)
{
    if (cursor == TCursor::crHandPoint) self_->setCursor(Qt::PointingHandCursor);
    else self_->unsetCursor();
}

void TControlBase::SetFocus()
{
    self_->setFocus();
}

bool TControlBase::TakeNotification(QEvent* event)
{
    const bool enter = event->type() == MouseEnterNotification();
    if (!enter && event->type() != MouseLeaveNotification()) return false;
    if (MouseNotification(enter ? Notification::MouseEnter : Notification::MouseLeave)) event->accept();
    return true;
}

// TForm

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {}

void TForm::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TForm::ApplyTabOrder()
{
    std::map<int, QWidget*> chain;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* control = dynamic_cast<TControlBase*>(child);
        if (control && control->TabOrder >= 0) chain[control->TabOrder] = child;
    }
    QWidget* previous = nullptr;
    for (const auto& [order, widget] : chain) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm::DoCreate()
{
    if (OnCreate) RunGuarded([this] { OnCreate(this); });
}

// TImage

TImage::TImage(QWidget* owner) : QWidget(owner), TControlBase(this)
{
    MarkAsControl(this);
}

void TImage::SetPicture(const Picture& picture)
{
    picture_ = ToQImage(picture);
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

// TLabel

TLabel::TLabel(QWidget* owner) : QLabel(owner), TControlBase(this)
{
    MarkAsControl(this);
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const std::string& caption)
{
    setText(QString::fromStdString(caption));
    adjustSize();
}

void TLabel::SetFont(const TFontSpec& spec)
{
    TControlBase::SetFont(spec);
    adjustSize();
}

void TLabel::SetFontColor(TColor color)
{
    fontColor_ = color;
    ApplyColor(this, color, {QPalette::WindowText});
}

// TListBox

TListBox::TListBox(QWidget* owner) : QListWidget(owner), TControlBase(this)
{
    MarkAsControl(this);
    setStyle(Classic());
    setFrameShape(QFrame::NoFrame);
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

void TListBox::AddItem(const std::string& text)
{
    addItem(QString::fromStdString(text));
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

bool TListBox::event(QEvent* event)
{
    if (TakeNotification(event)) return true;
    return QListWidget::event(event);
}

bool TListBox::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !OnRowTip) return QListWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // What the handler throws goes to the error box; the row then has no tip.
    std::string tip;
    if (index.isValid()) RunGuarded([&] { tip = OnRowTip(index.row()); });
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), QFile::decodeName(QByteArray::fromStdString(tip)), viewport(),
                            visualRect(index));
    return true;
}

// TCheckBox

TCheckBox::TCheckBox(QWidget* owner) : QCheckBox(owner), TControlBase(this)
{
    MarkAsControl(this);
    setStyle(Classic());
    // The whole area in the box's colour, not in the button face.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void TCheckBox::SetCaption(const std::string& caption)
{
    setText(QString::fromStdString(caption));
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

bool TCheckBox::event(QEvent* event)
{
    if (TakeNotification(event)) return true;
    return QCheckBox::event(event);
}

void TCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        TMouseButton button = TMouseButton::mbLeft;
        if (event->button() == Qt::RightButton) button = TMouseButton::mbRight;
        else if (event->button() == Qt::MiddleButton) button = TMouseButton::mbMiddle;
        TShiftState shift = 0;
        if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
        if (event->modifiers() & Qt::AltModifier) shift |= ssAlt;
        if (event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
        if (event->buttons() & Qt::LeftButton) shift |= ssLeft;
        if (event->buttons() & Qt::RightButton) shift |= ssRight;
        if (event->buttons() & Qt::MiddleButton) shift |= ssMiddle;
        RunGuarded([&] { OnMouseDown(this, button, shift, at.x(), at.y()); });
    }
    // The box's own ticking follows: only the left button counts.
    QCheckBox::mousePressEvent(event);
    event->accept();
}

}  // namespace platform
