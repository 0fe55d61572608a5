#pragma once
// The Win32 side of the form and the controls, for the Win32 side and its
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

// A control's place on its form, its font, and its own window if it has one;
// it joins the form's list of controls while it lives.
class TControlPrivate {
public:
    TControlPrivate(TControlBase& control, TForm* owner);
    virtual ~TControlPrivate();
    TControlPrivate(const TControlPrivate&) = delete;
    TControlPrivate& operator=(const TControlPrivate&) = delete;

    // The public control this is the part of.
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
    // stands in for it where the system's accessibility looks (screen
    // readers): its class gives the role, its text the name. It shows what
    // the form draws there and lets the mouse through to the form; it is no
    // tab stop and forms a group of its own, so the keys never reach it.
    // None until a screen reader first asks the form or one of its windows
    // (TFormPrivate::MakeStandIns): a start without one pays for no window.
    HWND StandIn() const { return standIn_; }
    // The drawn control a stand-in window is for, or none.
    static TControlPrivate* FromStandIn(HWND window);
    // Where the control wants a stand-in and has none yet, makes it, with
    // its name and place.
    void MakeStandIn();
    void SetAccessibleName(const std::wstring& name);
    // What a screen reader is told of the control's window or stand-in
    // beyond the system's own answers; none for a control without.
    virtual AccessibleAnswers* Answers() { return nullptr; }
    // The control's action, as a click on it runs it.
    virtual void Press() {}
    TForm* Owner() const { return owner_; }
    // Drawing and mouse for the controls the form draws.
    virtual void Paint(HDC) {}
    virtual void MouseDown(int, int) {}
    virtual void MouseMove(int, int) {}
    virtual void MouseUp(int, int) {}
    void Invalidate();
    // The form's DPI; the control's place and font follow it.
    int Dpi() const;
    virtual void ApplyDpi();

    // The control whose window this is, or none.
    static TControlPrivate* FromHandle(HWND window);

protected:
    void CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle);
    // The class and style of the stand-in that MakeStandIn makes.
    void WantStandIn(const wchar_t* className, DWORD style);
    // The subclassed window's messages; the default hands them on.
    virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void BoundsChanged() {}
    // Bounds in the form's pixels, the layout's origin kept (a label's size
    // is its caption's).
    void PlaceAt(const RECT& bounds);
    // A caption the font must keep within its width at 96 DPI scaled; none
    // for a control whose size follows its text or that cuts it anyway.
    virtual std::wstring FittedText() const { return {}; }
    // The font made again, for a new caption.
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
    // Lays the controls out again at another DPI and takes the size for it;
    // the window's own place and size are the caller's to set.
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
    // Draws what the form shows in area (its client pixels) into dc at at:
    // the drawn controls over the button face.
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
    // The control under a point of the form's client area, the last created
    // on top, or none.
    TControlPrivate* ControlAt(int x, int y) const;
    // The drawn control that holds the mouse while a button is held on it.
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
    // The picture's pixels, made again from the one copy the image keeps.
    Picture PictureData() const;
    void Paint(HDC dc) override;

private:
    // Only the bitmap's copy of the pixels is kept, not the decoded one.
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

    // The tool tip window; none until the pointer first moves over the list.
    HWND TipHandle() const { return tip_; }
    // The row, counted from 0, at a point of the list's client area; -1
    // where there is none (below the last row, outside).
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
    // The rows whose description a screen reader has read and that has
    // changed since are said to have changed.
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
    // Held, and the pointer is over it.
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
    bool pressed_ = false;  // the left button went down on it and is held
    bool down_ = false;     // held, and the pointer is over it
};

// The windows of a form and of a control (none for a control the form
// draws), and a control's place on its form.
HWND HandleOf(const TForm& form);
HWND HandleOf(const TControlBase& control);
RECT BoundsOf(const TControlBase& control);

// The Win32 parts of the controls.
TImagePrivate& PartOf(const TImage& image);
TLabelPrivate& PartOf(const TLabel& label);
TListBoxPrivate& PartOf(const TListBox& list);
TCheckBoxPrivate& PartOf(const TCheckBox& box);
TSpeedButtonPrivate& PartOf(const TSpeedButton& button);

}  // namespace platform
