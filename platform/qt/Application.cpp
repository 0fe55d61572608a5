#include "QtApplication.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QtControls.h"
#include "MouseTracker.h"
#include "Placement.h"

namespace platform {

struct TApplicationPrivate {
    std::unique_ptr<QApplication> application;
    QPointer<TFormPrivate> mainForm;
};

namespace {

TApplication* instance = nullptr;
// The main window, for the boxes that belong to it.
QPointer<QWidget> mainWindow;

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// The platform Qt is asked to start on: -platform on the command line, then
// QT_QPA_PLATFORM; empty for Qt's own choice, which is X or Wayland.
std::string AskedPlatform(int argc, char** argv)
{
    std::string asked = Set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) asked = argv[i + 1];
    // The first of a list of fallbacks, without its options.
    return asked.substr(0, asked.find_first_of(";:"));
}

// Where X or Wayland is asked for (or left to Qt) with neither named in the
// environment, Qt would find no display.
bool NoDisplayNamed(int argc, char** argv)
{
    const std::string platform = AskedPlatform(argc, argv);
    if (platform == "xcb") return !Set("DISPLAY");
    if (platform.empty()) return !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
    return false;
}

// Qt's messages while it starts, put aside: shown as they came once it has
// started, or, where it ends the program (a display named but not there),
// shown before the program's own words, which then end it without the
// abort that would follow.
struct StartMessage {
    QtMsgType type;
    QString category;
    QString text;
};
std::vector<StartMessage>* startMessages = nullptr;
const char* startNoDisplay = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        startMessages->push_back({type, QString::fromUtf8(context.category ? context.category : ""), text});
        return;
    }
    // Not Qt's own last words, which would have the player reinstall it: the
    // program's, which say what to do.
    for (const StartMessage& held : *startMessages) std::fprintf(stderr, "%s\n", qPrintable(held.text));
    std::fputs(startNoDisplay, stderr);
    std::fflush(stderr);
    // Qt is half started: no exit handler may run over it.
    std::_Exit(1);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv, const char* noDisplay)
    : d_(std::make_unique<TApplicationPrivate>())
{
    if (noDisplay) {
        if (NoDisplayNamed(argc, argv)) {
            std::fputs(noDisplay, stderr);
            std::exit(1);
        }
        std::vector<StartMessage> held;
        startMessages = &held;
        startNoDisplay = noDisplay;
        const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessage);
        d_->application = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previous);
        startMessages = nullptr;
        for (const StartMessage& message : held) {
            const QByteArray category = message.category.toUtf8();
            const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
            if (previous)
                previous(message.type, context, message.text);
            else
                qt_message_output(message.type, context, message.text);
        }
    } else {
        d_->application = std::make_unique<QApplication>(argc, argv);
    }
    instance = this;
    MouseTracker::Instance();
}

TApplication::~TApplication()
{
    if (d_->mainForm) delete d_->mainForm->form;
    instance = nullptr;
}

QWidget* MainWindow()
{
    return mainWindow.data();
}

TApplication* TApplication::Instance()
{
    return instance;
}

void TApplication::SetTitle(const std::string& title)
{
    // Not Qt's application display name: Qt would append that to the title of
    // every other window, the open dialog's too.
    title_ = title;
    if (d_->mainForm) d_->mainForm->setWindowTitle(QString::fromStdString(title_));
}

void TApplication::SetIcon(const char* const* xpm)
{
    QApplication::setWindowIcon(QIcon(QPixmap(xpm)));
}

void TApplication::Adopt(TForm* form)
{
    if (d_->mainForm) return;
    d_->mainForm = &form->Private();
    mainWindow = d_->mainForm.data();
    // The taskbar lists the main window under the application title; a title
    // of its own also puts it in WM_NAME, where older taskbars look.
    d_->mainForm->setWindowTitle(QString::fromStdString(title_));
}

void TApplication::ShowMainForm()
{
    QWidget* form = d_->mainForm;
    if (!form) return;
    const TPoint at = DesktopCentrePosition(form->width(), form->height());
    form->move(at.x, at.y);
    form->show();
    form->activateWindow();
}

int TApplication::Run()
{
    ShowMainForm();
    if (!d_->mainForm) return 0;
    return d_->application->exec();
}

}  // namespace platform
