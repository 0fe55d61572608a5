// The walk of the game search on real folders: which folders count as games,
// how deep it goes, and that its time bound holds.

#include <gtest/gtest.h>

#include <cstdlib>

#include "GameSearch.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// Writes an empty file; the tests call it on nested paths without creating their folders first.
void Touch(const fs::path& file) { WriteBytes(file, {}); }

// Gives a path in the same string form that the search returns in games, so the two can be
// compared as strings.
std::string Text(const fs::path& path) { return path.string(); }

TEST(GameSearch, FindsTheFoldersHoldingPorscheExeUnderEachProgramFilesFolder)
{
    TempFolder c, d;
    Touch(c.Path() / "Program Files" / "EA GAMES" / "Porsche" / "Porsche.exe");
    // Both the folder name and the file name are upper case here, yet this game is expected: the
    // names match whatever their letter case.
    Touch(c.Path() / "PROGRAM FILES (X86)" / "NFS" / "PORSCHE.EXE");
    Touch(c.Path() / "Program Files" / "a" / "b" / "c" / "d" / "porsche.exe");      // four down: found
    Touch(c.Path() / "Program Files" / "a" / "b" / "c" / "d" / "e" / "Porsche.exe");  // five: too deep
    Touch(c.Path() / "Games" / "Porsche" / "Porsche.exe");                              // not Program Files
    Touch(c.Path() / "Porsche.exe");
    // This Porsche.exe is a folder, not a file, so Fake is not expected.
    fs::create_directories(c.Path() / "Program Files" / "Fake" / "Porsche.exe");       // a folder
    Touch(c.Path() / "Program Files" / "Other" / "Porsche.exe.lnk");
    // Porsche.exe directly in Program Files: that folder itself is the game.
    Touch(d.Path() / "Program Files" / "Porsche.exe");
#ifndef _WIN32
    // Only a regular file (or a link to one) is a game's Porsche.exe.
    const fs::path odd = c.Path() / "Program Files" / "Odd";
    fs::create_directories(odd / "Pipe");
    mkfifo((odd / "Pipe" / "Porsche.exe").c_str(), 0644);
    fs::create_directories(odd / "Dangling");
    // The relative target resolves inside Dangling, where nothing by that name exists, so the link
    // leads nowhere.
    fs::create_symlink("nowhere.exe", odd / "Dangling" / "Porsche.exe");
    fs::create_directories(odd / "Device");
    fs::create_symlink("/dev/zero", odd / "Device" / "Porsche.exe");
    Touch(odd / "Real.exe");
    fs::create_directories(odd / "Linked");
    fs::create_symlink(odd / "Real.exe", odd / "Linked" / "Porsche.exe");
#endif

    // Bound of 4: with Program Files at depth 0, a, b, c and d are depths 1 to 4, so d is the
    // deepest folder that is searched.
    const GameSearchResult found = FindGamesUnder({c.Text(), Text(d.Path())}, 4, std::chrono::seconds(10));
    EXPECT_FALSE(found.timedOut);
    // Root by root, Program Files folders by name, the shallow games first.
    const std::vector<std::string> expected{
        Text(c.Path() / "PROGRAM FILES (X86)" / "NFS"),
        Text(c.Path() / "Program Files" / "EA GAMES" / "Porsche"),
#ifndef _WIN32
        Text(c.Path() / "Program Files" / "Odd" / "Linked"),
#endif
        Text(c.Path() / "Program Files" / "a" / "b" / "c" / "d"),
        Text(d.Path() / "Program Files"),
    };
    // PROGRAM FILES (X86) comes first because 'R' sorts before 'r'. Inside Program Files, EA
    // GAMES/Porsche and Odd/Linked (depth 2, ordered by name) come before a/b/c/d (depth 4).
    EXPECT_EQ(found.games, expected);
}

TEST(GameSearch, TheDepthBoundHoldsOnADeepTree)
{
    TempFolder c;
    fs::path folder = c.Path() / "Program Files";
    // Short names: Windows' paths end at 260 characters.
    for (int down = 1; down <= 12; ++down) {
        folder /= "d" + std::to_string(down);
        Touch(folder / "Porsche.exe");
    }
    // Each level d1 to d12 holds a Porsche.exe, so a bound of n should yield exactly d1 to dn. A
    // bound of 0 yields nothing because Program Files itself holds no Porsche.exe.
    for (int depth : {0, 1, 4, 7}) {
        SCOPED_TRACE(depth);
        const GameSearchResult found = FindGamesUnder({c.Text()}, depth, std::chrono::seconds(10));
        std::vector<std::string> expected;
        fs::path level = c.Path() / "Program Files";
        for (int down = 1; down <= depth; ++down) expected.push_back(Text(level /= "d" + std::to_string(down)));
        EXPECT_EQ(found.games, expected);
        EXPECT_FALSE(found.timedOut);
    }
}

TEST(GameSearch, TheTimeBoundEndsTheWalkAndSaysSo)
{
    TempFolder c;
    Touch(c.Path() / "Program Files" / "Porsche" / "Porsche.exe");
    // A zero time bound ends the walk before the single game is reached, and it is reported as
    // timed out.
    const GameSearchResult none = FindGamesUnder({c.Text()}, 4, std::chrono::milliseconds(0));
    EXPECT_TRUE(none.timedOut);
    EXPECT_TRUE(none.games.empty());
    // Roots that are no folders, or missing, are passed by.
    const GameSearchResult passed =
        FindGamesUnder({Text(c.Path() / "missing"), Text(c.Path() / "Program Files" / "Porsche" / "Porsche.exe"),
                        c.Text()},
                       4, std::chrono::seconds(10));
    EXPECT_FALSE(passed.timedOut);
    EXPECT_EQ(passed.games, std::vector<std::string>{Text(c.Path() / "Program Files" / "Porsche")});
}

#ifdef _WIN32
// Under Wine, the test drive that scripts/windows.sh provides is one of the
// fixed drives the search looks at.
TEST(GameSearch, FindsAGameInTheProgramFilesOfAFixedDrive)
{
    const char* drive = std::getenv("QUENDRIX_TEST_DRIVE");
    // GTEST_SKIP returns from the test, so nothing is written when the drive is unset or empty.
    if (!drive || !*drive) GTEST_SKIP() << "QUENDRIX_TEST_DRIVE names no spare drive";
    const fs::path root = std::string(drive) + "\\";
    const fs::path game = root / "Program Files" / "EA GAMES" / "Porsche Search Test";
    Touch(game / "Porsche.exe");
    const GameSearchResult found = FindGames();
    std::error_code ignored;
    // The planted game is removed before the check, so it goes whatever the search found.
    fs::remove_all(game, ignored);
    bool listed = false;
    // The expected path is spelled with backslashes, matching the root built from the drive and
    // "\\".
    for (const std::string& g : found.games) listed = listed || g == std::string(drive) + "\\Program Files\\EA GAMES\\Porsche Search Test";
    EXPECT_TRUE(listed) << "games found: " << found.games.size();
}
#else
TEST(GameSearch, LinkedFoldersBelowProgramFilesAreNotFollowed)
{
    TempFolder c, elsewhere;
    Touch(elsewhere.Path() / "Porsche" / "Porsche.exe");
    fs::create_directories(c.Path() / "Program Files");
    // Linked leads to a folder that holds a game, and Loop leads back to Program Files; only Real
    // is expected, so neither link is walked.
    fs::create_directory_symlink(elsewhere.Path() / "Porsche", c.Path() / "Program Files" / "Linked");
    fs::create_directory_symlink(c.Path() / "Program Files", c.Path() / "Program Files" / "Loop");
    Touch(c.Path() / "Program Files" / "Real" / "Porsche.exe");
    const GameSearchResult found = FindGamesUnder({c.Text()}, 4, std::chrono::seconds(10));
    EXPECT_EQ(found.games, std::vector<std::string>{Text(c.Path() / "Program Files" / "Real")});
}
#endif

}  // namespace
