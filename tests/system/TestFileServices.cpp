// The file services on real files: reads that go on where the last one
// ended, what an erase deletes and what it refuses, and a write to a full disk.

#include <gtest/gtest.h>

#include "FileServices.h"
#include "IoError.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

TEST(CarFiles, ReadsGoOnWhereTheLastEnded)
{
    TempFolder dir;
    const fs::path path = dir.Path() / "f.bin";
    WriteBytes(path, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The descriptor count is taken before the open, so the check after Close shows that the
    // handle gave its descriptor back.
    const std::size_t descriptors = OpenDescriptors();

    FileServices::Handle handle = FileServices::InvalidHandle;
    // The handle starts as InvalidHandle and is used only after OpenReadWrite has returned 0.
    ASSERT_EQ(FileServices::OpenReadWrite(path.string(), handle), 0);
    unsigned char four[4];
    std::size_t got = 0;
    // Each Read asks for four bytes and sets got to the number that came, and the test expects
    // each call to start where the last one ended.
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{0, 1, 2, 3}));
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{4, 5, 6, 7}));
    // Only two bytes are left, then none.
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{8, 9}));
    // At the end of the file a read still returns 0 and sets got to zero, rather than returning an
    // error code.
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(FileServices::Close(handle), 0);
    // Opening for reading and writing and then only reading must leave the bytes unchanged.
    EXPECT_EQ(ReadBytes(path), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(CarFiles, EraseDeletesAFileAndRefusesTheRest)
{
    TempFolder dir;
    WriteBytes(dir.Path() / "plain", Bytes{1});
    WriteBytes(dir.Path() / "locked", Bytes{1});
    MakeReadOnly(dir.Path() / "locked");
    fs::create_directories(dir.Path() / "folder");

    // dir.Text() is joined to the name by plain concatenation, so it must already end in a
    // separator for this to name dir.Path() / "plain".
    EXPECT_EQ(FileServices::Erase(dir.Text() + "plain"), 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "plain"));

    // The first case erases the file that was just erased, so the result is FileNotFound. A
    // read-only file and a folder both give AccessDenied, and a name under a missing folder gives
    // PathNotFound.
    struct Case { const char* name; int code; };
    const Case cases[] = {{"plain", IoCode::FileNotFound},
                          {"locked", IoCode::AccessDenied},
                          {"folder", IoCode::AccessDenied},
                          {"none/x", IoCode::PathNotFound}};
    for (const Case& c : cases) EXPECT_EQ(FileServices::Erase(dir.Text() + c.name), c.code) << c.name;
    // The refused erases must leave the read-only file and the folder in place.
    EXPECT_TRUE(fs::exists(dir.Path() / "locked"));
    EXPECT_TRUE(fs::exists(dir.Path() / "folder"));
}

#ifndef _WIN32
TEST(FullDisk, ARefusedWriteIsTheSystemsDiskFull)
{
    TempFolder dir;
    const fs::path mountPoint = dir.Path() / "small";
    SmallDisk disk(mountPoint);
    // If the small disk cannot be mounted on this machine, the test is skipped with the reason
    // SmallDisk gives.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    WriteBytes(mountPoint / "car.ais", CarBytes("Car"));
    // The file is written before Fill, so it can still be opened, and only the later write finds
    // no room.
    disk.Fill();
    FileServices::Handle file;
    ASSERT_EQ(FileServices::OpenReadWrite((mountPoint / "car.ais").string(), file), 0);
    ASSERT_EQ(FileServices::Seek(file, 8192), 0);
    const unsigned char one = 1;
    std::size_t written = 0;
    const int code = FileServices::Write(file, &one, 1, written);
    FileServices::Close(file);
    // The code checked is the one Write returned, and written must show that no byte went out.
    EXPECT_EQ(code, IoCode::SystemDiskFull);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(IoErrorText(code), "I/O error 112: the disk is full");
}
#endif

}  // namespace
