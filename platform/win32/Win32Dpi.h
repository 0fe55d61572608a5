#pragma once
// The layout's pixels at 96 DPI made the monitor's, rounded as Qt rounds its
// scaled geometry, so that the Win32 and the Qt window agree pixel for pixel.
// The per-monitor functions are looked up at run time: Vista and 7 have none,
// 8.1 some, Wine may lack them; without them the system's DPI is every window's.

#include <cstdint>
#include <string>
#include <vector>

#include "Events.h"
#include "Win32.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace platform {

class TFormPrivate;

constexpr int LayoutDpi = 96;

// value * dpi / 96 rounded half away from zero (negative font heights stay
// negative).
int Scale(int value, int dpi);

// Scaled by its edges, so that controls that meet at 96 DPI still meet.
RECT ScaleRect(const RECT& layout, int dpi);

// For the windows this thread makes, version 2 where the system has it: the
// manifest asks the same, this covers the tests, which have none. False where
// the system knows no such thing.
bool UsePerMonitorDpi();

// The primary monitor's.
int SystemDpi();
// The monitor's that the window is on.
int WindowDpi(HWND window);

// A font of the layout at a DPI. Terminal, a raster face that many systems
// (and Wine) lack, is asked for as a fixed-pitch modern face, so that the
// substitute is fixed pitch too, and a substitute gets Terminal's narrow cell.
HFONT CreateFontAt(const TFontSpec& spec, int dpi);
// The same for a caption that must fit where it fits at 96 DPI: a face's
// hinting, or a raster face's next size, can make text wider than in
// proportion, so the height goes down a pixel at a time while the caption
// is wider than its width at 96 DPI scaled.
HFONT CreateFontAt(const TFontSpec& spec, int dpi, const std::wstring& caption);

// A control's place and font at 96 DPI, to lay it out again at a new DPI.
struct LayoutSpec {
    RECT bounds{};
    bool hasFont = false;
    std::string face;  // the caller's text may not outlive the control
    int fontHeight = 0;
    bool bold = false;
    void SetFont(const TFontSpec& spec);
    TFontSpec Font() const { return {face.c_str(), fontHeight, bold}; }
};

// A picture of 32-bit pixels (blue, green, red, spare) at a DPI, scaled the
// way Qt's raster engine draws an image under a scaling transform without
// smoothing: nearest neighbour, source column (c + x * step) >> 16 with
// step = 65536 * 96 / dpi truncated and c = ceil(step / 2) - 1, rows the
// same; Scale(width) x Scale(height) pixels. At 192 each pixel is doubled.
std::vector<std::uint8_t> ScalePicture(const std::vector<std::uint8_t>& bgra, int width, int height, int dpi);

// The picture as drawn at a DPI, made once per DPI.
class ScaledPicture {
public:
    // scaledWidth and scaledHeight receive their size.
    const std::vector<std::uint8_t>& At(const std::vector<std::uint8_t>& bgra, int width, int height, int dpi,
                                        int& scaledWidth, int& scaledHeight);
    void Forget() { dpi_ = 0; }

private:
    int dpi_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// WM_GETDPISCALEDSIZE: the form's size at the new DPI by our rounding, so
// that the rectangle the system suggests with WM_DPICHANGED has it.
LRESULT FormScaledSize(const TFormPrivate& form, WPARAM wParam, LPARAM lParam);
// WM_DPICHANGED: the form goes to the suggested rectangle and every control
// and font is laid out again at the new DPI.
LRESULT FormDpiChanged(TFormPrivate& form, WPARAM wParam, LPARAM lParam);

// Places the form at the desktop's centre in its size at its DPI; should
// the place be on a monitor of another DPI, once more in the new size.
void PlaceAtDesktopCentre(TFormPrivate& form);

}  // namespace platform
