// Another program holding a car file or its backup open: the scan, the update
// and the restore meet Windows' sharing rules, code 32 among them.

#include <gtest/gtest.h>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "WindowsTestSupport.h"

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
        ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.count));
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
        // Windows answers 5 or 32 here, as the file system sees it.
        EXPECT_EQ(error.rfind("The car could not be restored (", 0), 0u) << error;
        EXPECT_NE(error.find("), so its backup was kept"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), patched);
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais", "car1.OLD"}));
    }
}

}  // namespace
