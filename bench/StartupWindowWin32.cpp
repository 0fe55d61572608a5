// quendrix.exe's own start-up, with the open dialog answered by its test
// seam: quits as soon as the main window has painted for the first time.
// startup_window PATH-OF-PORSCHE.EXE

#include "Application.h"
#include "OpenDialog.h"
#include "QuendrixIcon.h"
#include "Unit1.h"

namespace {

WNDPROC formProc = nullptr;

LRESULT CALLBACK QuitOnFirstPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(formProc, window, message, wParam, lParam);
    if (message == WM_PAINT) PostQuitMessage(0);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string answer = argv[1];
    platform::TOpenDialog::SetAnswerer([answer](const platform::TOpenDialog&) { return std::optional<std::string>(answer); });

    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    application.CreateForm(Form1);
    formProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Form1->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QuitOnFirstPaint)));
    return application.Run();
}
