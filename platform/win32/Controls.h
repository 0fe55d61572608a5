#pragma once
// The form and the plain controls the window is made of, on the Win32 API.
// As in the classic desktop framework, the list and the check boxes are
// windows of their own, while the picture, the labels and the flat buttons
// are drawn by the form and take the mouse through it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "JpegPicture.h"
#include "PointerTracking.h"
#include "Win32.h"
#include "Win32Dpi.h"

namespace platform {

class TForm;

// What every control of ours offers the form.
class TControlBase : public TObject {
public:
    explicit TControlBase(TForm* owner);
    ~TControlBase() override;
    TControlBase(const TControlBase&) = delete;
    TControlBase& operator=(const TControlBase&) = delete;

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
    TColor FontColor() const { return fontColor_; }
    // A colour equal to the current one changes nothing and redraws nothing.
    void SetFontColor(TColor color);
    // The place in the tab order, from 0; -1 for a control that takes no focus.
    int TabOrder = -1;

    // The pointer's enter and leave notifications. A control that answers
    // true has taken it; otherwise it goes on to the form, which ignores it.
    virtual bool MouseNotification(Notification) { return false; }

    // The control's own window; none for a control the form draws.
    HWND Handle() const { return handle_; }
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
    static TControlBase* FromHandle(HWND window);

protected:
    void CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle);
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

    TForm* owner_;
    HWND handle_ = nullptr;
    WNDPROC inherited_ = nullptr;
    HFONT font_ = nullptr;
    RECT bounds_{};
    TCursor cursor_ = TCursor::crDefault;
    TColor fontColor_ = clWindowText;
    std::string name_;
    LayoutSpec layout_;
};

// A top-level pop-up window without frame. OnCreate runs once the window and
// its controls are complete, before it is first shown; what it throws goes
// to the error box.
class TForm : public TObject {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // In pixels at 96 DPI; Width() and Height() are the window's pixels.
    void SetClientSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    SIZE LayoutSize() const { return layoutSize_; }
    int Dpi() const { return dpi_; }
    // Lays the controls out again at another DPI and takes the size for it;
    // the window's own place and size are the caller's to set.
    void SetDpi(int dpi);
    // Puts the windowed controls into the tab order their TabOrder gives.
    void ApplyTabOrder();
    void Close();
    HWND Handle() const { return handle_; }
    bool Visible() const { return IsWindowVisible(handle_) != FALSE; }

    TNotifyEvent OnCreate;
    void DoCreate();
    // Runs when the window has gone (closed); the application ends its loop.
    std::function<void()> OnDestroyed;
    // Runs when the form object goes, so that the application forgets it.
    std::function<void()> OnFreed;

    // For the controls: they join the form in the order they are created.
    void Insert(TControlBase* control);
    void Remove(TControlBase* control);
    const std::vector<TControlBase*>& Controls() const { return controls_; }
    // Other objects the form deletes with itself (a dialog).
    void Own(TObject* object) { owned_.emplace_back(object); }
    // The control under a point of the form's client area, the last created
    // on top, or none.
    TControlBase* ControlAt(int x, int y) const;
    // The drawn control that holds the mouse while a button is held on it.
    TControlBase* CaptureControl() const { return capture_; }
    static TForm* FromHandle(HWND window);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    SIZE layoutSize_{};
    int dpi_ = LayoutDpi;
    std::vector<TControlBase*> controls_;
    std::vector<std::unique_ptr<TObject>> owned_;
    TControlBase* capture_ = nullptr;
};

// A picture shown at its natural size from the top-left corner.
class TImage : public TControlBase {
public:
    explicit TImage(TForm* owner) : TControlBase(owner) {}
    void SetPicture(const Picture& picture);
    const Picture& PictureData() const { return picture_; }
    void Paint(HDC dc) override;

private:
    Picture picture_;
    std::vector<std::uint8_t> bgra_;
    ScaledPicture scaled_;
};

// Text without a background, sized to its caption.
class TLabel : public TControlBase {
public:
    explicit TLabel(TForm* owner) : TControlBase(owner) {}
    void SetCaption(const std::string& caption);
    void SetFont(const TFontSpec& spec);
    const std::wstring& Caption() const { return caption_; }
    void Paint(HDC dc) override;
    void ApplyDpi() override;

private:
    void SizeToCaption();
    std::wstring caption_;
};

// A single-selection list that keeps its rows in the order they came, drawn
// by us so that the text takes the font colour. The system's tool tip shows
// a row's tip while the pointer rests on it.
class TListBox : public TControlBase {
public:
    explicit TListBox(TForm* owner);
    ~TListBox() override;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void AddItem(const std::string& text);
    int Count() const;
    std::string Item(int row) const;
    // The selected row, counted from 0; -1 while none is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);
    int ItemHeight() const;

    // The text is in the file services' encoding, as file names are (UTF-8 on
    // Windows, the bytes of the name elsewhere).
    TRowTipEvent OnRowTip;
    // The tool tip window; none while the list has no window.
    HWND TipHandle() const { return tip_; }
    // The row, counted from 0, at a point of the list's client area; -1
    // where there is none (below the last row, outside).
    int RowAt(POINT at) const;

    // The form hands on its WM_DRAWITEM and WM_CTLCOLORLISTBOX for the list.
    void DrawItem(const DRAWITEMSTRUCT& item);
    HBRUSH Background(HDC dc);

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateTip();
    // The tip's one tool covers the row under the pointer, nothing when
    // there is none; on another row the tip goes and asks afresh.
    void TrackTipRow(POINT at);
    void RelayToTip(UINT message, WPARAM wParam, LPARAM lParam);
    const wchar_t* TipText();

    TColor color_ = clWindow;
    HBRUSH brush_ = nullptr;
    HWND tip_ = nullptr;
    int tipRow_ = -1;
    std::wstring tipText_;
};

// A check box whose whole area is filled with its colour. OnMouseDown runs on
// a press of any mouse button, before the box's own ticking.
class TCheckBox : public TControlBase {
public:
    explicit TCheckBox(TForm* owner);
    ~TCheckBox() override;

    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool Checked() const;
    void SetChecked(bool checked);

    TMouseEvent OnMouseDown;

    // The form hands on its WM_CTLCOLORSTATIC for the box.
    HBRUSH Background(HDC dc);

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring FittedText() const override;

private:
    TColor color_ = clBtnFace;
    HBRUSH brush_ = nullptr;
};

}  // namespace platform
