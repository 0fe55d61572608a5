// Opening car files and reading their name fields, their I/O errors, the
// existence test and the copy with date.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "CarCatalogue.h"
#include "CarFilePaths.h"
#include "CarFolder.h"
#include "IoError.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// The text a file step failed with, or nothing when it succeeded.
template <typename Step>
std::optional<std::string> FailureOf(Step step)
{
    try {
        // Only EInOutError is turned into text. Any other exception passes through and fails the
        // test.
        step();
    } catch (const EInOutError& e) {
        return std::string(e.what());
    }
    // nullopt on success makes a comparison with an expected text fail when no error was raised.
    return std::nullopt;
}

TEST(IoErrors, EveryCodeHasItsText)
{
    struct Case { int code; const char* text; };
    const Case cases[] = {
        {2, "File not found"}, {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32: another program is using the file"},
        {112, "I/O error 112: the disk is full"}, {223, "I/O error 223: the file would be larger than this system allows"},
        {0, "I/O error 0"}, {4000, "I/O error 4000"},
    };
    for (const Case& c : cases) {
        // Codes with no text of their own, such as 0 and 4000, fall back to "I/O error" plus the
        // number.
        EXPECT_EQ(IoErrorText(c.code), c.text);
        // The exception's what() carries the same text as IoErrorText for the same code.
        EXPECT_STREQ(EInOutError(c.code).what(), c.text);
    }
}

TEST(CarFiles, OpenFailuresCarryTheirCodes)
{
    GameFolderFixture game;
    game.AddCar("car1.ais", CarBytes("Car one"));
    game.AddCar("locked.ais", CarBytes("Locked"));
    MakeReadOnly(game.Car("locked.ais"));
    fs::create_directories(game.Car("folder.ais"));
    TempFolder noGameData;

    struct Case { std::string path; int code; };
    const Case cases[] = {
        {CarFilePath(game.Game(), "locked.ais"), IoCode::AccessDenied},
        {CarFilePath(game.Game(), "folder.ais"), IoCode::AccessDenied},
        {CarFilePath(game.Game(), "missing.ais"), IoCode::FileNotFound},
        {game.Game() + "nothing/GAMEDATA/x.ais", IoCode::PathNotFound},
        {(game.Car("car1.ais") / "below.ais").string(), IoCode::PathNotFound},
        // A game folder without its GAMEDATA folder.
        {CarFilePath(noGameData.Text(), "car1.ais"), IoCode::PathNotFound},
    };
    const std::size_t descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        // The handle starts invalid, so the check below shows that a failed open wrote no handle
        // into it.
        FileServices::Handle handle = FileServices::InvalidHandle;
        EXPECT_EQ(FileServices::OpenReadWrite(c.path, handle), c.code) << c.path;
        EXPECT_EQ(handle, FileServices::InvalidHandle) << c.path;
    }
    // Equal counts show that no failed open left a descriptor behind.
    EXPECT_EQ(OpenDescriptors(), descriptors);

    // The scan's read of a car raises the open's code with its text.
    CarFolderSession folder(game.Game());
    const Case cars[] = {
        {"locked.ais", IoCode::AccessDenied}, {"folder.ais", IoCode::AccessDenied}, {"missing.ais", IoCode::FileNotFound}};
    for (const Case& c : cars) {
        // The open's code surfaces as the text of the EInOutError raised by the read.
        auto failure = FailureOf([&] { ReadNameField(folder, c.path); });
        EXPECT_EQ(failure, IoErrorText(c.code)) << c.path;
    }
}

TEST(CarFiles, ANameFieldIsReadWholeAndACarOpenWhenAnErrorLeavesIsClosed)
{
    GameFolderFixture game;
    // The car is 40 bytes long, and the name field is its first 30.
    Bytes car = CarBytes("Whole", 40);
    game.AddCar("whole.ais", car);
    game.AddCar("short.ais", Bytes(20, 'a'));
    const std::size_t descriptors = OpenDescriptors();
    {
        CarFolderSession folder(game.Game());
        EXPECT_EQ(ReadNameField(folder, "whole.ais"), std::string(car.begin(), car.begin() + 30));
        auto failure = FailureOf([&] { ReadNameField(folder, "short.ais"); });
        // The 20-byte file is shorter than the 30-byte field, so the read fails instead of
        // returning part of a name.
        EXPECT_EQ(failure, "Read beyond end of file");
    }
    // Both files still hold their bytes, although the reads went through a read-write open.
    EXPECT_EQ(ReadBytes(game.Car("whole.ais")), car);
    EXPECT_EQ(ReadBytes(game.Car("short.ais")), Bytes(20, 'a'));
    // The session has left its scope here, so an open car that an error left open would show up as
    // an extra descriptor.
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

#ifndef _WIN32
// Windows gives a process millions of handles; no limit to lower.
TEST(CarFiles, NoDescriptorLeftGivesTooManyOpenFiles)
{
    GameFolderFixture game;
    game.AddCar("car.ais", CarBytes("Car"));
    // In a child, so that the lowered limit stays there.
    EXPECT_EXIT(
        {
            const CarFolderSession folder(game.Game());
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 64;
            setrlimit(RLIMIT_NOFILE, &limit);
            while (dup(0) >= 0) {}
            try {
                // dup has taken every descriptor under the lowered limit of 64, so this open has
                // none left. The error text goes to stderr and exit code 4 reports it.
                ReadNameField(folder, "car.ais");
            } catch (const EInOutError& e) {
                std::fputs(e.what(), stderr);
                std::_Exit(4);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(4), "Too many open files");
}
#endif

TEST(CarFiles, LongPathsAreNotCut)
{
    // The first 259 characters of the long path name an existing file, which
    // must not be the one opened.
    TempFolder dir;
    // Ten-letter folders are appended until the path reaches 200 characters.
    std::string folder = dir.Text();
    while (folder.size() < 200) folder += "abcdefghij/";
    fs::create_directories(folder);
    // Padding with 'f' makes the decoy's full path exactly 259 characters. An open that cut
    // longPath at that length would find the decoy.
    std::string existing = folder + std::string(259 - folder.size(), 'f');
    ASSERT_EQ(existing.size(), 259u);
    WriteBytes(existing, CarBytes("Decoy"));
    const std::string longPath = existing + "-and-more.ais";

    FileServices::Handle handle = FileServices::InvalidHandle;
    // On Windows too the whole path is looked for, past MAX_PATH, since its
    // folder is within the limit.
    EXPECT_EQ(FileServices::OpenReadWrite(longPath, handle), IoCode::FileNotFound);
    EXPECT_EQ(handle, FileServices::InvalidHandle);
    // FileExists and CopyFileWithDate also look for the whole long path and find nothing.
    EXPECT_FALSE(FileExists(longPath));
    EXPECT_FALSE(CopyFileWithDate(longPath, dir.Text() + "copy"));
}

TEST(FileExistence, AFolderIsNoFileAndLetterCaseDoesNotCount)
{
    GameFolderFixture game;
    // The backup is spelled .Old and in mixed case. BackupFilePath must still find it from both
    // car1.ais and CAR1.AIS.
    WriteBytes(game.root.Path() / "GameData" / "SIMULATION" / "aicardata" / "CAR1.Old", Bytes{1});
    fs::create_directories(game.root.Path() / "GameData" / "SIMULATION" / "aicardata" / "dir.OLD");

    EXPECT_TRUE(FileExists(BackupFilePath(game.Game(), "car1.ais")));
    EXPECT_TRUE(FileExists(BackupFilePath(game.Game(), "CAR1.AIS")));
    // dir.OLD is a folder, so it counts as no backup.
    EXPECT_FALSE(FileExists(BackupFilePath(game.Game(), "dir.ais")));
    EXPECT_FALSE(FileExists(BackupFilePath(game.Game(), "car2.ais")));
    EXPECT_FALSE(FileExists(game.Game() + "nowhere/car1.OLD"));
    EXPECT_TRUE(FileServices::FolderExists(CarFolder(game.Game())));
    EXPECT_FALSE(FileServices::FolderExists(CarFolder(game.Game() + "nowhere/")));
    // A path to a file is not a folder.
    EXPECT_FALSE(FileServices::FolderExists(CarFilePath(game.Game(), "CAR1.Old")));
}

TEST(CopyWithDate, CopiesEveryBlockAndTheEvenSecondDate)
{
    TempFolder dir;
    // The sizes sit around a 16384-byte block: empty, one byte, one below, exact, one above, and
    // three blocks plus 7.
    const std::size_t sizes[] = {0, 1, 16383, 16384, 16385, 3 * 16384 + 7};
    // An odd second is chosen so that rounding is visible: 1262350801 becomes 1262350800 on the
    // copy, which is stamp - 1 below.
    const std::int64_t stamp = 1262350801;  // an odd second in 2010
    for (std::size_t size : sizes) {
        Bytes content(size);
        // The bytes depend on both index and size, so a block copied to the wrong place would not
        // match.
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<unsigned char>(i * 7 + size);
        const fs::path source = dir.Path() / ("src" + std::to_string(size));
        const fs::path copy = dir.Path() / ("dst" + std::to_string(size));
        WriteBytes(source, content);
        // The 0.9 s fraction must not round the copy's second up.
        SetMTime(source, stamp, 900000000);
        ASSERT_TRUE(CopyFileWithDate(source.string(), copy.string())) << size;
        EXPECT_EQ(ReadBytes(copy), content) << size;
        EXPECT_EQ(MTimeSeconds(copy), stamp - 1) << size;
        EXPECT_EQ(MTimeSeconds(source), stamp) << "the source keeps its date";
    }
}

TEST(CopyWithDate, ReplacesAnExistingDestination)
{
    TempFolder dir;
    WriteBytes(dir.Path() / "src", Bytes{1, 2, 3});
    // The 100-byte destination is longer than the 3-byte source, so any leftover tail would show
    // in the comparison below.
    WriteBytes(dir.Path() / "dst", Bytes(100, 9));
    ASSERT_TRUE(CopyFileWithDate(dir.Text() + "src", dir.Text() + "dst"));
    EXPECT_EQ(ReadBytes(dir.Path() / "dst"), (Bytes{1, 2, 3}));
}

TEST(CopyWithDate, FailuresGiveFalseAndTouchNothing)
{
    TempFolder dir;
    const Bytes old(40, 9);
    WriteBytes(dir.Path() / "src", Bytes{1, 2, 3});
    WriteBytes(dir.Path() / "dst", old);
    WriteBytes(dir.Path() / "locked", old);
    MakeReadOnly(dir.Path() / "locked");
    fs::create_directories(dir.Path() / "folder");
    // Descriptors are counted before the failed copies, so the check at the end catches a source
    // or destination left open.
    const std::size_t descriptors = OpenDescriptors();

    struct Case { std::string source, destination; fs::path untouched; };
    const Case cases[] = {
        {dir.Text() + "missing", dir.Text() + "dst", dir.Path() / "dst"},
        {dir.Text() + "folder", dir.Text() + "dst", dir.Path() / "dst"},
        {dir.Text() + "src", dir.Text() + "locked", dir.Path() / "locked"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CopyFileWithDate(c.source, c.destination)) << c.source << " -> " << c.destination;
        // A failed copy leaves the existing destination byte for byte as it was.
        EXPECT_EQ(ReadBytes(c.untouched), old);
    }
    EXPECT_FALSE(CopyFileWithDate(dir.Text() + "src", dir.Text() + "nowhere/dst"));
    EXPECT_FALSE(CopyFileWithDate(dir.Text() + "src", dir.Text() + "folder"));
    // The copy does not create a missing parent folder.
    EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(CopyWithDate, ADateTheFormatCannotHoldIsNotSet)
{
    TempFolder dir;
    WriteBytes(dir.Path() / "src", Bytes{1});
    // A date in 1971 cannot be set, so the copy keeps the time it was written.
    SetMTime(dir.Path() / "src", 86400 * 365);  // 1971
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(CopyFileWithDate(dir.Text() + "src", dir.Text() + "dst"));
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    EXPECT_GE(MTimeSeconds(dir.Path() / "dst"), now - 1);
}

#ifndef _WIN32
// A small tmpfs that a test fills up; skipped where none may be mounted.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a mounted small disk, the test is skipped with the reason the disk gives.
        if (!disk_.Mounted()) GTEST_SKIP() << disk_.Why();
    }
    const fs::path& Disk() const { return mountPoint_; }

    // Members are built in declaration order: dir_ first, then mountPoint_ inside it, then disk_
    // on that mount point.
    TempFolder dir_;
    fs::path mountPoint_ = dir_.Path() / "small";
    SmallDisk disk_{mountPoint_};
};

TEST_F(FullDisk, ACopyThatFallsShortGivesFalseAndKeepsWhatReachedIt)
{
    // 200 KiB is more than the small disk can take, so the copy stops partway.
    const Bytes content = CarBytes("Too big", 200 * 1024);
    WriteBytes(dir_.Path() / "big", content);
    SetMTime(dir_.Path() / "big", 1262350800);
    const fs::path copy = Disk() / "copy";
    EXPECT_FALSE(CopyFileWithDate((dir_.Path() / "big").string(), copy.string()));
    ASSERT_TRUE(fs::exists(copy));
    const Bytes reached = ReadBytes(copy);
    // What reached the disk stays there, and it is a leading part of the source.
    EXPECT_GT(reached.size(), 0u);
    EXPECT_LT(reached.size(), content.size());
    EXPECT_TRUE(std::equal(reached.begin(), reached.end(), content.begin()));
    // The date is set even on a short copy. 1262350800 is already even, so it arrives unchanged.
    EXPECT_EQ(MTimeSeconds(copy), 1262350800);
}
#endif

}  // namespace
