// The one letter-case rule of the names the game uses.

#include <gtest/gtest.h>

#include "LetterCase.h"

namespace {

TEST(LetterCase, OnlyTheAsciiLettersFold)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Porsche.exe", "PORSCHE.EXE", true},
        {"car1.ais", "CAR1.AIS", true},
        {"[@`{", "[@`{", true},
        // The bytes beside the letters in the ASCII table are no letters.
        {"@", "`", false}, {"[", "{", false}, {"Z", "z", true},
        // Bytes of the game's code page stay as they are: É is not é.
        {"\xC9", "\xE9", false},
        {"car1.ais", "car1.ais ", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
