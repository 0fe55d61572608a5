// One car folder reached by other paths: the 8.3 short name, another letter
// case, a second drive letter. Runs on it are serialised all the same, so a
// second run waits for the first and then gives up without a change.

#include <gtest/gtest.h>

#include <functional>

#include "CarFolder.h"
#include "CarPatcher.h"
#include "WindowsTestSupport.h"
#include "WindowsText.h"

namespace {

using namespace wintest;

const Bytes Original = CarBytes("Carrera RS", 300);

// An operation on a thread of its own, as another run would be: a mutex
// held by this thread would let this thread in again.
class OnAnotherThread {
public:
    explicit OnAnotherThread(std::function<void()> work) : work_(std::move(work))
    {
        thread_ = CreateThread(nullptr, 0, &OnAnotherThread::Run, this, 0, nullptr);
    }
    ~OnAnotherThread() { Join(); }
    OnAnotherThread(const OnAnotherThread&) = delete;
    OnAnotherThread& operator=(const OnAnotherThread&) = delete;

    bool Started() const { return thread_ != nullptr; }
    void Join()
    {
        if (!thread_) return;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<OnAnotherThread*>(self)->work_();
        return 0;
    }

    std::function<void()> work_;
    HANDLE thread_ = nullptr;
};

std::wstring ShortPath(const std::wstring& path)
{
    const DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (length == 0) return {};
    std::wstring made(length, L'\0');
    const DWORD got = GetShortPathNameW(path.c_str(), made.data(), length);
    made.resize(got < length ? got : 0);
    return made;
}

// The same folder on Wine's drive Z:, the root of the Linux side; empty on
// Windows, which has no such drive.
std::string OnDriveZ(const std::string& path)
{
    using UnixName = char*(CDECL*)(const WCHAR*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(WindowsText::Wide(path).c_str());
    if (!name) return {};
    std::string onZ = std::string("Z:") + name;
    HeapFree(GetProcessHeap(), 0, name);
    for (char& c : onZ)
        if (c == '/') c = '\\';
    return onZ;
}

TEST(FolderLock, EveryPathToOneCarFolderMeetsTheSameHold)
{
    GameFolderFixture game;
    game.AddCar("car1.ais", Original);
    const std::string held = game.Game();
    const std::string shortName = WindowsText::Utf8(ShortPath(WindowsText::Wide(held)));
    std::string upper = held;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string onZ = OnDriveZ(held);

    struct Case {
        const char* what;
        std::string game;
    };
    const Case cases[] = {
        {"the 8.3 short name", shortName},
        {"another letter case", upper},
        {"drive Z:", onZ},
    };
    ASSERT_NE(shortName, held);
    ASSERT_NE(shortName.find('~'), std::string::npos) << shortName;
    ASSERT_EQ(onZ.rfind("Z:\\", 0), 0u) << "Wine's drive Z: is needed: " << onZ;

    for (const Case& c : cases) {
        std::string error;
        DWORD took = 0;
        {
            // Another run holds the folder, by its long name on drive C:.
            CarFolderSession holder(held);
            OnAnotherThread second([&] {
                const DWORD started = GetTickCount();
                error = ErrorOf([&] { PatchCarFile(c.game, "car1.ais", PatchMode::LowSpeed); });
                took = GetTickCount() - started;
            });
            ASSERT_TRUE(second.Started());
            second.Join();
        }
        EXPECT_EQ(error, "Another run of Quendrix is working on these cars; nothing was done, try again when it has "
                         "finished")
            << c.what << ": " << c.game;
        // It waited for the first run before it gave up.
        EXPECT_GE(took, CarFolderWaitMilliseconds - 100) << c.what;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Original) << c.what;
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais"})) << c.what;

        // Once it is free, the same path reaches the same cars.
        OnAnotherThread again([&] { error = ErrorOf([&] { PatchCarFile(c.game, "car1.ais", PatchMode::LowSpeed); }); });
        again.Join();
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais", "car1.OLD"})) << c.what;
        ASSERT_TRUE(fs::remove(game.Car("car1.OLD")));
        WriteBytes(game.Car("car1.ais"), Original);
    }
}

// The byte far beyond the end of the game's executable that a run locks, and
// that the Linux build meets through Wine: held while the run works, against
// an exclusive ask and a shared one alike (a shared hold would let a reader's
// lock in), let go after; the executable is only read, so the game can still
// be started.
TEST(FolderLock, TheGamesExecutableIsLockedFarBeyondItsEndWhileARunWorks)
{
    GameFolderFixture game;
    game.AddCar("car1.ais", Original);
    WriteBytes(game.root.Path() / "Porsche.exe", {});
    const std::wstring executable = WindowsText::Wide(game.DialogFileName());
    auto lockable = [&](DWORD how) {
        HANDLE h = CreateFileW(executable.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(FileServices::SharedHoldOffset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(FileServices::SharedHoldOffset >> 32);
        const bool locked = LockFileEx(h, how | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
        const DWORD error = GetLastError();
        CloseHandle(h);
        return locked ? DWORD{0} : error;
    };
    const struct {
        const char* what;
        DWORD how;
    } asks[] = {{"an exclusive lock", LOCKFILE_EXCLUSIVE_LOCK}, {"a shared lock", 0}};
    {
        CarFolderSession held(game.Game());
        for (const auto& ask : asks) EXPECT_EQ(lockable(ask.how), static_cast<DWORD>(ERROR_LOCK_VIOLATION)) << ask.what;
        // No writer holds the executable open.
        HANDLE writer = CreateFileW(executable.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    }
    for (const auto& ask : asks) EXPECT_EQ(lockable(ask.how), DWORD{0}) << ask.what;
}

}  // namespace
