// raw_command_line.exe "LINE": starts the program that LINE names with LINE
// as its command line, exactly as given, as cmd starts a program typed at
// its prompt (Wine quotes and escapes every argument it hands over, so a
// line cmd would pass as it is cannot be typed to Wine directly). Waits for
// it, its standard streams being this one's, and exits with its status; 120
// when it could not be started, saying why on standard error. The program
// ends with this one, however this one ends: a test that stops it leaves
// nothing running in the Wine prefix.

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
    // A job that the system ends, with every process in it, when its last
    // handle closes: ours, at this process's end.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        std::fprintf(stderr, "raw_command_line: no job for the program, error %lu\n", GetLastError());
        return 120;
    }
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "raw_command_line: error %lu\n", GetLastError());
        return 120;
    }
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        std::fprintf(stderr, "raw_command_line: the program was not put in its job, error %lu\n", GetLastError());
        TerminateProcess(process.hProcess, 120);
        return 120;
    }
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 120;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
