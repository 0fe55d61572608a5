/*
 * Puts the form and its controls on Qt widgets. Each control holds a private part that is at once
 * a QWidget and a TControlPrivate; WidgetOf reaches the widget from the control, and
 * ControlOfWidget goes back. Controls enter their owner form's list when built and leave it when
 * destroyed, which the form's destructor depends on as it deletes them. Enter and leave
 * notifications reach controls as events through TakeNotification, user handlers run through
 * RunGuarded, and screen readers get the form's children in reading order and each list row's tip
 * as its description.
 */
#include "QtControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "AccessibleName.h"
#include "ErrorBox.h"
#include "QtMouseTracker.h"

namespace platform {

namespace {

// The classic desktop's look where Qt's differs: a 13-pixel tick box with the
// caption 4 pixels after it, so the captions of the mode boxes fit their 217
// pixels, and a plain dotted focus frame without fill.
class ClassicStyle : public QProxyStyle {
public:
    // Wraps the style the application already uses, so only the overrides below differ; parented
    // to the application object, it is deleted with it.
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
        // Saved and restored so the pen and brush set here do not carry over into the rest of the
        // widget's painting.
        painter->save();
        // Drawn in the widget's text colour, or the window text colour when no widget is given.
        QPen pen(option->palette.color(widget ? widget->foregroundRole() : QPalette::WindowText));
        // A cosmetic one-pixel pen stays one pixel whatever the painter's transform, and the 1,1
        // dash pattern alternates one pixel on and one off, giving the dotted line.
        pen.setCosmetic(true);
        pen.setWidth(1);
        pen.setDashPattern({1, 1});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Shrunk by one at the right and bottom because a rectangle drawn with a one-pixel pen
        // covers one pixel past its width and height; this keeps the frame inside option->rect.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QStyle* Classic()
{
    // A QPointer, so once the application has deleted the style a later call builds a new one
    // rather than handing back a pointer to the deleted one.
    static QPointer<ClassicStyle> style;
    if (!style) style = new ClassicStyle();
    return style;
}

// The faces Debian gives for the Windows raster fonts of the form description.
QString FaceFor(const char* face)
{
    // Built once; a face not in the table is passed on unchanged.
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
    // The face is mapped first; with a height of 0 the font keeps Qt's default size.
    QFont font(FaceFor(spec.face));
    // -n asks for characters n pixels high; our faces carry no internal
    // leading to speak of, so a positive value is taken the same way.
    if (spec.height != 0) font.setPixelSize(std::abs(spec.height));
    font.setBold(spec.bold);
    return font;
}

// Copies the widget's palette, sets each listed role to the colour and puts the palette back, so
// roles not listed keep their values.
void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles)
{
    QPalette palette = widget->palette();
    const QColor painted = ToQColor(color);
    for (QPalette::ColorRole role : roles) palette.setColor(role, painted);
    widget->setPalette(palette);
}

// TControlBase

bool TakeNotification(TControlBase& control, QEvent* event)
{
    // Returns true for either notification event, so the caller goes no further with it; the event
    // is marked accepted only when the control's MouseNotification says it took it.
    const bool enter = event->type() == MouseEnterNotification();
    if (!enter && event->type() != MouseLeaveNotification()) return false;
    if (control.MouseNotification(enter ? Notification::MouseEnter : Notification::MouseLeave)) event->accept();
    return true;
}

TControlPrivate::TControlPrivate(TControlBase* control, QWidget* widget) : control(control), widget(widget)
{
    MarkAsControl(widget);
}

TControlBase::TControlBase(TForm* owner, std::unique_ptr<TControlPrivate> d) : d_(std::move(d))
{
    // Registers with the owner form, whose destructor deletes every control still listed; a
    // control made without an owner is in no list.
    if (owner) owner->Private().controls.push_back(this);
}

TControlBase::~TControlBase()
{
    // d_ still exists here, as members are destroyed after this body. The erase is what lets the
    // form's destructor keep deleting controls.back() until the list is empty; the widget's parent
    // is the owner form's widget when an owner was given.
    if (auto* form = qobject_cast<TFormPrivate*>(d_->widget->parentWidget())) {
        std::vector<TControlBase*>& controls = form->controls;
        controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
    }
}

void TControlBase::SetName(const char* name)
{
    d_->widget->setObjectName(QString::fromUtf8(name));
}

void TControlBase::SetAccessibleName(const std::string& name)
{
    d_->widget->setAccessibleName(QString::fromStdString(name));
}

void TControlBase::SetBounds(int left, int top, int width, int height)
{
    d_->widget->setGeometry(left, top, width, height);
}

void TControlBase::SetFont(const TFontSpec& spec)
{
    d_->widget->setFont(FontFor(spec));
}

void TControlBase::SetCursor(TCursor cursor)
{
    // Only the hand pointer is mapped; any other value drops the widget's own cursor, so it shows
    // its parent's.
    if (cursor == TCursor::crHandPoint) d_->widget->setCursor(Qt::PointingHandCursor);
    else d_->widget->unsetCursor();
}

void TControlBase::SetFocus()
{
    d_->widget->setFocus();
}

void TControlBase::SetFontColor(TColor color)
{
    // Unchanged colours are skipped, so the palette is rewritten only when the remembered colour
    // differs.
    if (color == fontColor_) return;
    fontColor_ = color;
    d_->ShowFontColor(color);
}

void TControlBase::Invalidate()
{
    // update only schedules a paint event; the control repaints when the event loop next runs.
    d_->widget->update();
}

QWidget* WidgetOf(const TControlBase& control)
{
    return control.Private().widget;
}

TControlBase* ControlOfWidget(const QWidget* widget)
{
    // A cross-cast from QWidget to the sibling base: it succeeds for any widget that is also a
    // TControlPrivate and gives null for any other widget, null included.
    const auto* part = dynamic_cast<const TControlPrivate*>(widget);
    return part ? part->control : nullptr;
}

// TForm

namespace {

// The form as a screen reader sees it: a frame named by its title, its
// controls in the form's reading order.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TFormPrivate* form) : QAccessibleWidget(form, QAccessible::Window), form_(form) {}

    // Count, child and index all go through Children, which rebuilds and sorts the list on every
    // call, so they always agree with each other.
    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        // An index outside the list gives null.
        const std::vector<QAccessibleInterface*> children = Children();
        return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> children = Children();
        const auto found = std::find(children.begin(), children.end(), child);
        // -1 for an interface that is not among the children.
        return found == children.end() ? -1 : static_cast<int>(found - children.begin());
    }

private:
    std::vector<QAccessibleInterface*> Children() const
    {
        std::vector<QAccessibleInterface*> children;
        // Starts from Qt's own children in widget order, then reorders them by the form's reading
        // rank.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) children.push_back(QAccessibleWidget::child(i));
        const TForm& form = *form_->form;
        const auto rank = [&form](const QAccessibleInterface* face) {
            // A child that is not one of the controls gives ControlOfWidget null; ReadingRank
            // decides where such a child falls.
            return form.ReadingRank(ControlOfWidget(qobject_cast<const QWidget*>(face->object())));
        };
        // stable_sort keeps Qt's order among children of equal rank, so ties come out the same on
        // every call.
        std::stable_sort(children.begin(), children.end(),
                         [&rank](const QAccessibleInterface* a, const QAccessibleInterface* b) {
                             return rank(a) < rank(b);
                         });
        return children;
    }

    TFormPrivate* const form_;
};

QAccessibleInterface* FormAccessibleFactory(const QString& key, QObject* object)
{
    auto* form = qobject_cast<TFormPrivate*>(object);
    // Declines anything that is not a TFormPrivate whose own class name is the key, leaving such
    // objects to Qt's other factories.
    if (!form || key != QLatin1String(form->metaObject()->className())) return nullptr;
    return new FormAccessible(form);
}

}  // namespace

// A top-level window with no parent and without the system's frame.
TFormPrivate::TFormPrivate(TForm* form) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form(form)
{
    // The static's initialiser runs once, on the first form built, so the factory is installed a
    // single time however many forms are made.
    static const bool installed = (QAccessible::installFactory(FormAccessibleFactory), true);
    (void)installed;
}

TForm::TForm() : d_(std::make_unique<TFormPrivate>(this)) {}

TForm::~TForm()
{
    // The controls go first, each leaving the list as it goes.
    while (!d_->controls.empty()) delete d_->controls.back();
}

QWidget* WidgetOf(const TForm& form)
{
    return &form.Private();
}

void TForm::SetClientSize(int width, int height)
{
    // Fixes minimum and maximum size alike, so the form cannot be resized.
    d_->setFixedSize(width, height);
}

void TForm::ApplyTabOrder()
{
    // The map sorts by TabOrder; controls with a negative TabOrder stay out of the chain, and of
    // two with the same value the later one in the list wins.
    std::map<int, QWidget*> chain;
    for (TControlBase* control : d_->controls)
        if (control->TabOrder >= 0) chain[control->TabOrder] = WidgetOf(*control);
    QWidget* previous = nullptr;
    // Each widget is linked after the one before, so Tab moves through the chain in ascending
    // TabOrder.
    for (const auto& [order, widget] : chain) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm::Close()
{
    d_->close();
}

namespace {

QWidget* ParentOf(TForm* owner)
{
    // Without an owner the widget has no parent and so becomes a window of its own.
    return owner ? &owner->Private() : nullptr;
}

}  // namespace

// TImage

TImage::TImage(TForm* owner) : TControlBase(owner, std::make_unique<QtImage>(this, ParentOf(owner))) {}

QtImage* WidgetOf(const TImage& image)
{
    // The constructor above made the private part a QtImage, which the downcast relies on; the
    // other WidgetOf overloads rest on their constructors the same way.
    return static_cast<QtImage*>(&image.Private());
}

void TImage::SetPicture(const Picture& picture)
{
    WidgetOf(*this)->SetPicture(picture);
}

QtImage::QtImage(TImage* control, QWidget* parent) : QWidget(parent), TControlPrivate(control, this) {}

void QtImage::SetPicture(const Picture& picture)
{
    // The converted picture is kept until replaced; update schedules the repaint.
    picture_ = ToQImage(picture);
    update();
}

void QtImage::paintEvent(QPaintEvent*)
{
    // A null picture, as before any SetPicture, paints nothing.
    if (picture_.isNull()) return;
    QPainter painter(this);
    // Drawn at its own size from the top-left corner, not scaled to the control.
    painter.drawImage(QPoint(0, 0), picture_);
}

// TLabel

TLabel::TLabel(TForm* owner) : TControlBase(owner, std::make_unique<QtLabel>(this, ParentOf(owner))) {}

QtLabel* WidgetOf(const TLabel& label)
{
    return static_cast<QtLabel*>(&label.Private());
}

QtLabel::QtLabel(TLabel* control, QWidget* parent) : QLabel(parent), TControlPrivate(control, this)
{
    // Plain text, so a caption that looks like markup shows as written.
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const std::string& caption)
{
    QtLabel* label = WidgetOf(*this);
    label->setText(QString::fromStdString(caption));
    // The label resizes to fit its text; SetFont below does the same, since a new font changes the
    // size needed too.
    label->adjustSize();
}

void TLabel::SetFont(const TFontSpec& spec)
{
    TControlBase::SetFont(spec);
    WidgetOf(*this)->adjustSize();
}

void QtLabel::ShowFontColor(TColor color)
{
    ApplyColor(this, color, {QPalette::WindowText});
}

// TListBox

namespace {

// A row that gives its tip as its description, read when a screen reader
// asks; the last one given is kept, to tell the reader when it changes.
class RowItem : public QListWidgetItem {
public:
    // The list is kept to read the tip of this row's current position through it.
    RowItem(const QString& text, QtListBox* list) : QListWidgetItem(text), list_(list) {}

    QVariant data(int role) const override
    {
        // Only the accessible description is computed; every other role comes from the stored item
        // data.
        if (role != Qt::AccessibleDescriptionRole) return QListWidgetItem::data(role);
        // Remembers what the reader was told, so TipChanged has something to compare; told_ is
        // mutable because data is const.
        told_ = list_->TipOfRow(list_->row(this));
        return *told_;
    }

    // Reads the tip again; true when a reader was given another one.
    bool TipChanged()
    {
        // A row whose description no reader has asked for reports no change, so no event is sent
        // for it.
        if (!told_) return false;
        const QString now = list_->TipOfRow(list_->row(this));
        if (now == *told_) return false;
        told_ = now;
        return true;
    }

private:
    QtListBox* const list_;
    mutable std::optional<QString> told_;
};

}  // namespace

TListBox::TListBox(TForm* owner) : TControlBase(owner, std::make_unique<QtListBox>(this, ParentOf(owner))) {}

QtListBox* WidgetOf(const TListBox& list)
{
    return static_cast<QtListBox*>(&list.Private());
}

QtListBox::QtListBox(TListBox* control, QWidget* parent)
    : QListWidget(parent), TControlPrivate(control, this), list_(control)
{
    // Shares the classic style for its dotted focus frame.
    setStyle(Classic());
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row too long for the list is cut at the edge, not shortened with dots.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Every row is one line in the list's one font, as wide as the list: the
    // view measures one row, not each of a thousand cars at the first paint.
    setUniformItemSizes(true);
}

void TListBox::SetColor(TColor color)
{
    // The value is kept in color_ and painted as the Base role, which fills the list's row area.
    color_ = color;
    ApplyColor(WidgetOf(*this), color, {QPalette::Base});
}

void QtListBox::ShowFontColor(TColor color)
{
    // The Text role colours the row captions.
    ApplyColor(this, color, {QPalette::Text});
}

void TListBox::AddItem(const std::string& text)
{
    QtListBox* list = WidgetOf(*this);
    // Each row is a RowItem, so its description comes from OnRowTip; the list takes ownership of
    // the item.
    list->addItem(new RowItem(QString::fromStdString(text), list));
}

void TListBox::RowTipsChanged()
{
    QtListBox* list = WidgetOf(*this);
    for (int row = 0; row < list->count(); ++row) {
        // Rows come only from AddItem in this code, each a RowItem, which the static_cast relies
        // on; only rows whose read tip has changed raise DescriptionChanged.
        if (!static_cast<RowItem*>(list->item(row))->TipChanged()) continue;
        QAccessibleEvent changed(list, QAccessible::DescriptionChanged);
        changed.setChild(row);
        QAccessible::updateAccessibility(&changed);
    }
}

int TListBox::Count() const
{
    return WidgetOf(*this)->count();
}

int TListBox::ItemIndex() const
{
    // Read from the selection, not the current row, so a current row with nothing selected still
    // gives -1.
    const QModelIndexList selected = WidgetOf(*this)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int row)
{
    QtListBox* list = WidgetOf(*this);
    // Any row out of range, -1 included, clears the selection instead of selecting.
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        return;
    }
    // ClearAndSelect makes the row current and the only one selected.
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

bool QtListBox::event(QEvent* event)
{
    // Notification events end here; all others take the list's usual path.
    if (TakeNotification(*list_, event)) return true;
    return QListWidget::event(event);
}

bool QtListBox::viewportEvent(QEvent* event)
{
    // Only tooltip events are taken over, and only while OnRowTip is set.
    if (event->type() != QEvent::ToolTip || !list_->OnRowTip) return QListWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // Off any row, or with an empty tip, the tooltip is hidden.
    const QString tip = index.isValid() ? TipOfRow(index.row()) : QString();
    // The row's rectangle goes with the text, so Qt hides the tip once the pointer leaves that
    // row.
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    // True marks the event handled, so the list's own tooltip never shows.
    return true;
}

void QtListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    const QModelIndexList rows = selected.indexes();
    // Makes the first newly selected row current when it is not, with NoUpdate so the selection
    // itself is left as it is; focus and selection then stay on one row.
    if (!rows.isEmpty() && rows.first() != currentIndex())
        selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
}

void QtListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // The focus event that names the list itself comes after this handler:
    // the row is named once that has gone out.
    QTimer::singleShot(0, this, &QtListBox::TellCurrentRow);
}

void QtListBox::TellCurrentRow()
{
    // Checked again since focus may have moved on before the zero-delay timer fired; with no
    // current row nothing is told.
    if (!hasFocus() || !currentIndex().isValid()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The child index is the row, so the reader names the focused row.
    focus.setChild(currentIndex().row());
    QAccessible::updateAccessibility(&focus);
}

QString QtListBox::TipOfRow(int row) const
{
    // No handler or a negative row gives an empty tip, which viewportEvent treats as no tip.
    if (!list_->OnRowTip || row < 0) return {};
    // What the handler throws goes to the error box; the row then has no tip.
    std::string tip;
    RunGuarded([&] { tip = list_->OnRowTip(row); });
    // The handler's bytes are decoded the way QFile decodes file names.
    return QFile::decodeName(QByteArray::fromStdString(tip));
}

// TCheckBox

TCheckBox::TCheckBox(TForm* owner) : TControlBase(owner, std::make_unique<QtCheckBox>(this, ParentOf(owner))) {}

QtCheckBox* WidgetOf(const TCheckBox& box)
{
    return static_cast<QtCheckBox*>(&box.Private());
}

QtCheckBox::QtCheckBox(TCheckBox* control, QWidget* parent)
    : QCheckBox(parent), TControlPrivate(control, this), box_(control)
{
    // The classic style gives the 13-pixel tick box and the 4-pixel gap before the caption.
    setStyle(Classic());
    // The whole area in the box's colour, not in the button face.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void TCheckBox::SetCaption(const std::string& caption)
{
    QtCheckBox* box = WidgetOf(*this);
    box->setText(QString::fromStdString(caption));
    // The reader's name is derived from the caption separately from the text on screen.
    box->setAccessibleName(QString::fromStdString(AccessibleNameOfCaption(caption)));
}

void TCheckBox::SetColor(TColor color)
{
    color_ = color;
    // The colour goes to Window, the role the constructor set the box to fill its background with.
    ApplyColor(WidgetOf(*this), color, {QPalette::Window});
}

void QtCheckBox::ShowFontColor(TColor color)
{
    // WindowText colours the caption.
    ApplyColor(this, color, {QPalette::WindowText});
}

bool TCheckBox::Checked() const
{
    return WidgetOf(*this)->isChecked();
}

void TCheckBox::SetChecked(bool checked)
{
    WidgetOf(*this)->setChecked(checked);
}

bool QtCheckBox::event(QEvent* event)
{
    if (TakeNotification(*box_, event)) return true;
    return QCheckBox::event(event);
}

void QtCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (box_->OnMouseDown) {
        // Position in the box's own coordinates, rounded to whole pixels.
        const QPoint at = event->position().toPoint();
        // Any button other than right or middle is reported as left.
        TMouseButton button = TMouseButton::mbLeft;
        if (event->button() == Qt::RightButton) button = TMouseButton::mbRight;
        else if (event->button() == Qt::MiddleButton) button = TMouseButton::mbMiddle;
        // Modifiers and every button held at the press, the one just pressed included, go into the
        // shift state.
        TShiftState shift = 0;
        if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
        if (event->modifiers() & Qt::AltModifier) shift |= ssAlt;
        if (event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
        if (event->buttons() & Qt::LeftButton) shift |= ssLeft;
        if (event->buttons() & Qt::RightButton) shift |= ssRight;
        if (event->buttons() & Qt::MiddleButton) shift |= ssMiddle;
        // Run guarded, so a throwing handler shows in the error box and the box's own press
        // handling still follows.
        RunGuarded([&] { box_->OnMouseDown(box_, button, shift, at.x(), at.y()); });
    }
    // The box's own ticking follows: only the left button counts.
    QCheckBox::mousePressEvent(event);
    // Accepted whatever the base handler decided, so a press beside the tick and caption does not
    // go on to the form.
    event->accept();
}

}  // namespace platform
