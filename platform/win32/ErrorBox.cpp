#include "ErrorBox.h"

#include <cstddef>
#include <cstdio>

#include "Win32Application.h"

namespace platform {

void ShowSystemErrorBox(const std::string& caption, const std::string& text)
{
    // Owned by the window that was active, so that it is active again when
    // the box closes: a box with no owner leaves it inactive (no tips, no
    // keys until a click). Task modal as well: with no window active, the
    // program's windows still take no input while the box is open.
    HWND active = GetActiveWindow();
    MessageBoxW(active, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    // Should the system not hand activation back, it is taken back here, from
    // a window that is still there.
    if (active && IsWindow(active) && GetActiveWindow() != active) SetActiveWindow(active);
}

bool ShowSystemQuestionBox(const std::string& caption, const std::string& text)
{
    // Owned and modal as the error box is, for the same reasons.
    HWND active = GetActiveWindow();
    const int answer =
        MessageBoxW(active, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_DEFBUTTON1 | MB_ICONQUESTION | MB_TASKMODAL);
    if (active && IsWindow(active) && GetActiveWindow() != active) SetActiveWindow(active);
    return answer == IDYES;
}

bool ShowProgramText(const std::string& caption, const std::string& text)
{
    // A terminal's line breaks within a paragraph become blanks, so that the
    // box wraps the text to its own width; blank lines and indented lines
    // (the options) keep theirs.
    std::string paragraphs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool joined = text[i] == '\n' && i > 0 && text[i - 1] != '\n' && i + 1 < text.size() &&
                            text[i + 1] != '\n' && text[i + 1] != ' ';
        paragraphs += joined ? ' ' : text[i];
    }
    // A window program's standard output goes nowhere, even when started
    // from a prompt: a box, with no window yet to own it.
    // A box that could not be shown answers no button: 0 on Windows, -1 under Wine.
    return MessageBoxW(nullptr, Wide(paragraphs).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONINFORMATION) > 0;
}

void ShowEndingFailure(const std::string& program, const std::string& caption, const std::string& text)
{
    // Without a display the system shows no box (Wine without an X server)
    // and answers no button: the words go to standard error then.
    if (MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL) > 0)
        return;
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string ApplicationTitle()
{
    const TApplication* application = TApplication::Instance();
    return application ? application->Title() : std::string();
}

}  // namespace platform
