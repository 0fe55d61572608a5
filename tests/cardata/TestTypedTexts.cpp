// The texts a user types and reads: the game folder a typed path means, and
// a failure's message as the error box shows it.

#include <gtest/gtest.h>

#include "CarDataFiles.h"
#include "IoError.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

TEST(TypedGameFolder, AFolderIsTheGameFolderAndAnythingElseIsCutToItsFolder)
{
    TempFolder root;
    const std::string dir = root.Path().string();
    WriteBytes(root.Path() / "Porsche.exe", {});
    fs::create_directories(root.Path() / "sub");
    struct Case { std::string typed; std::string game; };
    const Case cases[] = {
        {dir, dir + "/"},
        {dir + "/", dir + "/"},
        {dir + "/sub", dir + "/sub/"},
        {dir + "/Porsche.exe", dir + "/"},
        {dir + "/missing/Porsche.exe", dir + "/missing/"},
        {"Porsche.exe", "./"},
        {"/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameFolderOfPath(c.typed), c.game) << c.typed;
}

TEST(ErrorBoxText, AFullStopFollowsALastCharacterThatSortsAfterIt)
{
    struct Case { const char* message; const char* shown; };
    const Case cases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"Ready:", "Ready:."},
        {"Why?", "Why?."},
        {"a/", "a/."},
        {"Caf\xE9", "Caf\xE9."},  // bytes compare unsigned
        {"Done.", "Done."},
        {"(kept)", "(kept)"},
        {"Stop!", "Stop!"},
        {"a-", "a-"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownErrorText(c.message), c.shown) << c.message;
}

}  // namespace
