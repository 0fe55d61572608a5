#include "ErrorBox.h"

#include "Win32Application.h"

namespace platform {

void ShowSystemErrorBox(const std::string& caption, const std::string& text)
{
    // Owned by the application: task modal, so the program's other windows
    // take no input while it is open.
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

std::string ApplicationTitle()
{
    const TApplication* application = TApplication::Instance();
    return application ? application->Title() : std::string();
}

}  // namespace platform
