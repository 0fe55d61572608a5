// The file services on real files: reads that go on where the last one
// ended, and what an erase deletes and what it refuses.

#include <gtest/gtest.h>

#include "FileServices.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

TEST(CarFiles, ReadsGoOnWhereTheLastEnded)
{
    TempFolder dir;
    const fs::path path = dir.Path() / "f.bin";
    WriteBytes(path, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::size_t descriptors = OpenDescriptors();

    FileServices::Handle handle = FileServices::InvalidHandle;
    ASSERT_EQ(FileServices::OpenReadWrite(path.string(), handle), 0);
    unsigned char four[4];
    std::size_t got = 0;
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{0, 1, 2, 3}));
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{4, 5, 6, 7}));
    // Only two bytes are left, then none.
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(Bytes(four, four + got), (Bytes{8, 9}));
    ASSERT_EQ(FileServices::Read(handle, four, 4, got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(FileServices::Close(handle), 0);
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

    EXPECT_EQ(FileServices::Erase(dir.Text() + "plain"), 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "plain"));

    struct Case { const char* name; int code; };
    const Case cases[] = {{"plain", 2}, {"locked", 5}, {"folder", 5}, {"none/x", 3}};
    for (const Case& c : cases) EXPECT_EQ(FileServices::Erase(dir.Text() + c.name), c.code) << c.name;
    EXPECT_TRUE(fs::exists(dir.Path() / "locked"));
    EXPECT_TRUE(fs::exists(dir.Path() / "folder"));
}

}  // namespace
