/*
 * Runs the application on Win32. A single TApplicationPrivate, also reachable through the file's
 * current pointer, holds the main form and whether its window has been destroyed, and Run pumps
 * messages through it until then. The first form adopted becomes the main form; its OnDestroyed
 * and OnFreed callbacks keep mainFormClosed and mainForm in step with the window and the object.
 * The program's icon is built from XPM lines into one HICON shared by the form class and the main
 * window.
 */
#include "Win32Application.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "Win32Controls.h"
#include "MouseTracker.h"
#include "Win32Dpi.h"

namespace platform {

struct TApplicationPrivate {
    bool Dispatch(MSG& message);
    bool ProcessMessages();

    TForm* mainForm = nullptr;
    bool mainFormClosed = false;
    int startShow = SW_SHOWNORMAL;  // how the program was started: minimised, maximised
};

namespace {

// Both are set by the constructor and cleared by the destructor; the free ProcessMessages does
// nothing while current is null.
TApplication* instance = nullptr;
TApplicationPrivate* current = nullptr;
// Owned here and null until SetIcon succeeds; SetIcon destroys the icon it replaces.
HICON icon = nullptr;

}  // namespace

HICON ApplicationIcon()
{
    return icon;
}

HICON IconFromXpm(const char* const* xpm)
{
    int width = 0, height = 0, colours = 0, perPixel = 0;
    // The first line must hold four numbers, with one character a pixel and each side from 1 to
    // 256; otherwise no icon is made. "16 16 3 1" passes, "16 16 3 2" does not.
    if (!xpm || std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || perPixel != 1 ||
        width <= 0 || height <= 0 || width > 256 || height > 256)
        return nullptr;
    std::map<char, std::uint32_t> palette;  // 0xAARRGGBB; transparent: 0
    for (int i = 1; i <= colours; ++i) {
        const char* line = xpm[i];
        const char key = line[0];
        // Each colour line starts with its key character. A # colour after it gives an opaque
        // pixel, and anything else a fully transparent one, stored as 0.
        const char* hash = std::strchr(line + 1, '#');
        unsigned value = 0;
        // %6x reads up to six hex digits as RRGGBB, and the top byte is then set to opaque alpha.
        if (hash && std::sscanf(hash + 1, "%6x", &value) == 1) palette[key] = 0xFF000000u | value;
        else palette[key] = 0;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        // A character without a palette entry is added by operator[] as 0, so its pixels are
        // transparent.
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = palette[row[x]];
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    // A negative height makes the bitmap top-down, matching the XPM's row order.
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // These masks lay each pixel out as the same 0xAARRGGBB value stored in pixels, so the memcpy
    // needs no conversion.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!colour) return nullptr;
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    // The mask: a set bit where the picture is transparent.
    const int stride = ((width + 15) / 16) * 2;
    // Monochrome rows are padded to a multiple of 16 bits; a width of 20 gives (20+15)/16*2 = 4
    // bytes a row.
    std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(stride) * height, 0);
    // Bit 7 of each byte is its leftmost pixel, so x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its
    // row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<std::size_t>(y) * width + x] == 0)
                maskBits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    HICON made = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return made;
}

TApplication::TApplication(int&, char**, const char*) : d_(std::make_unique<TApplicationPrivate>())
{
    // Set first, so Instance and the free ProcessMessages work from here on.
    instance = this;
    current = d_.get();
    // Before the first window: the windows are made at their monitor's DPI.
    UsePerMonitorDpi();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // wShowWindow counts only when STARTF_USESHOWWINDOW says the starting program set it.
    if (startup.dwFlags & STARTF_USESHOWWINDOW) d_->startShow = startup.wShowWindow;
}

TApplication::~TApplication()
{
    delete d_->mainForm;  // forgets itself on the way
    instance = nullptr;
    current = nullptr;
}

TApplication* TApplication::Instance()
{
    return instance;
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // Before there is a main form the title is only stored; Adopt applies it.
    if (d_->mainForm && HandleOf(*d_->mainForm)) SetWindowTextW(HandleOf(*d_->mainForm), Wide(title_).c_str());
}

void TApplication::SetIcon(const char* const* xpm)
{
    // A failed conversion keeps the previous icon.
    if (HICON made = IconFromXpm(xpm)) {
        if (icon) DestroyIcon(icon);
        icon = made;
    }
}

void TApplication::Adopt(TForm* form)
{
    // Only the first form becomes the main form; later ones are not adopted.
    if (d_->mainForm) return;
    d_->mainForm = form;
    d_->mainFormClosed = false;
    TApplicationPrivate* d = d_.get();
    TFormPrivate& window = form->Private();
    // OnDestroyed fires when the window is destroyed and ends the loop. OnFreed fires as the TForm
    // object is deleted, so mainForm is cleared before the form is gone.
    window.OnDestroyed = [d] { d->mainFormClosed = true; };
    window.OnFreed = [d] { d->mainForm = nullptr; };
    SetWindowTextW(window.Handle(), Wide(title_).c_str());
    if (icon) {
        SendMessageW(window.Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window.Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

void TApplication::ShowMainForm()
{
    if (!d_->mainForm || !HandleOf(*d_->mainForm)) return;
    TFormPrivate* form = &d_->mainForm->Private();
    PlaceAtDesktopCentre(*form);
    // Minimised or maximised when the program was started so.
    int show = SW_SHOWNORMAL;
    const int started = d_->startShow;
    // Every minimised start shows the window minimised without activating it, SW_SHOWMAXIMIZED
    // maximises it, and any other start shows it normally.
    if (started == SW_SHOWMINNOACTIVE || started == SW_SHOWMINIMIZED || started == SW_MINIMIZE) show = SW_SHOWMINNOACTIVE;
    if (started == SW_SHOWMAXIMIZED) show = SW_SHOWMAXIMIZED;
    ShowWindow(form->Handle(), show);
    UpdateWindow(form->Handle());
    // A minimised start does not take the foreground.
    if (show != SW_SHOWMINNOACTIVE) SetForegroundWindow(form->Handle());
}

bool TApplicationPrivate::Dispatch(MSG& message)
{
    // Leaving our windows altogether sends no move: ask for a leave message.
    if (message.message == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, message.hwnd, 0};
        TrackMouseEvent(&track);
    }
    // Tab and the space bar among the controls, as in a dialog.
    HWND form = mainForm ? HandleOf(*mainForm) : nullptr;
    // IsDialogMessageW dispatches what it handles itself, so it must not be dispatched again;
    // messages for windows outside the main form take the plain path.
    if (form && (message.hwnd == form || IsChild(form, message.hwnd)) && IsDialogMessageW(form, &message))
        return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

bool TApplicationPrivate::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT stops the pumping at once and reports false, as though the main form had closed.
        if (message.message == WM_QUIT) return false;
        Dispatch(message);
    }
    // The pointer check runs only after every waiting message has been handled.
    MouseTracker::Instance().Check();
    return !mainFormClosed;
}

bool ProcessMessages()
{
    return current && current->ProcessMessages();
}

int TApplication::Run()
{
    ShowMainForm();
    // Without a main form there is nothing to run, and Run returns at once.
    if (!d_->mainForm) return 0;
    while (!d_->mainFormClosed) {
        if (!d_->ProcessMessages()) break;
        // Checked again before waiting, because the last batch of messages may have destroyed the
        // window.
        if (d_->mainFormClosed) break;
        // Nothing waiting: sleep until something comes.
        WaitMessage();
    }
    // The exit code is 0 however the loop ended.
    return 0;
}

}  // namespace platform
