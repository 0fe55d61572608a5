#pragma once
// The application object: its title (the taskbar's text and the error box's
// caption), the forms it creates, the main window and the message loop.

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <memory>

#include "Controls.h"

namespace platform {

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Instance();

    void SetTitle(const QString& title);
    QString Title() const;
    void SetIcon(const QIcon& icon);

    // Creates a form, sets reference to it, then runs its OnCreate step. The
    // first form created becomes the main window.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form();
        Adopt(reference);
        reference->DoCreate();
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main window at the centre of the desktop and activates it.
    void ShowMainForm();
    // ShowMainForm, then the message loop until the main window closes.
    int Run();

private:
    void Adopt(TForm* form);

    std::unique_ptr<QApplication> application_;
    QPointer<TForm> mainForm_;
};

}  // namespace platform
