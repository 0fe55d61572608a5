// The texts a user types and reads: the game folder a typed path means, a
// Windows command line's arguments, and a failure's message as the error box
// shows it.

#include <gtest/gtest.h>

#include "CarFilePaths.h"
#include "IoError.h"
#include "ProgramArguments.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

TEST(TypedGameFolder, AFolderIsTheGameFolderAndAnythingElseIsCutToItsFolder)
{
    TempFolder root;
    const std::string dir = root.Path().string();
    const std::string sep(1, FileServices::Separator);
    WriteBytes(root.Path() / "Porsche.exe", {});
    fs::create_directories(root.Path() / "sub");
    struct Case { std::string typed; std::string game; };
    const Case cases[] = {
        {dir, dir + sep},
        {dir + sep, dir + sep},
        {dir + sep + "sub", dir + sep + "sub" + sep},
        {dir + sep + "Porsche.exe", dir + sep},
        {dir + sep + "missing" + sep + "Porsche.exe", dir + sep + "missing" + sep},
        {"Porsche.exe", "." + sep},
#ifdef _WIN32
        {"C:\\", "C:\\"},
#else
        {"/", "/"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(GameFolderOfPath(c.typed), c.game) << c.typed;
}

// The run-time's rules, but a folder typed in quotes with its closing
// backslash, as cmd hands it over, stays that folder and ends its argument.
TEST(WindowsCommandLine, SplitsAsTheRunTimeButForABackslashBeforeAQuote)
{
    using Words = std::vector<std::string>;
    struct Case { std::string line; Words words; };
    const Case cases[] = {
        {"quendrix-cli.exe", {}},
        {"\"C:\\Program Files\\Q\\quendrix-cli.exe\" list  \t C:\\Games\\Porsche ", {"list", "C:\\Games\\Porsche"}},
        // The run-time would give one argument, C:\Games\Porsche" list.
        {"q.exe list \"C:\\Games\\Porsche\\\" carrera", {"list", "C:\\Games\\Porsche\\", "carrera"}},
        {"q.exe list \"C:\\Games\\Porsche\\\"", {"list", "C:\\Games\\Porsche\\"}},
        {"q.exe \"C:\\Program Files (x86)\\EA GAMES\\Porsche\\\"", {"C:\\Program Files (x86)\\EA GAMES\\Porsche\\"}},
        // Even runs are halved, as a program that quotes by the rules writes them.
        {"q.exe \"C:\\Games\\Porsche\\\\\" 2", {"C:\\Games\\Porsche\\", "2"}},
        {"q.exe \\\\server\\share\\Porsche", {"\\\\server\\share\\Porsche"}},
        {"q.exe C:\\a\\\\b \"x y\"z \"\"", {"C:\\a\\\\b", "x yz", ""}},
        {"q.exe \"a\"\"b\" c", {"a\"b", "c"}},
        {"q.exe /? ", {"/?"}},
        {"q.exe \"unclosed folder", {"unclosed folder"}},
        {"q.exe caf\xC3\xA9.ais", {"caf\xC3\xA9.ais"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.words) << c.line;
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
