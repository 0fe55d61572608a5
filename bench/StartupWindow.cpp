// The program's own start-up, with the open dialog answered by its test seam:
// quits as soon as the main window has painted for the first time.
// startup_window PATH-OF-PORSCHE.EXE

#include <QEvent>
#include <QTimer>

#include "Application.h"
#include "OpenDialog.h"
#include "QuendrixIcon.h"
#include "Unit1.h"

namespace {

class QuitOnFirstPaint : public QObject {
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
    QuitOnFirstPaint quitter;
    Form1->installEventFilter(&quitter);
    return application.Run();
}
