#include "QtApplication.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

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

}  // namespace

TApplication::TApplication(int& argc, char** argv) : d_(std::make_unique<TApplicationPrivate>())
{
    d_->application = std::make_unique<QApplication>(argc, argv);
    instance = this;
    MouseTracker::Instance();
}

TApplication::~TApplication()
{
    if (d_->mainForm) delete d_->mainForm->form;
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
