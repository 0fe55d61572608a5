#pragma once
// The application object: its title (the taskbar's text and the error box's
// caption), its icon, the forms it creates and the message loop.

#include <memory>
#include <string>

namespace platform {

class TForm;
struct TApplicationPrivate;

class TApplication {
public:
    // Where the toolkit finds no display to show its windows on, prints
    // noDisplay (where given) on standard error and ends the program with
    // exit code 1, before any window; Windows always has one.
    TApplication(int& argc, char** argv, const char* noDisplay = nullptr);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication* Instance();

    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    // The icon as XPM lines, as the artwork generator writes it.
    void SetIcon(const char* const* xpm);

    // The first form created becomes the main window.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form();
        Adopt(reference);
        reference->DoCreate();
    }

    // Shows the main window at the centre of the desktop and activates it.
    void ShowMainForm();
    // Until the main window closes.
    int Run();

private:
    void Adopt(TForm* form);

    std::unique_ptr<TApplicationPrivate> d_;
    std::string title_;
};

}  // namespace platform
