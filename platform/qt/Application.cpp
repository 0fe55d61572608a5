#include "Application.h"

#include <QPixmap>

#include "MouseTracker.h"
#include "Placement.h"

namespace platform {

namespace {

TApplication* instance = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : application_(std::make_unique<QApplication>(argc, argv))
{
    instance = this;
    MouseTracker::Instance();
}

TApplication::~TApplication()
{
    delete mainForm_.data();
    instance = nullptr;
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
    if (mainForm_) mainForm_->setWindowTitle(QString::fromStdString(title_));
}

void TApplication::SetIcon(const char* const* xpm)
{
    QApplication::setWindowIcon(QIcon(QPixmap(xpm)));
}

void TApplication::Adopt(TForm* form)
{
    if (mainForm_) return;
    mainForm_ = form;
    // The taskbar lists the main window under the application title; a title
    // of its own also puts it in WM_NAME, where older taskbars look.
    mainForm_->setWindowTitle(QString::fromStdString(title_));
}

void TApplication::ShowMainForm()
{
    if (!mainForm_) return;
    const TPoint at = DesktopCentrePosition(mainForm_->width(), mainForm_->height());
    mainForm_->move(at.x, at.y);
    mainForm_->show();
    mainForm_->activateWindow();
}

int TApplication::Run()
{
    ShowMainForm();
    if (!mainForm_) return 0;
    return application_->exec();
}

}  // namespace platform
