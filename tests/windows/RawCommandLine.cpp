// raw_command_line.exe "LINE": starts the program that LINE names with LINE
// as its command line, exactly as given, as cmd starts a program typed at
// its prompt (Wine quotes and escapes every argument it hands over, so a
// line cmd would pass as it is cannot be typed to Wine directly). Waits for
// it, its standard streams being this one's, and exits with its status; 120
// when it could not be started, saying why on standard error.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: raw_command_line \"LINE\"\n", stderr);
        return 2;
    }
    std::wstring line = argv[1];
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "raw_command_line: error %lu\n", GetLastError());
        return 120;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 120;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
