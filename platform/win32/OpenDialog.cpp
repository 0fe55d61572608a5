#include "OpenDialog.h"

#include "Controls.h"
#include "Placement.h"
#include "Win32.h"

#include <commdlg.h>

#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Moves the dialog into place once it has its size.
UINT_PTR CALLBACK PlaceDialog(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
        HWND dialog = GetParent(hook);
        RECT frame;
        GetWindowRect(dialog, &frame);
        const TPoint at = DialogPosition(frame.right - frame.left, frame.bottom - frame.top);
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// The filter as the system's dialog takes it: pairs of texts, each ended by
// a zero, the list ended by another.
std::wstring SystemFilter(const std::string& filter)
{
    std::wstring system = Wide(filter);
    for (wchar_t& c : system)
        if (c == L'|') c = L'\0';
    system.push_back(L'\0');
    system.push_back(L'\0');
    return system;
}

}  // namespace

TOpenDialog::TOpenDialog(TForm* owner)
{
    if (owner) owner->Own(this);
}

bool TOpenDialog::ExecuteSystemDialog()
{
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring title = Wide(Title);
    const std::wstring filter = SystemFilter(Filter);
    const std::wstring initial = Wide(InitialDir);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;  // the application's: the window is not shown yet
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(FilterIndex);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    dialog.lpfnHook = PlaceDialog;
    // The common dialogs library (and the shell it pulls in) is loaded only
    // when the dialog is shown.
    using OpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
    static HMODULE library = LoadLibraryW(L"comdlg32.dll");
    const auto open = library ? reinterpret_cast<OpenFileName>(
                                    reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")))
                              : nullptr;
    if (!open) throw std::runtime_error("The open dialog is not available on this system");
    if (!open(&dialog)) return false;
    FileName = FileSystemText(file.data());
    return true;
}

}  // namespace platform
