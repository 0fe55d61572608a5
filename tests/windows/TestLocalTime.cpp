// The last-write time goes through local time and the MS-DOS format: its
// years 1980 to 2107 are local years. Run in a ctest entry of its own, with
// Wine in the Japanese time zone (nine hours ahead of UTC, no summer time).

#include <gtest/gtest.h>

#include <chrono>

#include "WindowsTestSupport.h"

namespace {

using namespace wintest;

struct DosFields { int year, month, day, hour, minute, second; };

DosFields Unpacked(std::uint32_t dos)
{
    const std::uint32_t date = dos >> 16, time = dos & 0xFFFF;
    return {static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31),
            static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2)};
}

TEST(TokyoTime, TheDosDateIsTheLocalDateInEvenSeconds)
{
    TIME_ZONE_INFORMATION zone;
    ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    ASSERT_EQ(zone.Bias, -540) << "Wine is not in the time zone JST-9";

    struct Case { std::int64_t utc; bool packs; DosFields local; std::int64_t copied; };
    const Case cases[] = {
        {1262304001, true, {2010, 1, 1, 9, 0, 0}, 1262304000},        // 2010-01-01 00:00:01 UTC
        {315500400, true, {1980, 1, 1, 0, 0, 0}, 315500400},          // 1979-12-31 15:00:00 UTC
        {315500399, false, {}, 0},                                    // 1979 in Tokyo too
        {4354786799, true, {2107, 12, 31, 23, 59, 58}, 4354786798},  // 2107-12-31 14:59:59 UTC
        {4354786800, false, {}, 0},                                   // 2108 in Tokyo
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const fs::path source = dir.Path() / ("src" + std::to_string(c.utc));
        const fs::path copy = dir.Path() / ("dst" + std::to_string(c.utc));
        WriteBytes(source, CarBytes("Car"));
        SetMTime(source, c.utc);
        ASSERT_EQ(MTimeSeconds(source), c.utc);

        FileServices::Handle handle;
        ASSERT_EQ(FileServices::OpenRead(source.string(), handle), 0);
        std::uint32_t dos = 0;
        const int code = FileServices::GetDosDateTime(handle, dos);
        FileServices::Close(handle);
        EXPECT_EQ(code == 0, c.packs) << c.utc;
        if (c.packs) {
            const DosFields f = Unpacked(dos);
            EXPECT_EQ((std::vector<int>{f.year, f.month, f.day, f.hour, f.minute, f.second}),
                      (std::vector<int>{c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute,
                                        c.local.second}))
                << c.utc;
        }

        const auto before = std::chrono::system_clock::now();
        ASSERT_TRUE(CopyFileWithDate(source.string(), copy.string()));
        if (c.packs) {
            EXPECT_EQ(MTimeSeconds(copy), c.copied) << c.utc;
        } else {
            // The copy keeps the time of its writing.
            const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
            EXPECT_GE(MTimeSeconds(copy), now - 1) << c.utc;
        }
    }
}

}  // namespace
