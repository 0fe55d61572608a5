#pragma once
// The application object: its title (the taskbar's text and the error box's
// caption), its icon, the forms it creates and the message loop.

#include <string>

#include "Controls.h"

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
    // Handles the messages waiting, tracking the pointer when the queue has
    // run empty; false once the main window has closed.
    bool ProcessMessages();

private:
    void Adopt(TForm* form);
    bool Dispatch(MSG& message);

    TForm* mainForm_ = nullptr;
    bool mainFormClosed_ = false;
    std::string title_;
    int show_ = SW_SHOWNORMAL;
};

// The program's icon: made from the XPM lines given to SetIcon; none before.
HICON ApplicationIcon();
// An icon from XPM lines of one character a pixel; none when they cannot be read.
HICON IconFromXpm(const char* const* xpm);

}  // namespace platform
