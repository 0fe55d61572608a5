#include "Win32Dpi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Win32Controls.h"
#include "Placement.h"

namespace platform {

namespace {

// The functions of newer systems, found at run time. The cast goes through
// the one function type that any other may be cast to without a warning.
template <typename Function>
Function Lookup(HMODULE module, const char* name)
{
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE User32()
{
    static const HMODULE module = GetModuleHandleW(L"user32.dll");
    return module;
}

// Windows 8.1 and later; from the system folder alone. Vista and 7 without
// their loader update refuse the flag, and have no such library either.
HMODULE Shcore()
{
    static const HMODULE module = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using SetThreadDpiAwarenessContextFunction = HANDLE(WINAPI*)(HANDLE);

// The awareness contexts are handles of fixed values.
const HANDLE PerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
const HANDLE PerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// A DPI the system reported, or none (0) for a value no monitor has.
int Plausible(UINT dpi)
{
    return dpi >= 48 && dpi <= 960 ? static_cast<int>(dpi) : 0;
}

}  // namespace

int Scale(int value, int dpi)
{
    const long long scaled = static_cast<long long>(std::abs(value)) * dpi;
    const int rounded = static_cast<int>((scaled + LayoutDpi / 2) / LayoutDpi);
    return value < 0 ? -rounded : rounded;
}

RECT ScaleRect(const RECT& layout, int dpi)
{
    return {Scale(layout.left, dpi), Scale(layout.top, dpi), Scale(layout.right, dpi), Scale(layout.bottom, dpi)};
}

bool UsePerMonitorDpi()
{
    static const auto set =
        Lookup<SetThreadDpiAwarenessContextFunction>(User32(), "SetThreadDpiAwarenessContext");
    if (!set) return false;
    // Version 2 came with Windows 10 1703; the first version before it.
    return set(PerMonitorAwareV2) != nullptr || set(PerMonitorAware) != nullptr;
}

int SystemDpi()
{
    static const auto forSystem = Lookup<GetDpiForSystemFunction>(User32(), "GetDpiForSystem");
    if (forSystem)
        if (const int dpi = Plausible(forSystem())) return dpi;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? Plausible(static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY))) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi ? dpi : LayoutDpi;
}

int WindowDpi(HWND window)
{
    static const auto forWindow = Lookup<GetDpiForWindowFunction>(User32(), "GetDpiForWindow");
    static const auto forMonitor = Lookup<GetDpiForMonitorFunction>(Shcore(), "GetDpiForMonitor");
    if (window && forWindow)
        if (const int dpi = Plausible(forWindow(window))) return dpi;
    if (window && forMonitor) {
        UINT x = 0, y = 0;
        if (SUCCEEDED(forMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), EffectiveDpi, &x, &y)))
            if (const int dpi = Plausible(y)) return dpi;
    }
    return SystemDpi();
}

namespace {

HFONT MakeFont(const TFontSpec& spec, int height, int width, BYTE pitchAndFamily)
{
    return CreateFontW(height, width, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily,
                       Wide(spec.face).c_str());
}

std::wstring FaceOf(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return face;
}

HFONT MakeFont(const TFontSpec& spec, int height)
{
    if (lstrcmpiA(spec.face, "Terminal") != 0)
        return MakeFont(spec, height, 0, DEFAULT_PITCH | FF_DONTCARE);
    // Where Terminal is missing, a fixed-pitch face in its place, with the
    // cell half as wide as high, as the Linux window's Spleen 8x16 has it:
    // a wider face would cut the long car names at the list's edge.
    HFONT font = MakeFont(spec, height, 0, FIXED_PITCH | FF_MODERN);
    if (!font || lstrcmpiW(FaceOf(font).c_str(), L"Terminal") == 0) return font;
    DeleteObject(font);
    return MakeFont(spec, height, std::abs(height) / 2, FIXED_PITCH | FF_MODERN);
}

int TextWidth(HFONT font, const std::wstring& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

}  // namespace

HFONT CreateFontAt(const TFontSpec& spec, int dpi)
{
    return MakeFont(spec, Scale(spec.height, dpi));
}

HFONT CreateFontAt(const TFontSpec& spec, int dpi, const std::wstring& caption)
{
    int height = Scale(spec.height, dpi);
    HFONT font = MakeFont(spec, height);
    if (!font || caption.empty() || dpi == LayoutDpi || spec.height == 0) return font;
    HFONT atLayout = MakeFont(spec, spec.height);
    if (!atLayout) return font;
    const int limit = Scale(TextWidth(atLayout, caption), dpi);
    DeleteObject(atLayout);
    // A pixel smaller at a time, down to the height the layout gives at 96 DPI.
    while (TextWidth(font, caption) > limit && std::abs(height) > std::abs(spec.height)) {
        height += height < 0 ? 1 : -1;
        HFONT smaller = MakeFont(spec, height);
        if (!smaller) break;
        DeleteObject(font);
        font = smaller;
    }
    return font;
}

void LayoutSpec::SetFont(const TFontSpec& spec)
{
    hasFont = true;
    face = spec.face;
    fontHeight = spec.height;
    bold = spec.bold;
}

std::vector<std::uint8_t> ScalePicture(const std::vector<std::uint8_t>& bgra, int width, int height, int dpi)
{
    const int toWidth = Scale(width, dpi);
    const int toHeight = Scale(height, dpi);
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(toWidth) * toHeight * 4);
    if (width <= 0 || height <= 0 || bgra.size() < static_cast<std::size_t>(width) * height * 4) return scaled;
    // Qt's step is 65536 / (dpi / 96) in floating point, truncated; the
    // integer quotient is the same for the DPIs that scale by a fraction a
    // double holds exactly (120, 144, 192, ...).
    const std::uint32_t step = static_cast<std::uint32_t>(65536LL * LayoutDpi / dpi);
    const std::uint32_t start = (step + 1) / 2 - 1;
    std::vector<int> columns(static_cast<std::size_t>(toWidth));
    for (int x = 0; x < toWidth; ++x)
        columns[static_cast<std::size_t>(x)] = std::min(static_cast<int>((start + x * step) >> 16), width - 1);
    for (int y = 0; y < toHeight; ++y) {
        const int row = std::min(static_cast<int>((start + y * step) >> 16), height - 1);
        const std::uint8_t* from = bgra.data() + static_cast<std::size_t>(row) * width * 4;
        std::uint8_t* to = scaled.data() + static_cast<std::size_t>(y) * toWidth * 4;
        for (std::size_t x = 0; x < columns.size(); ++x)
            std::memcpy(to + x * 4, from + static_cast<std::size_t>(columns[x]) * 4, 4);
    }
    return scaled;
}

const std::vector<std::uint8_t>& ScaledPicture::At(const std::vector<std::uint8_t>& bgra, int width, int height,
                                                   int dpi, int& scaledWidth, int& scaledHeight)
{
    if (dpi == LayoutDpi) {
        scaledWidth = width;
        scaledHeight = height;
        return bgra;
    }
    if (dpi != dpi_) {
        pixels_ = ScalePicture(bgra, width, height, dpi);
        width_ = Scale(width, dpi);
        height_ = Scale(height, dpi);
        dpi_ = dpi;
    }
    scaledWidth = width_;
    scaledHeight = height_;
    return pixels_;
}

LRESULT FormScaledSize(const TFormPrivate& form, WPARAM wParam, LPARAM lParam)
{
    const int dpi = Plausible(static_cast<UINT>(wParam));
    if (!dpi) return FALSE;
    auto* size = reinterpret_cast<SIZE*>(lParam);
    size->cx = Scale(form.LayoutSize().cx, dpi);
    size->cy = Scale(form.LayoutSize().cy, dpi);
    return TRUE;
}

LRESULT FormDpiChanged(TFormPrivate& form, WPARAM wParam, LPARAM lParam)
{
    const int dpi = Plausible(HIWORD(wParam));
    if (!dpi) return 0;
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    form.SetDpi(dpi);
    // The suggested place; its size is ours where the system asked for it
    // (WM_GETDPISCALEDSIZE), and ours by our rounding where it did not.
    SetWindowPos(form.Handle(), nullptr, suggested->left, suggested->top, form.Width(), form.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void PlaceAtDesktopCentre(TFormPrivate& form)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int dpi = form.Dpi();
        const TPoint at = DesktopCentrePosition(form.Width(), form.Height());
        SetWindowPos(form.Handle(), nullptr, at.x, at.y, form.Width(), form.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (form.Dpi() == dpi) return;
    }
}

}  // namespace platform
