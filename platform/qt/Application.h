#pragma once
// The application object: its title (the taskbar's text and the error box's
// caption), its icon, the forms it creates and the message loop.

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <memory>
#include <string>

#include "Controls.h"

class QMessageBox;

namespace platform {

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Instance();

    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    // The icon as XPM lines, as the artwork generator writes it.
    void SetIcon(const char* const* xpm);

    // Creates a form, sets reference to it, then runs its OnCreate step. The
    // first form created becomes the main window.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form();
        Adopt(reference);
        reference->DoCreate();
    }

    // Shows the main window at the centre of the desktop and activates it.
    void ShowMainForm();
    // ShowMainForm, then the message loop until the main window closes.
    int Run();

private:
    void Adopt(TForm* form);

    std::unique_ptr<QApplication> application_;
    QPointer<TForm> mainForm_;
    std::string title_;
};

// The system's box that ShowSystemErrorBox shows, not yet shown: stop icon,
// one OK button, application modal.
std::unique_ptr<QMessageBox> CreateErrorBox(const std::string& caption, const std::string& text);

}  // namespace platform
