#include "Win32Controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

#include "AccessibleName.h"
#include "ErrorBox.h"
#include "Win32Application.h"
#include "Win32MouseTracker.h"

namespace platform {

namespace {

const wchar_t* const FormClass = L"QuendrixForm";
const wchar_t* const ControlProperty = L"QuendrixControl";
const wchar_t* const StandInProperty = L"QuendrixStandIn";

// The class of our forms, registered at the first form; its icon is the
// application's.
void RegisterFormClass()
{
    // Registration is tried on every call until one succeeds. The icon is whatever ApplicationIcon
    // holds at that moment, so the class carries the program's icon only if SetIcon ran before the
    // first form.
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    // DefWindowProcW handles the messages sent during CreateWindowExW; TFormPrivate installs
    // WindowProc right after creation.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = FormClass;
    windowClass.hIcon = ApplicationIcon();
    windowClass.hIconSm = ApplicationIcon();
    registered = RegisterClassExW(&windowClass) != 0;
}

// Any message other than a right or middle press is treated as the left button.
TMouseButton ButtonOf(UINT message)
{
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return TMouseButton::mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

TShiftState ShiftOf(WPARAM keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    // Alt is not among the mouse message's key flags, so the keyboard state is read; a negative
    // value means the key is down.
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// A window the system did not make. Without a display (Wine with no X
// server) it makes none at all, which is no lack of memory: the failure says
// so, with the system's code.
[[noreturn]] void WindowNotMade()
{
    // Read first, before another call can overwrite the last error; a code of 0 leaves the reason
    // out of the message.
    const DWORD code = GetLastError();
    const std::string why = code != 0 ? " (system error " + std::to_string(code) + ")" : std::string();
    throw std::runtime_error("The window could not be made" + why +
                             "; start Quendrix where it has a display to show its window on");
}

}  // namespace

// TControlBase

TControlBase::TControlBase(TForm*, std::unique_ptr<TControlPrivate> d) : d_(std::move(d)) {}

TControlBase::~TControlBase() = default;

void TControlBase::SetName(const char* name)
{
    d_->SetName(name);
}

void TControlBase::SetBounds(int left, int top, int width, int height)
{
    d_->SetBounds(left, top, width, height);
}

void TControlBase::SetFont(const TFontSpec& spec)
{
    d_->SetFont(spec);
}

void TControlBase::SetCursor(TCursor cursor)
{
    d_->SetCursor(cursor);
}

void TControlBase::SetFocus()
{
    d_->SetFocus();
}

void TControlBase::SetFontColor(TColor color)
{
    // Setting the same colour again causes no repaint.
    if (color == fontColor_) return;
    fontColor_ = color;
    d_->Invalidate();
}

void TControlBase::Invalidate()
{
    d_->Invalidate();
}

HWND HandleOf(const TControlBase& control)
{
    return control.Private().Handle();
}

RECT BoundsOf(const TControlBase& control)
{
    return control.Private().Bounds();
}

// Every control joins its form's list at construction, and that list order is the painting and
// hit-testing order.
TControlPrivate::TControlPrivate(TControlBase& control, TForm* owner) : control_(control), owner_(owner)
{
    if (owner_) owner_->Private().Insert(this);
}

TControlPrivate::~TControlPrivate()
{
    // Removed from the tracker and from the form's list before its windows go.
    ForgetTrackedControl(&control_);
    if (owner_) owner_->Private().Remove(this);
    if (standIn_) {
        RemovePropW(standIn_, StandInProperty);
        // The property is removed and the original window procedure restored before DestroyWindow,
        // so the destruction messages no longer reach this object.
        SetWindowLongPtrW(standIn_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standInInherited_));
        DestroyWindow(standIn_);
    }
    if (handle_) {
        RemovePropW(handle_, ControlProperty);
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inherited_));
        DestroyWindow(handle_);
    }
    if (font_) DeleteObject(font_);
}

void TControlPrivate::CreateWindowed(const wchar_t* className, DWORD style, DWORD exStyle)
{
    // Made at zero size as a visible child of the form; SetBounds places it later.
    handle_ = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              owner_ ? HandleOf(*owner_) : nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle_) WindowNotMade();
    SetPropW(handle_, ControlProperty, this);
    // The property is set before the subclass is installed, so SubclassProc finds the control from
    // its first message.
    inherited_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControlPrivate::SubclassProc)));
}

void TControlPrivate::WantStandIn(const wchar_t* className, DWORD style)
{
    standInClass_ = className;
    standInStyle_ = style;
    // A control made after a screen reader's first question has its stand-in at once.
    if (owner_ && owner_->Private().StandInsMade()) MakeStandIn();
}

void TControlPrivate::MakeStandIn()
{
    if (standIn_ || !standInClass_ || !owner_ || !HandleOf(*owner_)) return;
    // A screen reader that finds no stand-in reads the rest of the window:
    // the failure is no reason to end the program.
    HWND window = CreateWindowExW(0, standInClass_, accessibleName_.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_GROUP | standInStyle_, bounds_.left, bounds_.top,
                                  bounds_.right - bounds_.left, bounds_.bottom - bounds_.top, HandleOf(*owner_),
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    // The property goes on first and the subclass after, as for a control's own window.
    SetPropW(window, StandInProperty, this);
    standInInherited_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControlPrivate::StandInProc)));
    // standIn_ is set only on success, so after a failure a later call may try again.
    standIn_ = window;
}

TControlPrivate* TControlPrivate::FromStandIn(HWND window)
{
    return window ? static_cast<TControlPrivate*>(GetPropW(window, StandInProperty)) : nullptr;
}

LRESULT CALLBACK TControlPrivate::StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before the property is set or after it is removed get the default
    // handling.
    TControlPrivate* control = FromStandIn(window);
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCHITTEST:
        // The form takes the mouse here, as it does for every drawn control.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETOBJECT:
        if (const LRESULT reply = AccessibleObjectReply(window, wParam, lParam)) return reply;
        break;
    case BM_CLICK:
        // A screen reader's (or the system's) click: the control's action,
        // without the button's own press, which would take the focus.
        control->Press();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (control->owner_) control->owner_->Private().PaintInto(dc, control->bounds_, {0, 0});
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return CallWindowProcW(control->standInInherited_, window, message, wParam, lParam);
}

AccessibleAnswers* AccessibleAnswersOf(HWND window)
{
    TControlPrivate* control = TControlPrivate::FromHandle(window);
    if (!control) control = TControlPrivate::FromStandIn(window);
    return control ? control->Answers() : nullptr;
}

void TControlPrivate::SetAccessibleName(const std::wstring& name)
{
    if (!handle_) accessibleName_ = name;
    if (HWND window = handle_ ? handle_ : standIn_) SetWindowTextW(window, name.c_str());
}

void TControlBase::SetAccessibleName(const std::string& name)
{
    d_->SetAccessibleName(Wide(name));
}

TControlPrivate* TControlPrivate::FromHandle(HWND window)
{
    return window ? static_cast<TControlPrivate*>(GetPropW(window, ControlProperty)) : nullptr;
}

LRESULT CALLBACK TControlPrivate::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TControlPrivate* control = FromHandle(window);
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    return control->Message(message, wParam, lParam);
}

LRESULT TControlPrivate::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hand is set only over the client area; borders and scroll bars keep the system's cursor.
    if (message == WM_SETCURSOR && cursor_ == TCursor::crHandPoint && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    if (message == WM_GETOBJECT) {
        if (owner_) owner_->Private().MakeStandIns();
        if (const LRESULT reply = AccessibleObjectReply(handle_, wParam, lParam)) return reply;
    }
    return Inherited(message, wParam, lParam);
}

LRESULT TControlPrivate::Inherited(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(inherited_, handle_, message, wParam, lParam);
}

void TControlPrivate::SetBounds(int left, int top, int width, int height)
{
    // The layout rectangle is kept unscaled, so ApplyDpi can scale it again for a new DPI.
    layout_.bounds = {left, top, left + width, top + height};
    PlaceAt(ScaleRect(layout_.bounds, Dpi()));
}

void TControlPrivate::PlaceAt(const RECT& bounds)
{
    // Invalidating before and after the move repaints both the old and the new area of a drawn
    // control.
    Invalidate();
    bounds_ = bounds;
    if (HWND window = handle_ ? handle_ : standIn_)
        MoveWindow(window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    BoundsChanged();
    Invalidate();
}

int TControlPrivate::Dpi() const
{
    // A control without a form uses the system DPI.
    return owner_ ? owner_->Private().Dpi() : SystemDpi();
}

void TControlPrivate::ApplyDpi()
{
    // Re-applies the stored layout bounds, then the stored font, at the form's current DPI.
    SetBounds(layout_.bounds.left, layout_.bounds.top, layout_.bounds.right - layout_.bounds.left,
              layout_.bounds.bottom - layout_.bounds.top);
    RefreshFont();
}

void TControlPrivate::SetFont(const TFontSpec& spec)
{
    layout_.SetFont(spec);
    // The new font is made first and given to the window before the old one is deleted, so the
    // window never holds a deleted font; if creation fails, the old font stays.
    HFONT font = CreateFontAt(spec, Dpi(), FittedText());
    if (!font) return;
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_) DeleteObject(font_);
    font_ = font;
    Invalidate();
}

void TControlPrivate::RefreshFont()
{
    // Only a control that was given a font is given one again; the others keep their default.
    if (layout_.hasFont) SetFont(layout_.Font());
}

void TControlPrivate::SetFocus()
{
    if (handle_) ::SetFocus(handle_);
}

void TControlPrivate::Invalidate()
{
    if (handle_) {
        // A windowed control repaints itself. A drawn control invalidates its rectangle of the
        // form without erasing, because the form paints its own background.
        InvalidateRect(handle_, nullptr, TRUE);
    } else if (owner_ && HandleOf(*owner_)) {
        InvalidateRect(HandleOf(*owner_), &bounds_, FALSE);
        // The stand-ins that show this part of the form draw it again too.
        for (TControlPrivate* other : owner_->Private().Controls()) {
            RECT common;
            if (other->standIn_ && IntersectRect(&common, &other->bounds_, &bounds_))
                InvalidateRect(other->standIn_, nullptr, FALSE);
        }
    }
}

// TForm

TForm::TForm() : d_(std::make_unique<TFormPrivate>()) {}

TForm::~TForm()
{
    // OnFreed runs first, so the application forgets the form before its controls and window go.
    if (d_->OnFreed) d_->OnFreed();
    // The controls go first, each leaving the list as it goes.
    while (!d_->Controls().empty()) delete &d_->Controls().back()->Control();
}

void TForm::SetClientSize(int width, int height)
{
    d_->SetClientSize(width, height);
}

void TForm::ApplyTabOrder()
{
    d_->ApplyTabOrder(*this);
}

void TForm::Close()
{
    d_->Close();
}

HWND HandleOf(const TForm& form)
{
    return form.Private().Handle();
}

TFormPrivate::TFormPrivate()
{
    RegisterFormClass();
    // A window without owner and with WS_EX_APPWINDOW has a taskbar button;
    // WS_EX_CONTROLPARENT lets Tab walk through the controls.
    handle_ = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, FormClass, Wide(ApplicationTitle()).c_str(),
                              WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (!handle_) WindowNotMade();
    // The DPI of the monitor the new window is on, which SetClientSize scales by.
    dpi_ = WindowDpi(handle_);
    // The pointer is stored before WindowProc is installed, so WindowProc finds the form from its
    // first message.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFormPrivate::WindowProc));
}

TFormPrivate::~TFormPrivate()
{
    if (handle_) {
        // Cleared first, so messages sent during DestroyWindow go to DefWindowProcW through
        // WindowProc rather than to this object.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

TFormPrivate* TFormPrivate::FromHandle(HWND window)
{
    wchar_t name[32];
    // The class name is checked before GWLP_USERDATA is trusted, because windows of other classes
    // use that slot for their own data.
    if (!window || !GetClassNameW(window, name, 32) || wcscmp(name, FormClass) != 0) return nullptr;
    return reinterpret_cast<TFormPrivate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TFormPrivate::SetClientSize(int width, int height)
{
    // The unscaled size is kept so SetDpi can rescale it; the window's position is left alone.
    layoutSize_ = {width, height};
    width_ = Scale(width, dpi_);
    height_ = Scale(height, dpi_);
    SetWindowPos(handle_, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormPrivate::SetDpi(int dpi)
{
    // width_ and height_ also size the bitmap that PaintInto draws into.
    dpi_ = dpi;
    width_ = Scale(layoutSize_.cx, dpi_);
    height_ = Scale(layoutSize_.cy, dpi_);
    // Each control rescales its layout bounds and font, and a label then fits itself to its
    // caption again.
    for (TControlPrivate* control : controls_) control->ApplyDpi();
}

void TFormPrivate::ApplyTabOrder(const TForm& form)
{
    // The map keeps the controls sorted by TabOrder. A negative order leaves a control out, and
    // when two share an order the later one in the list wins.
    std::map<int, HWND> chain;
    for (TControlPrivate* control : controls_) {
        const int order = control->Control().TabOrder;
        if (control->Handle() && order >= 0) chain[order] = control->Handle();
    }
    // Tab walks the child windows in their z-order.
    for (const auto& [order, window] : chain)
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The windowed controls are one group for the arrow keys, from the
    // first in tab order up to the stand-ins after them, each a group of its
    // own, so that the keys never bring the focus there.
    if (!chain.empty()) {
        HWND first = chain.begin()->second;
        SetWindowLongPtrW(first, GWL_STYLE, GetWindowLongPtrW(first, GWL_STYLE) | WS_GROUP);
    }
    readingForm_ = &form;
    BOOL screenReader = FALSE;
    if (SystemParametersInfoW(SPI_GETSCREENREADER, 0, &screenReader, 0) && screenReader) MakeStandIns();
    OrderStandIns();
}

void TFormPrivate::MakeStandIns()
{
    if (standInsMade_) return;
    standInsMade_ = true;
    for (TControlPrivate* control : controls_) control->MakeStandIn();
    OrderStandIns();
}

void TFormPrivate::OrderStandIns()
{
    // Before ApplyTabOrder there is no reading order to apply.
    if (!readingForm_) return;
    const TForm& form = *readingForm_;
    // A screen reader walks the stand-ins in z-order too.
    std::vector<TControlPrivate*> standIns;
    for (TControlPrivate* control : controls_)
        if (control->StandIn()) standIns.push_back(control);
    // stable_sort keeps controls of equal rank in their list order.
    std::stable_sort(standIns.begin(), standIns.end(), [&form](const TControlPrivate* a, const TControlPrivate* b) {
        return form.ReadingRank(&a->Control()) < form.ReadingRank(&b->Control());
    });
    // Moving each to the bottom in rank order leaves them, top to bottom, in that order, below the
    // windowed controls that ApplyTabOrder moved there earlier.
    for (TControlPrivate* control : standIns)
        SetWindowPos(control->StandIn(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFormPrivate::Close()
{
    // Posted rather than sent, so the window closes from the message loop and not inside the
    // caller.
    PostMessageW(handle_, WM_CLOSE, 0, 0);
}

void TFormPrivate::Insert(TControlPrivate* control)
{
    controls_.push_back(control);
}

void TFormPrivate::Remove(TControlPrivate* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // A control that goes while it holds the mouse capture receives nothing more of the press.
    if (capture_ == control) capture_ = nullptr;
}

TControlPrivate* TFormPrivate::ControlAt(int x, int y) const
{
    const POINT at{x, y};
    // Searched from the back, so where bounds overlap the control added later, which is also
    // painted on top, wins.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const RECT bounds = (*it)->Bounds();
        if (PtInRect(&bounds, at)) return *it;
    }
    // Null means the point is on the form's bare background.
    return nullptr;
}

LRESULT CALLBACK TFormPrivate::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TFormPrivate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->Message(message, wParam, lParam);
}

void TFormPrivate::PaintInto(HDC dc, const RECT& area, POINT at)
{
    // Drawn into a bitmap first, so that nothing flickers.
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap is the size of the whole client area in device pixels; only area is filled and
    // copied.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width_, height_);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Clipping to area keeps controls from drawing outside it.
    IntersectClipRect(memory, area.left, area.top, area.right, area.bottom);
    FillRect(memory, &area, GetSysColorBrush(COLOR_BTNFACE));
    for (TControlPrivate* control : controls_)
        if (!control->Handle()) control->Paint(memory);
    BitBlt(dc, at.x, at.y, area.right - area.left, area.bottom - area.top, memory, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void TFormPrivate::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle_, &paint);
    PaintInto(dc, paint.rcPaint, {paint.rcPaint.left, paint.rcPaint.top});
    EndPaint(handle_, &paint);
}

LRESULT TFormPrivate::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETOBJECT:
        // The system's object for the form lists its child windows: the
        // stand-ins must be among them by then.
        MakeStandIns();
        break;
    case WM_GETDPISCALEDSIZE:
        return FormScaledSize(*this, wParam, lParam);
    case WM_DPICHANGED:
        return FormDpiChanged(*this, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A press on a drawn control captures the mouse to the form, so that the release arrives
        // even outside it; presses on the background are dropped.
        TControlPrivate* control = ControlAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (control && !control->Handle()) {
            capture_ = control;
            SetCapture(handle_);
            control->MouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Moves reach only a control that holds the capture.
        if (capture_) capture_->MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (capture_) {
            TControlPrivate* control = capture_;
            // capture_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows
            // finds no capture and the control gets MouseUp only once.
            capture_ = nullptr;
            ReleaseCapture();
            control->MouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the press ends with MouseUp at (-1,-1), a point
        // outside every control.
        if (capture_ && reinterpret_cast<HWND>(lParam) != handle_) {
            TControlPrivate* control = capture_;
            capture_ = nullptr;
            control->MouseUp(-1, -1);
        }
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Only list boxes of ours are drawn here; anything else gets the default handling.
        if (auto* list = dynamic_cast<TListBoxPrivate*>(TControlPrivate::FromHandle(item->hwndItem))) {
            list->DrawItem(*item);
            return TRUE;
        }
        break;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType == ODT_LISTBOX) {
            // Measured before the list has its font: the row height is set
            // again with the font (TListBoxPrivate::ItemHeight).
            item->itemHeight = 13;
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORLISTBOX:
        // The list's own brush is the background; check boxes below are answered the same way.
        if (auto* list = dynamic_cast<TListBoxPrivate*>(TControlPrivate::FromHandle(reinterpret_cast<HWND>(lParam))))
            return reinterpret_cast<LRESULT>(list->Background(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (auto* box = dynamic_cast<TCheckBoxPrivate*>(TControlPrivate::FromHandle(reinterpret_cast<HWND>(lParam))))
            return reinterpret_cast<LRESULT>(box->Background(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_SETCURSOR:
        // Over the form's own client area the arrow is set explicitly; child windows and
        // non-client parts get the default handling.
        if (reinterpret_cast<HWND>(wParam) == handle_ && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(handle_);
        return 0;
    case WM_DESTROY:
        // The handle is cleared first, so later calls and the destructor know the window is
        // already gone.
        handle_ = nullptr;
        if (OnDestroyed) OnDestroyed();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

// TImage

TImage::TImage(TForm* owner) : TControlBase(owner, std::make_unique<TImagePrivate>(*this, owner)) {}

TImagePrivate& PartOf(const TImage& image)
{
    return static_cast<TImagePrivate&>(image.Private());
}

void TImage::SetPicture(const Picture& picture)
{
    PartOf(*this).SetPicture(picture);
}

void TImagePrivate::SetPicture(const Picture& picture)
{
    // A null picture gives an empty image, which Paint skips.
    width_ = picture.IsNull() ? 0 : picture.width;
    height_ = picture.IsNull() ? 0 : picture.height;
    scaled_.Forget();
    // A device-independent bitmap holds blue, green, red and a spare byte.
    bgra_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width_) * height_; i < n; ++i) {
        // Each RGB pixel is written as B, G, R with the fourth byte left at 0; pixel 1 reads
        // rgb[3..5] and writes bgra_[4..6].
        bgra_[i * 4] = picture.rgb[i * 3 + 2];
        bgra_[i * 4 + 1] = picture.rgb[i * 3 + 1];
        bgra_[i * 4 + 2] = picture.rgb[i * 3];
    }
    Invalidate();
}

Picture TImagePrivate::PictureData() const
{
    Picture picture;
    picture.width = width_;
    picture.height = height_;
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    picture.rgb.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        picture.rgb[i * 3] = bgra_[i * 4 + 2];
        picture.rgb[i * 3 + 1] = bgra_[i * 4 + 1];
        picture.rgb[i * 3 + 2] = bgra_[i * 4];
    }
    return picture;
}

void TImagePrivate::Paint(HDC dc)
{
    if (width_ == 0 || height_ == 0) return;
    int width = 0, height = 0;
    // The pixels at the control's DPI, with their scaled size returned through width and height.
    const std::vector<std::uint8_t>& pixels = scaled_.At(bgra_, width_, height_, Dpi(), width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const RECT at = Bounds();
    // Drawn at the control's top left at that size, without stretching.
    SetDIBitsToDevice(dc, at.left, at.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

// TLabel

TLabel::TLabel(TForm* owner) : TControlBase(owner, std::make_unique<TLabelPrivate>(*this, owner)) {}

TLabelPrivate::TLabelPrivate(TLabel& label, TForm* owner) : TControlPrivate(label, owner)
{
    WantStandIn(L"STATIC", SS_LEFT | SS_NOPREFIX);
}

TLabelPrivate& PartOf(const TLabel& label)
{
    return static_cast<TLabelPrivate&>(label.Private());
}

void TLabel::SetCaption(const std::string& caption)
{
    PartOf(*this).SetCaption(caption);
}

void TLabel::SetFont(const TFontSpec& spec)
{
    TControlBase::SetFont(spec);
    // A new font changes the caption's extent, so the label is resized afterwards.
    PartOf(*this).SizeToCaption();
}

void TLabelPrivate::SetCaption(const std::string& caption)
{
    caption_ = Wide(caption);
    SetAccessibleName(caption_);
    SizeToCaption();
}

void TLabelPrivate::SizeToCaption()
{
    // Measured on the screen's DC with the label's font, or with the default GUI font before it
    // has one.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const RECT bounds = Bounds();
    // The top left stays where it is, and the size becomes exactly that of the single-line text.
    PlaceAt({bounds.left, bounds.top, bounds.left + text.right, bounds.top + text.bottom});
}

void TLabelPrivate::ApplyDpi()
{
    // The base rescales the stored bounds and font; the size is then fitted to the caption again
    // at the new font size.
    TControlPrivate::ApplyDpi();
    SizeToCaption();
}

void TLabelPrivate::Paint(HDC dc)
{
    RECT bounds = Bounds();
    HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(Control().FontColor()));
    // Drawn on one line within the bounds, with & shown as it is rather than as an accelerator.
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &bounds, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// TListBox

TListBox::TListBox(TForm* owner) : TControlBase(owner, std::make_unique<TListBoxPrivate>(*this, owner)) {}

TListBoxPrivate& PartOf(const TListBox& list)
{
    return static_cast<TListBoxPrivate&>(list.Private());
}

void TListBox::SetColor(TColor color)
{
    // The colour is also kept on the public object, where Background and DrawItem read it.
    color_ = color;
    PartOf(*this).SetColor(color);
}

void TListBox::AddItem(const std::string& text)
{
    PartOf(*this).AddItem(text);
}

int TListBox::Count() const
{
    return PartOf(*this).Count();
}

int TListBox::ItemIndex() const
{
    return PartOf(*this).ItemIndex();
}

void TListBox::SetItemIndex(int row)
{
    PartOf(*this).SetItemIndex(row);
}

void TListBox::RowTipsChanged()
{
    PartOf(*this).TellChangedDescriptions();
}

TListBoxPrivate::TListBoxPrivate(TListBox& list, TForm* owner) : TControlPrivate(list, owner), list_(list)
{
    // Owner-drawn rows of fixed height, with the strings kept by the list, drawn through the
    // form's WM_DRAWITEM. LBS_NOINTEGRALHEIGHT lets the list keep exactly the height it is given.
    CreateWindowed(L"LISTBOX",
                   WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                   0);
}

TListBoxPrivate::~TListBoxPrivate()
{
    if (tip_) DestroyWindow(tip_);
    if (brush_) DeleteObject(brush_);
}

namespace {

// The common controls library, which brings the tool tip, costs some 3 MiB
// and a load at start-up: it is loaded when the pointer first comes to a
// list, not before. Without a manifest the system gives version 5.
bool LoadTipClass()
{
    // Loaded once; a failure is remembered, and no tip is made afterwards.
    static const bool loaded = [] {
        using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        HMODULE library = LoadLibraryW(L"comctl32.dll");
        const auto init = library ? reinterpret_cast<InitFunction>(reinterpret_cast<void (*)()>(
                                        GetProcAddress(library, "InitCommonControlsEx")))
                                  : nullptr;
        // ICC_TAB_CLASSES is the class set that includes the tooltip class.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
        return init && init(&classes) != FALSE;
    }();
    return loaded;
}

}  // namespace

void TListBoxPrivate::CreateTip()
{
    if (tip_ || !LoadTipClass()) return;
    // Owned by the form, so that it stays above it and goes with it.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Owner() ? HandleOf(*Owner()) : nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tip) return;
    // Known before the tool is added: the tip asks the list for its
    // notifications' format then.
    tip_ = tip;
    // The version 5 controls take no larger structure.
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The whole list is one tool, and TrackTipRow narrows its rectangle to the row under the
    // pointer.
    tool.hwnd = Handle();
    tool.lpszText = LPSTR_TEXTCALLBACKW;  // asked for when the tip is about to show
    // If the tool cannot be added, there is no tip, and CreateTip tries again at the next move.
    if (!SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        DestroyWindow(tip_);
        tip_ = nullptr;
    }
}

int TListBoxPrivate::RowAt(POINT at) const
{
    RECT client;
    const int height = ItemHeight();
    // A point outside the client area, or a list with no row height, has no row.
    if (!GetClientRect(Handle(), &client) || !PtInRect(&client, at) || height <= 0) return -1;
    // Rows have a fixed height: with row 5 at the top and rows 16 pixels high, y = 40 is row 5 + 2
    // = 7.
    const int row = static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) + at.y / height;
    // A point below the last row gives -1.
    return row < Count() ? row : -1;
}

void TListBoxPrivate::TrackTipRow(POINT at)
{
    if (!tip_) return;
    const int row = RowAt(at);
    // While the pointer stays on the same row nothing changes, so the tip is not popped on every
    // move.
    if (row == tipRow_) return;
    tipRow_ = row;
    // The tip is hidden and its tool rectangle moved to the new row; with no row the rectangle
    // stays empty, so no tip shows.
    SendMessageW(tip_, TTM_POP, 0, 0);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = Handle();
    if (row >= 0) SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&tool.rect));
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TListBoxPrivate::RelayToTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!tip_) return;
    // The tooltip wants screen coordinates in pt, taken from the position of the message being
    // handled.
    const DWORD position = GetMessagePos();
    MSG relayed{};
    relayed.hwnd = Handle();
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    relayed.pt = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

std::wstring TListBoxPrivate::RowTip(int row)
{
    std::string text;
    if (list_.OnRowTip && row >= 0 && row < Count()) RunGuarded([&] { text = list_.OnRowTip(row); });
    return WideFileSystemText(text);
}

const wchar_t* TListBoxPrivate::TipText()
{
    // Stored in a member, so the pointer handed to the tooltip stays valid after TipText returns.
    tipText_ = RowTip(tipRow_);
    return tipText_.c_str();
}

std::wstring TListBoxPrivate::SpokenName() const
{
    // The system's list would look for a label before it; its own text is its name.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring TListBoxPrivate::RowDescription(int row)
{
    std::wstring text = RowTip(row);
    // Every row described to a screen reader is remembered, so TellChangedDescriptions reports
    // only those rows whose text changes.
    told_[row] = text;
    return text;
}

void TListBoxPrivate::TellChangedDescriptions()
{
    const int rows = Count();
    for (auto it = told_.begin(); it != told_.end();) {
        // Rows that no longer exist are forgotten.
        if (it->first >= rows) {
            it = told_.erase(it);
            continue;
        }
        std::wstring now = RowTip(it->first);
        if (now != it->second) {
            it->second = std::move(now);
            // Child ids count from 1, so row 0 is announced as child 1.
            NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Handle(), OBJID_CLIENT, it->first + 1);
        }
        ++it;
    }
}

long TListBoxPrivate::RowState(int row) const
{
    long state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (row == ItemIndex()) state |= STATE_SYSTEM_SELECTED;
    if (row == FocusedRow()) state |= STATE_SYSTEM_FOCUSED;
    RECT client, bounds = RowBounds(row), common;
    GetClientRect(Handle(), &client);
    // A row scrolled out of the client area is reported as invisible and off-screen.
    if (!IntersectRect(&common, &client, &bounds)) state |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    return state;
}

RECT TListBoxPrivate::RowBounds(int row) const
{
    RECT bounds{};
    // If LB_GETITEMRECT fails, the zero rectangle is returned.
    SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    return bounds;
}

int TListBoxPrivate::FocusedRow() const
{
    // Only the list that holds the keyboard focus has a focused row.
    if (GetFocus() != Handle()) return -1;
    const LRESULT caret = SendMessageW(Handle(), LB_GETCARETINDEX, 0, 0);
    return caret == LB_ERR || caret < 0 || caret >= Count() ? -1 : static_cast<int>(caret);
}

void TListBoxPrivate::SelectRow(int row, long flags)
{
    if (flags & SELFLAG_TAKEFOCUS) ::SetFocus(Handle());
    if (flags & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION)) SetItemIndex(row);
}

void TListBoxPrivate::NameCurrentRow()
{
    const int focus = FocusedRow();
    const int selection = ItemIndex();
    // Events are raised only when a real row changes, so repeated keys on the same row say nothing
    // again; -1 is still recorded as the current state.
    if (focus != namedFocus_ && focus >= 0) NotifyWinEvent(EVENT_OBJECT_FOCUS, Handle(), OBJID_CLIENT, focus + 1);
    if (selection != namedSelection_ && selection >= 0)
        NotifyWinEvent(EVENT_OBJECT_SELECTION, Handle(), OBJID_CLIENT, selection + 1);
    namedFocus_ = focus;
    namedSelection_ = selection;
}

void TListBoxPrivate::SetColor(TColor color)
{
    if (brush_) DeleteObject(brush_);
    brush_ = CreateSolidBrush(ToColorRef(color));
    Invalidate();
}

void TListBoxPrivate::AddItem(const std::string& text)
{
    const LRESULT added = SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    // A failed add is reported as lack of memory.
    if (added == LB_ERR || added == LB_ERRSPACE) throw std::bad_alloc();
}

int TListBoxPrivate::Count() const
{
    return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0));
}

std::string TListBoxPrivate::Item(int row) const
{
    // LB_ERR, for a row that does not exist, gives an empty string.
    const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return Utf8(text);
}

int TListBoxPrivate::ItemIndex() const
{
    // LB_ERR, meaning no selection, becomes -1.
    const LRESULT row = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

void TListBoxPrivate::SetItemIndex(int row)
{
    // A row out of range clears the selection, just as -1 does.
    SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(row < 0 || row >= Count() ? -1 : row), 0);
}

int TListBoxPrivate::ItemHeight() const
{
    return static_cast<int>(SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0));
}

LRESULT TListBoxPrivate::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Asked once. Where the system list already names its rows, no extra focus or selection events
    // are raised.
    static const bool systemNames = SystemListNamesItsRows();
    if (systemNames) return Dispatch(message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_CHAR:
    case LB_SETCURSEL:
    case LB_SETCARETINDEX: {
        // The message is handled first, so NameCurrentRow sees the focus and selection it leaves
        // behind.
        const LRESULT result = Dispatch(message, wParam, lParam);
        NameCurrentRow();
        return result;
    }
    default:
        return Dispatch(message, wParam, lParam);
    }
}

LRESULT TListBoxPrivate::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // The first move over the list makes the tip; later moves only track and relay.
        CreateTip();
        TrackTipRow({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        RelayToTip(message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // A press puts the tip away, as everywhere.
        RelayToTip(message, wParam, lParam);
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
        // Leaving the list, or moving onto its scroll bar, takes the tip off every row.
        TrackTipRow({-1, -1});
        break;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL: {
        // The rows move under a pointer that stays.
        const LRESULT result = TControlPrivate::Message(message, wParam, lParam);
        POINT at;
        if (GetCursorPos(&at) && ScreenToClient(Handle(), &at)) TrackTipRow(at);
        return result;
    }
    case WM_NOTIFYFORMAT:
        // Answering Unicode makes the tip send the wide notifications handled below.
        if (reinterpret_cast<HWND>(wParam) == tip_ && lParam == NF_QUERY) return NFR_UNICODE;
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom != tip_ || header->code != TTN_GETDISPINFOW) break;
        // An empty text shows no tip.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // The text comes through lpszText alone; clearing hinst and szText keeps the tip from
        // reading either of them.
        info->hinst = nullptr;
        info->szText[0] = L'\0';
        info->lpszText = const_cast<wchar_t*>(TipText());
        return 0;
    }
    default:
        break;
    }
    if (message == WM_SETFONT) {
        // The row height follows the font.
        const LRESULT result = TControlPrivate::Message(message, wParam, lParam);
        // The list's row height becomes tmHeight of the font given in wParam.
        HDC dc = GetDC(Handle());
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(wParam));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(Handle(), dc);
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, metrics.tmHeight);
        return result;
    }
    return TControlPrivate::Message(message, wParam, lParam);
}

HBRUSH TListBoxPrivate::Background(HDC dc)
{
    // The background colour is also set on the DC for anything drawn with an opaque background.
    SetBkColor(dc, ToColorRef(list_.Color()));
    return brush_ ? brush_ : GetSysColorBrush(COLOR_WINDOW);
}

void TListBoxPrivate::DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // itemID is -1 when there is no item to draw, only the focus frame.
    if (item.itemID != static_cast<UINT>(-1)) {
        FillRect(dc, &item.rcItem, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : Background(dc));
        const std::string text = Item(static_cast<int>(item.itemID));
        const std::wstring wide = Wide(text);
        HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ToColorRef(list_.FontColor()));
        RECT textArea = item.rcItem;
        // A small indent, scaled with the DPI, keeps the text off the left edge.
        textArea.left += Scale(2, Dpi());
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textArea,
                  DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        SelectObject(dc, old);
    }
    // The plain dotted focus frame, with no fill.
    if (item.itemState & ODS_FOCUS) {
        // Black and white are set as the DC's colours for the dotted pattern that DrawFocusRect
        // draws.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &item.rcItem);
    }
}

// TCheckBox

TCheckBox::TCheckBox(TForm* owner) : TControlBase(owner, std::make_unique<TCheckBoxPrivate>(*this, owner)) {}

TCheckBoxPrivate& PartOf(const TCheckBox& box)
{
    return static_cast<TCheckBoxPrivate&>(box.Private());
}

void TCheckBox::SetCaption(const std::string& caption)
{
    PartOf(*this).SetCaption(caption);
}

void TCheckBox::SetColor(TColor color)
{
    color_ = color;
    PartOf(*this).SetColor(color);
}

bool TCheckBox::Checked() const
{
    return PartOf(*this).Checked();
}

void TCheckBox::SetChecked(bool checked)
{
    PartOf(*this).SetChecked(checked);
}

TCheckBoxPrivate::TCheckBoxPrivate(TCheckBox& box, TForm* owner) : TControlPrivate(box, owner), box_(box)
{
    // BS_AUTOCHECKBOX lets the button tick and untick itself on a click.
    CreateWindowed(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0);
}

TCheckBoxPrivate::~TCheckBoxPrivate()
{
    if (brush_) DeleteObject(brush_);
}

void TCheckBoxPrivate::SetCaption(const std::string& caption)
{
    SetWindowTextW(Handle(), Wide(caption).c_str());
    // The font is fitted to the caption text through FittedText, so it is made again when the
    // caption changes.
    RefreshFont();
}

std::wstring TCheckBoxPrivate::FittedText() const
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TCheckBoxPrivate::SetColor(TColor color)
{
    if (brush_) DeleteObject(brush_);
    brush_ = CreateSolidBrush(ToColorRef(color));
    Invalidate();
}

bool TCheckBoxPrivate::Checked() const
{
    // Any state other than BST_CHECKED counts as unchecked.
    return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBoxPrivate::SetChecked(bool checked)
{
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::wstring TCheckBoxPrivate::SpokenName() const
{
    return Wide(platform::AccessibleNameOfCaption(Utf8(FittedText())));
}

long TCheckBoxPrivate::State(long system) const
{
    // The checked flag follows BM_GETCHECK, whatever the system object reported.
    return Checked() ? system | STATE_SYSTEM_CHECKED : system & ~STATE_SYSTEM_CHECKED;
}

HBRUSH TCheckBoxPrivate::Background(HDC dc)
{
    SetTextColor(dc, ToColorRef(box_.FontColor()));
    SetBkColor(dc, ToColorRef(box_.Color()));
    return brush_ ? brush_ : GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT TCheckBoxPrivate::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        // The handler runs before the button's own handling for a left, right or middle press or
        // double click, and the message is then passed on unchanged.
        if (box_.OnMouseDown) {
            const TMouseButton button = ButtonOf(message);
            const TShiftState shift = ShiftOf(wParam);
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            RunGuarded([&] { box_.OnMouseDown(&box_, button, shift, x, y); });
        }
        break;
    default:
        break;
    }
    // The box's own ticking follows: only the left button counts.
    return TControlPrivate::Message(message, wParam, lParam);
}

}  // namespace platform
