#pragma once
// The Win32 part of the form and the controls, for the Win32 code and its
// tests. As in the classic desktop framework, the list and the check boxes
// are windows of their own, while the picture, the labels and the flat
// buttons are drawn by the form and take the mouse through it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Controls.h"
#include "SpeedButton.h"
#include "Win32.h"
#include "Win32Accessible.h"
#include "Win32Dpi.h"

namespace platform {

// A control joins its form's list of controls while it lives.
class TControlPrivate {
public:
    TControlPrivate(TControlBase& control, TForm* owner);
    virtual ~TControlPrivate();
    TControlPrivate(const TControlPrivate&) = delete;
    TControlPrivate& operator=(const TControlPrivate&) = delete;

    TControlBase& Control() const { return control_; }
    void SetName(const char* name) { name_ = name; }
    const std::string& Name() const { return name_; }
    // In pixels at 96 DPI; Bounds() is in the form's pixels at its DPI.
    void SetBounds(int left, int top, int width, int height);
    RECT Bounds() const { return bounds_; }
    void SetFont(const TFontSpec& spec);
    HFONT Font() const { return font_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    TCursor Cursor() const { return cursor_; }
    void SetFocus();

    // The control's own window; none for a control the form draws.
    HWND Handle() const { return handle_; }
    // For a control the form draws, a window of the system's own class that
    // stands in for it for screen readers: its class gives the role, its text
    // the name. The mouse goes through it to the form, and as no tab stop in
    // a group of its own it never gets the keys. None until a screen reader
    // first asks (TFormPrivate::MakeStandIns): a start without one pays for no window.
    HWND StandIn() const { return standIn_; }
    static TControlPrivate* FromStandIn(HWND window);
    // Where the control wants a stand-in and has none yet, makes it, with
    // its name and place.
    void MakeStandIn();
    void SetAccessibleName(const std::wstring& name);
    // What a screen reader is told beyond the system's own answers.
    virtual AccessibleAnswers* Answers() { return nullptr; }
    // As a click runs it.
    virtual void Press() {}
    TForm* Owner() const { return owner_; }
    // For the controls the form draws.
    virtual void Paint(HDC) {}
    virtual void MouseDown(int, int) {}
    virtual void MouseMove(int, int) {}
    virtual void MouseUp(int, int) {}
    void Invalidate();
    int Dpi() const;
    virtual void ApplyDpi();

    static TControlPrivate* FromHandle(HWND window);

protected:
    void CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle);
    // The class and style of the stand-in that MakeStandIn makes.
    void WantStandIn(const wchar_t* className, DWORD style);
    // The default hands them on to the subclassed window's own.
    virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void BoundsChanged() {}
    // Bounds in the form's pixels, the layout's origin kept (a label's size
    // is its caption's).
    void PlaceAt(const RECT& bounds);
    // A caption the font must keep within its width at 96 DPI scaled; none
    // where the size follows the text or the text is cut anyway.
    virtual std::wstring FittedText() const { return {}; }
    void RefreshFont();
    LRESULT Inherited(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    TControlBase& control_;
    TForm* owner_;
    HWND handle_ = nullptr;
    WNDPROC inherited_ = nullptr;
    const wchar_t* standInClass_ = nullptr;
    DWORD standInStyle_ = 0;
    std::wstring accessibleName_;
    HWND standIn_ = nullptr;
    WNDPROC standInInherited_ = nullptr;
    HFONT font_ = nullptr;
    RECT bounds_{};
    TCursor cursor_ = TCursor::crDefault;
    std::string name_;
    LayoutSpec layout_;
};

// The form's pop-up window and the controls on it.
class TFormPrivate {
public:
    TFormPrivate();
    ~TFormPrivate();
    TFormPrivate(const TFormPrivate&) = delete;
    TFormPrivate& operator=(const TFormPrivate&) = delete;

    // In pixels at 96 DPI; Width() and Height() are the window's pixels.
    void SetClientSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    SIZE LayoutSize() const { return layoutSize_; }
    int Dpi() const { return dpi_; }
    // The window's own place and size are the caller's to set.
    void SetDpi(int dpi);
    // Puts the windowed controls into the tab order their TabOrder gives,
    // and the stand-ins after them in the form's reading order. Where a
    // screen reader runs already, the stand-ins are made now.
    void ApplyTabOrder(const TForm& form);
    // The stand-ins, made at the first question of a screen reader (a
    // WM_GETOBJECT to the form or to a control's window), in reading order.
    void MakeStandIns();
    bool StandInsMade() const { return standInsMade_; }
    void Close();
    // area in the form's client pixels: the drawn controls over the button face.
    void PaintInto(HDC dc, const RECT& area, POINT at);
    HWND Handle() const { return handle_; }
    bool Visible() const { return IsWindowVisible(handle_) != FALSE; }

    // Runs when the window has gone (closed); the application ends its loop.
    std::function<void()> OnDestroyed;
    // Runs when the form object goes, so that the application forgets it.
    std::function<void()> OnFreed;

    // For the controls: they join the form in the order they are created.
    void Insert(TControlPrivate* control);
    void Remove(TControlPrivate* control);
    const std::vector<TControlPrivate*>& Controls() const { return controls_; }
    // The last created lies on top.
    TControlPrivate* ControlAt(int x, int y) const;
    // The drawn control that has the mouse captured while a button is down on it.
    TControlPrivate* CaptureControl() const { return capture_; }
    static TFormPrivate* FromHandle(HWND window);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    // The stand-ins after the windowed controls, in the form's reading order.
    void OrderStandIns();

    HWND handle_ = nullptr;
    // The form whose reading order places the stand-ins, once it has one.
    const TForm* readingForm_ = nullptr;
    bool standInsMade_ = false;
    int width_ = 0;
    int height_ = 0;
    SIZE layoutSize_{};
    int dpi_ = LayoutDpi;
    std::vector<TControlPrivate*> controls_;
    TControlPrivate* capture_ = nullptr;
};

class TImagePrivate : public TControlPrivate {
public:
    TImagePrivate(TImage& image, TForm* owner) : TControlPrivate(image, owner) {}
    void SetPicture(const Picture& picture);
    // Made again from the bitmap's copy, the only one the image has.
    Picture PictureData() const;
    void Paint(HDC dc) override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bgra_;
    ScaledPicture scaled_;
};

class TLabelPrivate : public TControlPrivate {
public:
    TLabelPrivate(TLabel& label, TForm* owner);
    void SetCaption(const std::string& caption);
    const std::wstring& Caption() const { return caption_; }
    void SizeToCaption();
    void Paint(HDC dc) override;
    void ApplyDpi() override;

private:
    std::wstring caption_;
};

// Drawn by us so that the text takes the font colour. The system's tool tip
// shows a row's tip while the pointer rests on it.
class TListBoxPrivate : public TControlPrivate, public AccessibleAnswers {
public:
    TListBoxPrivate(TListBox& list, TForm* owner);
    ~TListBoxPrivate() override;

    void SetColor(TColor color);
    void AddItem(const std::string& text);
    int Count() const;
    std::string Item(int row) const;
    int ItemIndex() const;
    void SetItemIndex(int row);
    int ItemHeight() const;

    // None until the pointer first moves over the list.
    HWND TipHandle() const { return tip_; }
    // -1 below the last row and outside.
    int RowAt(POINT at) const override;

    // The form hands on its WM_DRAWITEM and WM_CTLCOLORLISTBOX for the list.
    void DrawItem(const DRAWITEMSTRUCT& item);
    HBRUSH Background(HDC dc);

    // Each row's description is its tip.
    AccessibleAnswers* Answers() override { return this; }
    long Role() const override { return ROLE_SYSTEM_LIST; }
    std::wstring SpokenName() const override;
    int Rows() const override { return Count(); }
    std::wstring RowName(int row) const override { return Wide(Item(row)); }
    std::wstring RowDescription(int row) override;
    long RowState(int row) const override;
    RECT RowBounds(int row) const override;
    // The row with the dotted frame while the list has the focus.
    int FocusedRow() const override;
    int SelectedRow() const override { return ItemIndex(); }
    void SelectRow(int row, long flags) override;
    // Tells a screen reader of the rows whose description it read and that
    // changed since.
    void TellChangedDescriptions();

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Where the system's list does not: the events that name the current
    // and the selected row when they have moved.
    void NameCurrentRow();
    std::wstring RowTip(int row);
    // Made at the pointer's first move over the list; no tips where the
    // system has none to offer.
    void CreateTip();
    // The tip's one tool covers the row under the pointer, nothing when
    // there is none; on another row the tip goes and asks afresh.
    void TrackTipRow(POINT at);
    void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);
    const wchar_t* TipText();

    TListBox& list_;
    HBRUSH brush_ = nullptr;
    HWND tip_ = nullptr;
    int tipRow_ = -1;
    std::wstring tipText_;
    // The descriptions as a screen reader was last told them, by row.
    std::map<int, std::wstring> told_;
    int namedFocus_ = -1;
    int namedSelection_ = -1;
};

class TCheckBoxPrivate : public TControlPrivate, public AccessibleAnswers {
public:
    TCheckBoxPrivate(TCheckBox& box, TForm* owner);
    ~TCheckBoxPrivate() override;

    void SetCaption(const std::string& caption);
    void SetColor(TColor color);
    bool Checked() const;
    void SetChecked(bool checked);

    // The form hands on its WM_CTLCOLORSTATIC for the box.
    HBRUSH Background(HDC dc);

    // Named by the caption without the spaces that set it off.
    AccessibleAnswers* Answers() override { return this; }
    long Role() const override { return ROLE_SYSTEM_CHECKBUTTON; }
    std::wstring SpokenName() const override;
    long State(long system) const override;

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring FittedText() const override;

private:
    TCheckBox& box_;
    HBRUSH brush_ = nullptr;
};

// Drawn by the form.
class TSpeedButtonPrivate : public TControlPrivate, public AccessibleAnswers {
public:
    TSpeedButtonPrivate(TSpeedButton& button, TForm* owner);

    void SetCaption(const std::string& caption);
    const std::wstring& Caption() const { return caption_; }
    // Pressed, and the pointer is over it.
    bool Down() const { return down_; }

    void Paint(HDC dc) override;
    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    void Press() override;

    // A screen reader's "Press" runs the click, as the mouse's does; the
    // button takes no focus, from the keys nor from a screen reader.
    AccessibleAnswers* Answers() override { return this; }
    long Role() const override { return ROLE_SYSTEM_PUSHBUTTON; }
    long State(long system) const override { return system & ~STATE_SYSTEM_FOCUSABLE; }
    const wchar_t* DefaultAction() const override { return L"Press"; }
    void DoDefaultAction() override;

protected:
    std::wstring FittedText() const override { return caption_; }

private:
    bool Inside(int x, int y) const;

    TSpeedButton& button_;
    std::wstring caption_;
    bool pressed_ = false;  // the left button went down on it and is still down
    bool down_ = false;     // pressed, and the pointer is over it
};

// None for a control the form draws.
HWND HandleOf(const TForm& form);
HWND HandleOf(const TControlBase& control);
RECT BoundsOf(const TControlBase& control);

TImagePrivate& PartOf(const TImage& image);
TLabelPrivate& PartOf(const TLabel& label);
TListBoxPrivate& PartOf(const TListBox& list);
TCheckBoxPrivate& PartOf(const TCheckBox& box);
TSpeedButtonPrivate& PartOf(const TSpeedButton& button);

}  // namespace platform
