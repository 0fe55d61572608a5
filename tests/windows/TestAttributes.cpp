// Windows file attributes: read-only refuses every writing open and erase,
// hidden and system entries are cars like any other.

#include <gtest/gtest.h>

#include "CarCatalogue.h"
#include "CarFilePaths.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "WindowsTestSupport.h"

namespace {

using namespace wintest;

// The bytes every test checks against; "Boxster S" is also the name the list must show for this
// car in the hidden-and-system test.
const Bytes Original = CarBytes("Boxster S", 300);

TEST(Attributes, AReadOnlyCarIsBackedUpButNeverWritten)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("First"));
    game.AddCar("car1.ais", Original);
    // Stops the test when the attribute cannot be set, since every later check would then test
    // nothing.
    ASSERT_TRUE(SetAttributes(game.Car("car1.ais"), FILE_ATTRIBUTE_READONLY));

    // A refused open leaves the handle at InvalidHandle, so the caller never holds a handle it
    // must close.
    FileServices::Handle handle = FileServices::InvalidHandle;
    EXPECT_EQ(IoErrorText(FileServices::OpenReadWrite(CarFilePath(game.Game(), "car1.ais"), handle)),
              "File access denied");
    EXPECT_EQ(handle, FileServices::InvalidHandle);

    RecordingList list;
    CarFileTable carFiles;
    int carCount = 0;
    // The scan stops at the first car it cannot open: a.ais was counted and car1.ais was not, so
    // the count stands at 1 when the error comes.
    EXPECT_EQ(ErrorOf([&] { ScanCarFiles(game.DialogFileName(), list, carFiles, carCount); }),
              "File access denied");
    EXPECT_EQ(carCount, 1);

    // The patch fails, yet the backup already holds the original bytes while the car keeps its
    // own.
    EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "File access denied");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Original);
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
    // The backup is made with normal attributes, so that a restore may erase it.
    EXPECT_FALSE(Attributes(game.Car("car1.OLD")) & FILE_ATTRIBUTE_READONLY);

    // Windows does not replace a read-only file, so the car cannot be restored.
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }),
              "The car could not be restored (File access denied), so its backup was kept");
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
    // The failed restore adds and removes nothing in the car folder.
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "car1.ais", "car1.OLD"}));
}

TEST(Attributes, AReadOnlyBackupIsNeitherReplacedNorErased)
{
    GameFolderFixture game;
    game.AddCar("car1.ais", Original);
    // The first patch makes car1.OLD from the untouched car, and only then is the backup made
    // read-only.
    ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::MediumSpeed); }), "");
    ASSERT_TRUE(SetAttributes(game.Car("car1.OLD"), FILE_ATTRIBUTE_READONLY));

    // The backup once made stays what it is.
    ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "");
    // The second patch succeeds and leaves the existing backup alone, so it still holds the first
    // original rather than a copy of the patched car.
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);

    // The car gets its original bytes back, and it is erasing the read-only backup that is
    // refused, so both files hold Original afterwards.
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }), "File access denied");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Original);
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), Original);
    EXPECT_TRUE(Attributes(game.Car("car1.OLD")) & FILE_ATTRIBUTE_READONLY);
    // Erase on the backup's own path is refused too, which shows the attribute, not the restore,
    // is what blocks it.
    EXPECT_EQ(IoErrorText(FileServices::Erase(BackupFilePath(game.Game(), "car1.ais"))), "File access denied");
}

TEST(Attributes, HiddenAndSystemCarsAreListedUpdatedAndRestored)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Plain"));
    game.AddCar("b.ais", CarBytes("Hidden"));
    game.AddCar("c.ais", Original);
    ASSERT_TRUE(SetAttributes(game.Car("b.ais"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(game.Car("c.ais"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(Attributes(game.Car("c.ais")) & FILE_ATTRIBUTE_SYSTEM) << "the file system keeps no attributes";

    RecordingList list;
    CarFileTable carFiles;
    int carCount = 0;
    ASSERT_EQ(ErrorOf([&] { ScanCarFiles(game.DialogFileName(), list, carFiles, carCount); }), "");
    // Hidden and system cars are listed with the plain one, in file name order.
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"Plain", "Hidden", "Boxster S"}));

    ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "c.ais", PatchMode::EngineSabotage); }), "");
    EXPECT_NE(ReadBytes(game.Car("c.ais")), Original);
    ASSERT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "c.ais"); }), "");
    EXPECT_EQ(ReadBytes(game.Car("c.ais")), Original);
    // The restored car is the hidden system file it was.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(Attributes(game.Car("c.ais")) & kept, kept);
    // No backup is left behind.
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "c.ais"}));

    ASSERT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "b.ais", PatchMode::LowSpeed); }), "");
    ASSERT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "b.ais"); }), "");
    // The restore keeps each car's own attributes rather than a fixed set: b.ais was only hidden,
    // so its bits masked by HIDDEN|SYSTEM give HIDDEN alone.
    EXPECT_EQ(Attributes(game.Car("b.ais")) & kept, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

}  // namespace
