/*
 * Wraps one QApplication, records itself as the single instance, and keeps the first adopted form
 * as the main window. Run shows that form and enters the event loop.
 */
#include "Application.h"

#include "MouseTracker.h"
#include "Placement.h"

namespace platform {

namespace {

TApplication* instance = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : application_(std::make_unique<QApplication>(argc, argv))
{
    instance = this;
    // Creating the tracker now, before any form exists.
    MouseTracker::Instance();
}

TApplication::~TApplication()
{
    // The adopted main form is deleted here along with the application.
    delete mainForm_.data();
    instance = nullptr;
}

TApplication* TApplication::Instance()
{
    return instance;
}

void TApplication::SetTitle(const QString& title)
{
    // A window without a title of its own is listed under this name.
    QGuiApplication::setApplicationDisplayName(title);
}

QString TApplication::Title() const
{
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetIcon(const QIcon& icon)
{
    QApplication::setWindowIcon(icon);
}

void TApplication::Adopt(TForm* form)
{
    // Later forms are ignored, so the first form created stays the main window.
    if (!mainForm_) mainForm_ = form;
}

void TApplication::ShowMainForm()
{
    if (!mainForm_) return;
    mainForm_->move(DesktopCentrePosition(mainForm_->size()));
    mainForm_->show();
    mainForm_->activateWindow();
}

int TApplication::Run()
{
    ShowMainForm();
    // With no main form, there is nothing to wait on, so Run returns 0 without entering the loop.
    if (!mainForm_) return 0;
    return application_->exec();
}

}  // namespace platform
