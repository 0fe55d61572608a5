// The program's own start-up (quendrix, or quendrix.exe under Wine), with the
// open dialog answered by its test seam: quits as soon as the main window has
// painted for the first time. Only that hook is the toolkit's own.
// startup_window PATH-OF-PORSCHE.EXE
// On Linux, with --dialog the real open dialog shows first, with the game
// search for its side bar, and closes once it has painted; with
// --dialog-without-search the same dialog without the search.
// startup_window --dialog|--dialog-without-search PATH-OF-PORSCHE.EXE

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
#include <QFileDialog>
#include <QTimer>

#include "QtControls.h"
#include "QtOpenDialog.h"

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

class CloseOnPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !closing_) {
            closing_ = true;
            QTimer::singleShot(0, static_cast<QDialog*>(watched), &QDialog::reject);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool closing_ = false;
};

// The real dialog as the window sets it up, with or without its places
// finder, closed once it has painted; then the answer.
std::optional<std::string> ShowDialog(const platform::TOpenDialog& asked, bool search, const std::string& answer)
{
    platform::TOpenDialog settings;
    settings.Title = asked.Title;
    settings.Filter = asked.Filter;
    settings.FilterIndex = asked.FilterIndex;
    settings.InitialDir = asked.InitialDir;
    if (search) settings.FindPlaces = asked.FindPlaces;
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    dialog->installEventFilter(new CloseOnPaint(dialog.get()));
    dialog->exec();
    return answer;
}

}  // namespace

#endif

int main(int argc, char** argv)
{
    if (argc == 3) {
#ifdef _WIN32
        return 2;
#else
        const std::string mode = argv[1], answer = argv[2];
        if (mode != "--dialog" && mode != "--dialog-without-search") return 2;
        const bool search = mode == "--dialog";
        platform::TOpenDialog::SetAnswerer(
            [search, answer](const platform::TOpenDialog& asked) { return ShowDialog(asked, search, answer); });
#endif
    } else if (argc == 2) {
        const std::string answer = argv[1];
        platform::TOpenDialog::SetAnswerer(
            [answer](const platform::TOpenDialog&) { return std::optional<std::string>(answer); });
    } else {
        return 2;
    }

    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    application.CreateForm(Form1);
    QuitOnFirstPaint(Form1);
    return application.Run();
}
