// Another program holding a car file or its backup open: the scan, the update
// and the restore meet Windows' sharing rules, IoCode::SharingViolation among them.

#include <gtest/gtest.h>

#include "CarCatalogue.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "FileServices.h"
#include "WindowsTestSupport.h"
#include "WindowsText.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace wintest;

constexpr DWORD ShareNothing = 0;
constexpr DWORD ShareRead = FILE_SHARE_READ;
constexpr DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

const Bytes Original = CarBytes("Carrera RS", 300);

TEST(Sharing, TheScanEndsAtACarAnotherProgramKeepsFromWriting)
{
    struct Case { DWORD share; const char* error; int count; };
    const Case cases[] = {
        {ShareNothing, "I/O error 32: another program is using the file", 1},
        {ShareRead, "I/O error 32: another program is using the file", 1},
        // The scan's own open lets others read and write, so it gets along
        // with a program that writes the file and allows the same.
        {ShareReadWrite, "", 3},
    };
    for (const Case& c : cases) {
        GameFolderFixture game;
        game.AddCar("a.ais", CarBytes("First"));
        game.AddCar("b.ais", CarBytes("Second"));
        game.AddCar("c.ais", CarBytes("Third"));
        HeldOpen other(game.Car("b.ais"), c.share);
        ASSERT_TRUE(other.IsOpen());

        RecordingList list;
        CarFileTable carFiles;
        int carCount = -1;
        const std::size_t handles = OpenDescriptors();
        EXPECT_EQ(ErrorOf([&] { ScanCarFiles(game.DialogFileName(), list, carFiles, carCount); }), c.error)
            << "share " << c.share;
        EXPECT_EQ(carCount, c.count) << "share " << c.share;
        ASSERT_EQ(list.names.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(list.Shown().front(), "First");
        EXPECT_EQ(OpenDescriptors(), handles);
    }
}

TEST(Sharing, AnUpdateOfAHeldCarWritesNothingAndBacksUpWhatItMayRead)
{
    struct Case { DWORD share; const char* error; bool backup; bool patched; };
    const Case cases[] = {
        // Not even reading allowed: no backup can be read, nothing is written.
        {ShareNothing, "I/O error 32: another program is using the file", false, false},
        // Reading allowed: the backup is made, the car is not written.
        {ShareRead, "I/O error 32: another program is using the file", true, false},
        {ShareReadWrite, "", true, true},
    };
    for (const Case& c : cases) {
        GameFolderFixture game;
        game.AddCar("car1.ais", Original);
        std::string error;
        {
            HeldOpen other(game.Car("car1.ais"), c.share);
            ASSERT_TRUE(other.IsOpen());
            error = ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); });
        }
        EXPECT_EQ(error, c.error) << "share " << c.share;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")) != Original, c.patched) << "share " << c.share;
        const std::set<std::string> expected =
            c.backup ? std::set<std::string>{"car1.ais", "car1.OLD"} : std::set<std::string>{"car1.ais"};
        EXPECT_EQ(Entries(game.CarFolder()), expected) << "share " << c.share;
        if (c.backup) {
            EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
        }
    }
}

TEST(Sharing, ARestoreWithAHeldBackupKeepsTheBackup)
{
    struct Case { DWORD share; bool restored; };
    const Case cases[] = {
        // The backup cannot be read: nothing changes.
        {ShareNothing, false},
        // It can be read, so the car is restored; its erase is refused.
        {ShareRead, true},
        {ShareReadWrite, true},
    };
    for (const Case& c : cases) {
        GameFolderFixture game;
        game.AddCar("car1.ais", Original);
        ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::EngineSabotage); }), "");
        const Bytes patched = ReadBytes(game.Car("car1.ais"));
        std::string error;
        {
            HeldOpen other(game.Car("car1.OLD"), c.share);
            ASSERT_TRUE(other.IsOpen());
            error = ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); });
        }
        EXPECT_EQ(error, "I/O error 32: another program is using the file") << "share " << c.share;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), c.restored ? Original : patched) << "share " << c.share;
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais", "car1.OLD"}));
    }
}

TEST(Sharing, ARestoreOverAHeldCarKeepsTheBackupAndTheCar)
{
    // The copy back makes the car file anew, which nobody else may hold open.
    for (DWORD share : {ShareNothing, ShareReadWrite}) {
        GameFolderFixture game;
        game.AddCar("car1.ais", Original);
        ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::MediumSpeed); }), "");
        const Bytes patched = ReadBytes(game.Car("car1.ais"));
        std::string error;
        {
            HeldOpen other(game.Car("car1.ais"), share);
            ASSERT_TRUE(other.IsOpen());
            error = ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); });
        }
        // Windows answers IoCode::AccessDenied or IoCode::SharingViolation here, as
        // the file system sees it.
        EXPECT_EQ(error.rfind("The car could not be restored (", 0), 0u) << error;
        EXPECT_NE(error.find("), so its backup was kept"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), patched);
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais", "car1.OLD"}));
    }
}

// hold_file.exe, built next to this program, holding a file open sharing
// nothing for a while: another process, as an antivirus is.
class HeldBriefly {
public:
    HeldBriefly(const std::string& path, DWORD milliseconds)
    {
        const std::wstring helper = Helper();
        std::wstring command =
            L"\"" + helper + L"\" \"" + WindowsText::Wide(path) + L"\" " + std::to_wstring(milliseconds);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inherit, 0)) return;
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = write;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                           &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        } else {
            why_ = "hold_file.exe did not start: error " + std::to_string(GetLastError());
        }
        CloseHandle(write);
        // Its word that it has the file; nothing when it could not open it.
        char said[64] = {};
        DWORD got = 0;
        if (process_ && ReadFile(read, said, sizeof said - 1, &got, nullptr))
            held_ = std::string(said, got).rfind("held", 0) == 0;
        if (process_ && !held_) why_ = "hold_file.exe could not hold " + path + ": " + std::string(said, got);
        CloseHandle(read);
    }
    ~HeldBriefly() { Wait(); }
    HeldBriefly(const HeldBriefly&) = delete;
    HeldBriefly& operator=(const HeldBriefly&) = delete;

    bool Held() const { return held_; }
    const std::string& Why() const { return why_; }
    // Until it has let go and ended; its exit code.
    DWORD Wait()
    {
        DWORD code = 1;
        if (!process_) return code;
        WaitForSingleObject(process_, INFINITE);
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return code;
    }

private:
    // Beside this program, else where the build made it (a path of the Linux
    // side, which Wine's drive Z: reaches): the tests may run from a copy.
    static std::wstring Helper()
    {
        wchar_t self[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring beside(self, length);
        beside = beside.substr(0, beside.find_last_of(L'\\') + 1) + L"hold_file.exe";
        if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
        const char* built = std::getenv("QUENDRIX_HOLD_FILE");
        if (!built) return beside;
        std::wstring path = L"Z:" + WindowsText::Wide(built);
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        return path;
    }

    HANDLE process_ = nullptr;
    bool held_ = false;
    std::string why_;
};

TEST(Sharing, AMoveOrEraseThatMeetsABriefHoldIsTriedAgainForAboutASecond)
{
    using Step = FileServices::Step;
    enum class Run { Update, Restore };
    // Which file is held: the one the step names, or the private temporary
    // file just written (which a move puts in place).
    enum class Held { StepsFile, Temporary };
    struct Case {
        const char* what;
        Run run;
        Step step;
        Held held;
        DWORD milliseconds;
        const char* error;
        std::set<std::string> entries;
        bool patched;
    };
    const char* const busy = "I/O error 32: another program is using the file";
    const Case cases[] = {
        {"the new backup, moved into place", Run::Update, Step::MoveNew, Held::Temporary, 200, "",
         {"car1.ais", "car1.OLD"}, true},
        {"the car copied back, moved over the car", Run::Restore, Step::MoveOver, Held::StepsFile, 200, "",
         {"car1.ais"}, false},
        {"the backup erased after the copy back", Run::Restore, Step::Erase, Held::StepsFile, 200, "",
         {"car1.ais"}, false},
        // Past the retries: the failure as it always read, and nothing lost;
        // the temporary file goes once the other program lets go of it.
        {"the backup held too long", Run::Update, Step::MoveNew, Held::Temporary, 1500,
         "No backup could be made (I/O error 32: another program is using the file), so the car was not changed",
         {"car1.ais"}, false},
        {"the backup held too long to erase", Run::Restore, Step::Erase, Held::StepsFile, 1500, busy,
         {"car1.ais", "car1.OLD"}, false},
    };
    for (const Case& c : cases) {
        GameFolderFixture game;
        game.AddCar("car1.ais", Original);
        if (c.run == Run::Restore) {
            ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "") << c.what;
        }

        std::unique_ptr<HeldBriefly> other;
        std::string temporary;
        FileServices::SetTap([&](Step step, const std::string& path, FileServices::Handle) {
            if (step == Step::Opened && path.find(".quendrix-") != std::string::npos) temporary = path;
            if (step == c.step && !other)
                other = std::make_unique<HeldBriefly>(c.held == Held::Temporary ? temporary : path, c.milliseconds);
            return 0;
        });
        const DWORD started = GetTickCount();
        const std::string error = ErrorOf([&] {
            if (c.run == Run::Update) PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed);
            else RestoreCarFile(game.Game(), "car1.ais");
        });
        const DWORD took = GetTickCount() - started;
        FileServices::SetTap(nullptr);
        ASSERT_TRUE(other) << c.what << ": the step was not reached";
        ASSERT_TRUE(other->Held()) << c.what << ": " << other->Why();
        EXPECT_EQ(other->Wait(), 0u) << c.what;

        EXPECT_EQ(error, c.error) << c.what;
        if (*c.error != '\0') {
            // Tried again for about a second before it gave up.
            EXPECT_GE(took, 900u) << c.what;
        }
        EXPECT_EQ(Entries(game.CarFolder()), c.entries) << c.what;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")) != Original, c.patched) << c.what;
        if (c.entries.count("car1.OLD")) {
            EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original) << c.what;
        }
    }
}

}  // namespace
