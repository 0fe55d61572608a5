// The program's own start-up (quendrix, or quendrix.exe under Wine), with the
// open dialog answered by its test seam: quits as soon as the main window has
// painted for the first time. Only that hook is the toolkit's own.
// startup_window PATH-OF-PORSCHE.EXE

#include <optional>
#include <string>

#include "Application.h"
#include "OpenDialog.h"
#include "QuendrixIcon.h"
#include "Unit1.h"

#ifdef _WIN32

#include "Win32Controls.h"

namespace {

WNDPROC formProc = nullptr;

LRESULT CALLBACK QuitOnPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(formProc, window, message, wParam, lParam);
    if (message == WM_PAINT) PostQuitMessage(0);
    return result;
}

void QuitOnFirstPaint(platform::TForm* form)
{
    formProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(platform::HandleOf(*form), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&QuitOnPaint)));
}

}  // namespace

#else

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "QtControls.h"

namespace {

class PaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

void QuitOnFirstPaint(platform::TForm* form)
{
    QWidget* window = platform::WidgetOf(*form);
    window->installEventFilter(new PaintWatcher(window));
}

}  // namespace

#endif

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string answer = argv[1];
    platform::TOpenDialog::SetAnswerer([answer](const platform::TOpenDialog&) { return std::optional<std::string>(answer); });

    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    application.CreateForm(Form1);
    QuitOnFirstPaint(Form1);
    return application.Run();
}
