#pragma once
// The form and the plain controls the window is made of, on Qt. The form's
// code uses only what the Win32 controls offer too: bounds, caption, font,
// colours, tab order, the events, and the hover notifications.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "JpegPicture.h"
#include "PointerTracking.h"
#include "QtColors.h"

class QMouseEvent;

namespace platform {

// The Qt font for a face of the form description: the faces that Debian's
// font packages give in place of the Windows ones.
QFont FontFor(const TFontSpec& spec);
// A font colour painted in the given palette roles.
void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles);

// What every control of ours offers the form.
class TControlBase : public TObject {
public:
    explicit TControlBase(QWidget* self) : self_(self) {}
    // The control's name in the form, for tests and tools that look for it.
    void SetName(const char* name);
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const TFontSpec& spec);
    void SetCursor(TCursor cursor);
    void SetFocus();
    // The place in the tab order, from 0; -1 for a control that takes no focus.
    int TabOrder = -1;
    // The pointer's enter and leave notifications of the tracker. A control
    // that answers true has taken it; otherwise it goes on to the parent.
    virtual bool MouseNotification(Notification) { return false; }

protected:
    // Turns the tracker's events into MouseNotification calls.
    bool TakeNotification(QEvent* event);

private:
    QWidget* self_;
};

// A top-level window without frame. OnCreate runs once the window and its
// controls are complete, before it is first shown; what it throws goes to the
// error box.
class TForm : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    void SetClientSize(int width, int height);
    // Puts the controls into the tab order their TabOrder gives.
    void ApplyTabOrder();
    void Close() { close(); }

    TNotifyEvent OnCreate;
    void DoCreate();

    // Other objects the form deletes with itself (a dialog).
    void Own(TObject* object) { owned_.emplace_back(object); }

private:
    std::vector<std::unique_ptr<TObject>> owned_;
};

// A picture shown at its natural size from the top-left corner.
class TImage : public QWidget, public TControlBase {
    Q_OBJECT
public:
    explicit TImage(QWidget* owner = nullptr);
    void SetPicture(const Picture& picture);
    const QImage& PictureImage() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Text without a background, sized to its caption.
class TLabel : public QLabel, public TControlBase {
    Q_OBJECT
public:
    explicit TLabel(QWidget* owner = nullptr);
    void SetCaption(const std::string& caption);
    void SetFont(const TFontSpec& spec);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

private:
    TColor fontColor_ = clWindowText;
};

// A single-selection list that keeps its rows in the order they came. With
// the focus on it, its current row has a dotted frame and no fill.
class TListBox : public QListWidget, public TControlBase {
    Q_OBJECT
public:
    explicit TListBox(QWidget* owner = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // A colour equal to the current one changes nothing and redraws nothing.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    void AddItem(const std::string& text);
    int Count() const { return count(); }
    // The selected row, counted from 0; -1 while none is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);

    // The text is in the file services' encoding, as file names are (UTF-8 on
    // Windows, the bytes of the name elsewhere).
    TRowTipEvent OnRowTip;

protected:
    bool event(QEvent* event) override;
    // The tip of the row under the pointer.
    bool viewportEvent(QEvent* event) override;

private:
    TColor color_ = clWindow;
    TColor fontColor_ = clWindowText;
};

// A check box whose whole area is filled with its colour. OnMouseDown runs on
// a press of any mouse button, before the box's own ticking. With the focus
// on it, its caption has a dotted frame.
class TCheckBox : public QCheckBox, public TControlBase {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* owner = nullptr);

    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    TMouseEvent OnMouseDown;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
};

}  // namespace platform
