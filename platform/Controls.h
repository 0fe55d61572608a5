#pragma once
// The form and the plain controls the window is made of, the same on every
// system. Each toolkit keeps its part of a control behind it (Private()),
// made by the control's constructor in qt/ or win32/.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Colors.h"
#include "Events.h"
#include "JpegPicture.h"
#include "PointerTracking.h"

namespace platform {

class TForm;
class TControlPrivate;
class TFormPrivate;

// The owner form deletes its controls with itself.
class TControlBase : public TObject {
public:
    ~TControlBase() override;
    TControlBase(const TControlBase&) = delete;
    TControlBase& operator=(const TControlBase&) = delete;

    // For tests and tools that look for it.
    void SetName(const char* name);
    // For a control that shows no caption of its own.
    void SetAccessibleName(const std::string& name);
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const TFontSpec& spec);
    void SetCursor(TCursor cursor);
    void SetFocus();
    TColor FontColor() const { return fontColor_; }
    // A colour equal to the current one changes nothing and redraws nothing.
    void SetFontColor(TColor color);
    // The place in the tab order, from 0; -1 for a control that takes no focus.
    int TabOrder = -1;

    // False hands the notification on to the form, which ignores it.
    virtual bool MouseNotification(Notification) { return false; }

    // For the toolkit's own code.
    TControlPrivate& Private() const { return *d_; }

protected:
    TControlBase(TForm* owner, std::unique_ptr<TControlPrivate> d);
    void Invalidate();

private:
    std::unique_ptr<TControlPrivate> d_;
    TColor fontColor_ = clWindowText;
};

// A top-level window without frame. OnCreate runs once the window and its
// controls are complete, before it is first shown; what it throws goes to the
// error box.
class TForm : public TObject {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void SetClientSize(int width, int height);
    void ApplyTabOrder();
    // The order a screen reader walks the controls in: these first, as
    // listed, then the others in the order they were made (which is how they
    // lie over one another, and stays so).
    void SetReadingOrder(std::vector<const TControlBase*> controls) { readingOrder_ = std::move(controls); }
    // The list's length for a control not in it.
    std::size_t ReadingRank(const TControlBase* control) const;
    void Close();

    TNotifyEvent OnCreate;
    void DoCreate();

    // Other objects the form deletes with itself (a dialog).
    void Own(TObject* object) { owned_.emplace_back(object); }

    // For the toolkit's own code.
    TFormPrivate& Private() const { return *d_; }

private:
    std::vector<const TControlBase*> readingOrder_;
    std::vector<std::unique_ptr<TObject>> owned_;
    std::unique_ptr<TFormPrivate> d_;
};

// A picture shown at its natural size from the top-left corner.
class TImage : public TControlBase {
public:
    explicit TImage(TForm* owner);
    void SetPicture(const Picture& picture);
};

// Text without a background, sized to its caption.
class TLabel : public TControlBase {
public:
    explicit TLabel(TForm* owner);
    void SetCaption(const std::string& caption);
    void SetFont(const TFontSpec& spec);
};

// A single-selection list that keeps its rows in the order they came. With
// the focus on it, its current row has a dotted frame and no fill.
class TListBox : public TControlBase {
public:
    explicit TListBox(TForm* owner);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    void AddItem(const std::string& text);
    int Count() const;
    // The selected row, counted from 0; -1 while none is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);

    // In the file services' encoding, as file names are.
    TRowTipEvent OnRowTip;
    // A row's tip is also its description for a screen reader. After a change
    // to what the tips tell, a screen reader that has read them is told.
    void RowTipsChanged();

private:
    TColor color_ = clWindow;
};

// A check box whose whole area is filled with its colour. OnMouseDown runs on
// a press of any mouse button, before the box's own ticking. With the focus
// on it, its caption has a dotted frame.
class TCheckBox : public TControlBase {
public:
    explicit TCheckBox(TForm* owner);

    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool Checked() const;
    void SetChecked(bool checked);

    TMouseEvent OnMouseDown;

private:
    TColor color_ = clBtnFace;
};

}  // namespace platform
