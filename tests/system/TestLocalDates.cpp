// The MS-DOS dates of files in a zone with summer time (its own ctest entry
// sets TZ): each date goes through the offset of its own season, in whatever
// order the files come.

#include <gtest/gtest.h>

#include <cstdint>

#include "FileServices.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

constexpr std::uint32_t DosOf(int year, int month, int day, int hour, int minute, int second)
{
    return static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day) << 16 |
           static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(LocalDates, EachDateHasTheOffsetOfItsSeason)
{
    struct Case { std::int64_t utc; std::uint32_t local; };
    // 12:00:01 UTC in January (13:00 CET) and in July (14:00 CEST), in turns,
    // and twice the same, so that no answer is one of the date before.
    const Case winter{1263556801, DosOf(2010, 1, 15, 13, 0, 0)};
    const Case summer{1279195201, DosOf(2010, 7, 15, 14, 0, 0)};
    const Case cases[] = {winter, summer, summer, winter, summer, winter, winter};
    TempFolder dir;
    int n = 0;
    for (const Case& c : cases) {
        const fs::path path = dir.Path() / ("f" + std::to_string(n++));
        WriteBytes(path, Bytes{1});
        SetMTime(path, c.utc);
        FileServices::Handle handle = FileServices::InvalidHandle;
        ASSERT_EQ(FileServices::OpenReadWrite(path.string(), handle), 0);
        std::uint32_t dos = 0;
        EXPECT_EQ(FileServices::GetDosDateTime(handle, dos), 0);
        EXPECT_EQ(dos, c.local) << c.utc;
        // Back to seconds: the even second below, in UTC.
        SetMTime(path, 0);
        EXPECT_EQ(FileServices::SetDosDateTime(handle, c.local), 0);
        EXPECT_EQ(FileServices::Close(handle), 0);
        EXPECT_EQ(MTimeSeconds(path), c.utc - 1) << c.utc;
    }
}

}  // namespace
