#pragma once
// The Qt part of the form and the controls, for the Qt code and its tests:
// each control is a widget of its own, which holds its public control and
// hands the events it takes on to it.

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <initializer_list>

#include "Controls.h"
#include "QtColors.h"
#include "SpeedButton.h"

class QMouseEvent;

namespace platform {

// The Qt font for a face of the form description: the faces that Debian's
// font packages give in place of the Windows ones.
QFont FontFor(const TFontSpec& spec);
// A font colour painted in the given palette roles.
void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles);

// The widget of a control, which deletes it with itself; marked as a control
// of its own for the pointer tracking.
class TControlPrivate {
public:
    TControlPrivate(TControlBase* control, QWidget* widget);
    virtual ~TControlPrivate() = default;
    TControlPrivate(const TControlPrivate&) = delete;
    TControlPrivate& operator=(const TControlPrivate&) = delete;

    virtual void ShowFontColor(TColor color) = 0;

    TControlBase* const control;
    QWidget* const widget;
};

// The form's window; it deletes the controls with itself.
class TFormPrivate : public QWidget {
    Q_OBJECT
public:
    explicit TFormPrivate(TForm* form);

    TForm* const form;
    std::vector<TControlBase*> controls;
};

class QtImage : public QWidget, public TControlPrivate {
    Q_OBJECT
public:
    QtImage(TImage* control, QWidget* parent);
    const QImage& PictureImage() const { return picture_; }
    void SetPicture(const Picture& picture);
    void ShowFontColor(TColor) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

class QtLabel : public QLabel, public TControlPrivate {
    Q_OBJECT
public:
    QtLabel(TLabel* control, QWidget* parent);
    void ShowFontColor(TColor color) override;
};

class QtListBox : public QListWidget, public TControlPrivate {
    Q_OBJECT
public:
    QtListBox(TListBox* control, QWidget* parent);
    void ShowFontColor(TColor color) override;
    // Empty without a handler.
    QString TipOfRow(int row) const;

protected:
    bool event(QEvent* event) override;
    // Shows the tip of the row under the pointer.
    bool viewportEvent(QEvent* event) override;
    // The current row follows the selection, however it was made, so that
    // the keys move on from it and a screen reader hears of it.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // A screen reader hears of the current row whenever the list takes the
    // focus, not only of the list.
    void focusInEvent(QFocusEvent* event) override;

private:
    void TellCurrentRow();

    TListBox* const list_;
};

class QtCheckBox : public QCheckBox, public TControlPrivate {
    Q_OBJECT
public:
    QtCheckBox(TCheckBox* control, QWidget* parent);
    void ShowFontColor(TColor color) override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TCheckBox* const box_;
};

class QtSpeedButton : public QAbstractButton, public TControlPrivate {
    Q_OBJECT
public:
    QtSpeedButton(TSpeedButton* control, QWidget* parent);
    void ShowFontColor(TColor) override { update(); }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Clicked();

    TSpeedButton* const button_;
};

// Turns the tracker's events into the control's MouseNotification calls:
// true for such an event, accepted when the control took it.
bool TakeNotification(TControlBase& control, QEvent* event);

QWidget* WidgetOf(const TForm& form);
QWidget* WidgetOf(const TControlBase& control);
QtImage* WidgetOf(const TImage& image);
QtLabel* WidgetOf(const TLabel& label);
QtListBox* WidgetOf(const TListBox& list);
QtCheckBox* WidgetOf(const TCheckBox& box);
QtSpeedButton* WidgetOf(const TSpeedButton& button);

// None for any other widget.
TControlBase* ControlOfWidget(const QWidget* widget);

}  // namespace platform
