// The walk of the game search on real folders: which folders count as games,
// how deep it goes, that its bounds hold; and the launchers' files it reads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <utility>

#include "GameSearch.h"
#include "LauncherFiles.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// An empty file is enough, because the search goes by names and file types, not contents.
void Touch(const fs::path& file) { WriteBytes(file, {}); }

// The test compares the strings the search returns, so expected paths are turned into text the
// same way.
std::string Text(const fs::path& path) { return path.string(); }

// The search under drive roots alone, within the given bounds.
GameSearchResult FindGamesUnder(const std::vector<std::string>& driveRoots, int depth,
                                std::chrono::milliseconds time, std::size_t folders = GameSearchFolders)
{
    // The budget caps both the folders looked at and the time, and FindGamesIn spends from it as
    // it walks.
    GameSearchBudget budget(folders, time);
    GameSearchPlaces places;
    // Only driveRoots is set, so the walk covers these roots and nothing else.
    places.driveRoots = driveRoots;
    return FindGamesIn(places, depth, budget);
}

TEST(GameSearch, FindsTheFoldersHoldingPorscheExeUnderEachProgramFilesFolder)
{
    TempFolder c, d;
    Touch(c.Path() / "Program Files" / "EA GAMES" / "Porsche" / "Porsche.exe");
    // Folder and file names match whatever their letter case.
    Touch(c.Path() / "PROGRAM FILES (X86)" / "NFS" / "PORSCHE.EXE");
    Touch(c.Path() / "Program Files" / "a" / "b" / "c" / "d" / "porsche.exe");      // four down: found
    Touch(c.Path() / "Program Files" / "a" / "b" / "c" / "d" / "e" / "Porsche.exe");  // five: too deep
    Touch(c.Path() / "Games" / "EA" / "Porsche" / "Porsche.exe");                      // Games: as deep
    Touch(c.Path() / "GOG Games" / "NFS Porsche" / "Porsche.exe");
    Touch(c.Path() / "NFS5" / "Porsche.exe");                                             // any folder
    Touch(c.Path() / "Old" / "Porsche" / "Porsche.exe");                                  // and one below
    Touch(c.Path() / "Old" / "Disc" / "Porsche" / "Porsche.exe");                         // not two
    Touch(c.Path() / "windows" / "Porsche.exe");                                          // not the system's
    // A game file directly in a root does not make the root a game.
    Touch(c.Path() / "Porsche.exe");
    // A folder that carries the game file's name does not count, and neither does a longer name
    // such as a .lnk file.
    fs::create_directories(c.Path() / "Program Files" / "Fake" / "Porsche.exe");       // a folder
    Touch(c.Path() / "Program Files" / "Other" / "Porsche.exe.lnk");
    // On the second root the file sits in Program Files itself, and that folder is the game.
    Touch(d.Path() / "Program Files" / "Porsche.exe");
#ifndef _WIN32
    // Only a regular file (or a link to one) is a game's Porsche.exe.
    const fs::path odd = c.Path() / "Program Files" / "Odd";
    // A named pipe, a dangling link and a link to a device are all left out. Only the link to a
    // regular file, in Linked, is found.
    fs::create_directories(odd / "Pipe");
    mkfifo((odd / "Pipe" / "Porsche.exe").c_str(), 0644);
    fs::create_directories(odd / "Dangling");
    fs::create_symlink("nowhere.exe", odd / "Dangling" / "Porsche.exe");
    fs::create_directories(odd / "Device");
    fs::create_symlink("/dev/zero", odd / "Device" / "Porsche.exe");
    Touch(odd / "Real.exe");
    fs::create_directories(odd / "Linked");
    fs::create_symlink(odd / "Real.exe", odd / "Linked" / "Porsche.exe");
#endif

    // Depth 4 takes a/b/c/d and leaves out the folder below it. Ten seconds is far more than the
    // walk needs, so timedOut must stay false.
    const GameSearchResult found = FindGamesUnder({c.Text(), Text(d.Path())}, 4, std::chrono::seconds(10));
    EXPECT_FALSE(found.timedOut);
    // Root by root, the shallow games first; at one depth the Program Files
    // folders first, then the others by name.
    const std::vector<std::string> expected{
        Text(c.Path() / "NFS5"),
        Text(c.Path() / "PROGRAM FILES (X86)" / "NFS"),
        Text(c.Path() / "GOG Games" / "NFS Porsche"),
        Text(c.Path() / "Old" / "Porsche"),
        Text(c.Path() / "Program Files" / "EA GAMES" / "Porsche"),
#ifndef _WIN32
        Text(c.Path() / "Program Files" / "Odd" / "Linked"),
#endif
        Text(c.Path() / "Games" / "EA" / "Porsche"),
        Text(c.Path() / "Program Files" / "a" / "b" / "c" / "d"),
        Text(d.Path() / "Program Files"),
    };
    // The whole vector is compared, so both the folders found and their order must match.
    EXPECT_EQ(found.games, expected);
}

TEST(GameSearch, TheDepthBoundHoldsOnADeepTree)
{
    TempFolder c;
    fs::path folder = c.Path() / "Program Files";
    // Short names: Windows' paths end at 260 characters.
    for (int down = 1; down <= 12; ++down) {
        folder /= "d" + std::to_string(down);
        // Each of the twelve nested folders holds the game file, so depth n should find exactly
        // the first n of them.
        Touch(folder / "Porsche.exe");
    }
    for (int depth : {0, 1, 4, 7}) {
        SCOPED_TRACE(depth);
        const GameSearchResult found = FindGamesUnder({c.Text()}, depth, std::chrono::seconds(10));
        std::vector<std::string> expected;
        fs::path level = c.Path() / "Program Files";
        // level gains one folder per step, so depth 4 expects d1, d1/d2, d1/d2/d3 and d1/d2/d3/d4.
        // Depth 0 expects none, because Program Files itself holds no game file.
        for (int down = 1; down <= depth; ++down) expected.push_back(Text(level /= "d" + std::to_string(down)));
        EXPECT_EQ(found.games, expected);
        EXPECT_FALSE(found.timedOut);
    }
}

TEST(GameSearch, TheTimeBoundEndsTheWalkAndSaysSo)
{
    TempFolder c;
    Touch(c.Path() / "Program Files" / "Porsche" / "Porsche.exe");
    // With a zero time bound the budget runs out before the first folder, so timedOut is set and
    // nothing is found even though a game is there.
    const GameSearchResult none = FindGamesUnder({c.Text()}, 4, std::chrono::milliseconds(0));
    EXPECT_TRUE(none.timedOut);
    EXPECT_TRUE(none.games.empty());
    // Roots that are no folders, or missing, are passed by.
    const GameSearchResult passed =
        FindGamesUnder({Text(c.Path() / "missing"), Text(c.Path() / "Program Files" / "Porsche" / "Porsche.exe"),
                        c.Text()},
                       4, std::chrono::seconds(10));
    // A missing root and a root that is a file are passed over without ending the walk, and the
    // real root after them still gives its game.
    EXPECT_FALSE(passed.timedOut);
    EXPECT_EQ(passed.games, std::vector<std::string>{Text(c.Path() / "Program Files" / "Porsche")});
}

TEST(GameSearch, TheFolderBudgetEndsTheSearchWithTheShallowGamesFoundAndSaysSo)
{
    TempFolder c;
    // Looked at: the root, Program Files, Games, then their folders.
    Touch(c.Path() / "Program Files" / "Shallow" / "Porsche.exe");
    Touch(c.Path() / "Games" / "Shallow" / "Porsche.exe");
    // Twenty folders, each holding one empty folder, make the children of Program Files outnumber
    // the budget that is left after the shallow levels.
    for (int i = 0; i < 20; ++i) fs::create_directories(c.Path() / "Program Files" / ("f" + std::to_string(i)) / "x");
    // This game lies two below Program Files, at a level the cut budget never reaches.
    Touch(c.Path() / "Program Files" / "Deep" / "Game" / "Porsche.exe");

    // A budget of 1000 covers the whole tree, so all three games are found and budgetSpent stays
    // false.
    const GameSearchResult all = FindGamesUnder({c.Text()}, 4, std::chrono::seconds(10), 1000);
    EXPECT_FALSE(all.budgetSpent);
    EXPECT_EQ(all.games.size(), 3u);
    // The root, Program Files and Games, and their 22 and 1 folders: the
    // shallow games are found, the deeper one is not.
    const GameSearchResult cut = FindGamesUnder({c.Text()}, 4, std::chrono::seconds(10), 26);
    // 26 is the root, Program Files and Games (3), plus Shallow, f0 to f19 and Deep under Program
    // Files (22), plus Shallow under Games (1). The walk stops at exactly that count, before any
    // deeper folder.
    EXPECT_TRUE(cut.budgetSpent);
    // Running out of folders is reported apart from running out of time.
    EXPECT_FALSE(cut.timedOut);
    EXPECT_EQ(cut.foldersLooked, 26u);
    EXPECT_EQ(cut.games, (std::vector<std::string>{Text(c.Path() / "Program Files" / "Shallow"),
                                                   Text(c.Path() / "Games" / "Shallow")}));
    // With exactly what it needs it is done and says nothing.
    const GameSearchResult exact = FindGamesUnder({c.Text()}, 4, std::chrono::seconds(10), all.foldersLooked);
    // all.foldersLooked is the exact count the full walk used. Given that much, budgetSpent stays
    // false, so using up the whole budget alone does not mark the search as cut short.
    EXPECT_FALSE(exact.budgetSpent);
    EXPECT_EQ(exact.games, all.games);
}

TEST(GameSearch, ACancelEndsTheSearchAtOnce)
{
    TempFolder c;
    Touch(c.Path() / "Program Files" / "Porsche" / "Porsche.exe");
    // The cancel flag is already set when the search starts.
    const std::atomic<bool> cancel{true};
    GameSearchBudget budget(GameSearchFolders, std::chrono::seconds(10), &cancel);
    GameSearchPlaces places;
    places.driveRoots = {c.Text()};
    const GameSearchResult found = FindGamesIn(places, 4, budget);
    EXPECT_TRUE(found.games.empty());
    // The search stops before looking at the first folder, and the budget then reports itself
    // spent.
    EXPECT_EQ(found.foldersLooked, 0u);
    EXPECT_TRUE(budget.Spent());
}

TEST(LauncherFiles, SteamLibraryPathsFromLibraryFoldersVdf)
{
    struct Case {
        const char* what;
        const char* vdf;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"today's file, two libraries",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/player/.local/share/Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4478823736271485226\"\n\t\t\"totalsize\"\t\t\"0\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"428312347\"\n\t\t\t\"1493710\"\t\t\"1172556536\"\n\t\t}\n\t}\n"
         "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/Second Disk/SteamLibrary\"\n\t\t\"label\"\t\t\"Games\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"2357570\"\t\t\"45367896123\"\n\t\t}\n\t}\n}\n",
         {"/home/player/.local/share/Steam", "/mnt/Second Disk/SteamLibrary"}},
        {"the older file: numbered values in the top block",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1627214960\"\n\t\"ContentStatsID\"\t\t"
         "\"-2145185713548474034\"\n\t\"1\"\t\t\"/media/games/SteamLibrary\"\n\t\"2\"\t\t\"/srv/steam\"\n}\n",
         {"/media/games/SteamLibrary", "/srv/steam"}},
        {"escapes, a Windows library, comments, a condition, bare words",
         "// written by Steam\nlibraryfolders {\n \"0\" { \"PATH\" \"D:\\\\Steam\\\\Library\" [$WIN32]\n"
         " \"label\" \"say \\\"hi\\\"\" }\n \"1\" { path /opt/steam }\n}\n",
         {"D:\\Steam\\Library", "/opt/steam"}},
        {"cut short inside a string: the libraries before it",
         "\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"path\" \"/b", {"/a"}},
        {"unbalanced braces and an empty path", "}} \"libraryfolders\" { \"0\" { \"path\" \"\" } } } }", {}},
        {"not a vdf at all", "\x7f" "ELF\x02\x01\x01", {}},
        {"empty", "", {}},
    };
    // The paths come in file order from both layouts: numbered blocks with a path key, and
    // numbered keys mapped straight to paths. Keys match in any letter case, escapes are undone,
    // and comments, conditions and bare words are read. A file cut short keeps the paths read
    // before the cut, and an empty path gives nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SteamLibraryPaths(c.vdf), c.paths);
    }
}

TEST(LauncherFiles, HeroicWinePrefixesFromItsSettings)
{
    // A game's settings file and the defaults, as Heroic writes them.
    const std::string game =
        "{\n  \"Quail\": {\n    \"autoInstallDxvk\": true,\n    \"winePrefix\": "
        "\"/home/player/Games/Heroic/Prefixes/NFS \\u00e9dition\",\n    \"wineVersion\": {\n"
        "      \"bin\": \"/usr/bin/wine\",\n      \"name\": \"Wine Default\"\n    }\n  },\n"
        "  \"version\": \"v0\",\n  \"explicit\": true\n}\n";
    // The escape in the JSON string comes back as UTF-8 in the path.
    EXPECT_EQ(HeroicWinePrefixes(game),
              std::vector<std::string>{"/home/player/Games/Heroic/Prefixes/NFS \xc3\xa9" "dition"});
    const std::string defaults = "{\"defaultSettings\":{\"note\":\"winePrefix\",\"winePrefix\":\"\\/mnt\\/wine\\\\x\","
                                 "\"winePrefix\":7,\"defaultInstallPath\":\"/home/player/Games/Heroic\"}}";
    // A winePrefix that appears only as a value and a winePrefix whose value is not a string are
    // both passed over, and escaped slashes and backslashes are undone.
    EXPECT_EQ(HeroicWinePrefixes(defaults), std::vector<std::string>{"/mnt/wine\\x"});
    // A text cut short inside the string gives no prefix, and so does an empty text.
    EXPECT_EQ(HeroicWinePrefixes("{\"winePrefix\": \"/cut"), std::vector<std::string>{});
    EXPECT_EQ(HeroicWinePrefixes(""), std::vector<std::string>{});
}

#ifdef _WIN32
// Under Wine, the test drive that scripts/windows.sh provides is one of the
// fixed drives the search looks at.
TEST(GameSearch, FindsAGameInTheProgramFilesOfAFixedDrive)
{
    const char* drive = std::getenv("QUENDRIX_TEST_DRIVE");
    // The drive comes from an environment variable, and without one the test is skipped.
    if (!drive || !*drive) GTEST_SKIP() << "QUENDRIX_TEST_DRIVE names no spare drive";
    const fs::path root = std::string(drive) + "\\";
    const fs::path game = root / "Program Files" / "EA GAMES" / "Porsche Search Test";
    Touch(game / "Porsche.exe");
    // FindGames searches the system's own places, so this game is looked for among whatever else
    // the machine holds.
    const GameSearchResult found = FindGames();
    std::error_code ignored;
    // The game folder is removed before the checks, so a failed expectation does not leave it on
    // the drive. A failure to remove is ignored.
    fs::remove_all(game, ignored);
    bool listed = false;
    // The path is compared as text with backslashes, in the form the search returns on Windows.
    for (const std::string& g : found.games) listed = listed || g == std::string(drive) + "\\Program Files\\EA GAMES\\Porsche Search Test";
    EXPECT_TRUE(listed) << "games found: " << found.games.size();
}
#else
TEST(GameSearch, LinkedFoldersBelowProgramFilesAreNotFollowed)
{
    TempFolder c, elsewhere;
    Touch(elsewhere.Path() / "Porsche" / "Porsche.exe");
    fs::create_directories(c.Path() / "Program Files");
    fs::create_directory_symlink(elsewhere.Path() / "Porsche", c.Path() / "Program Files" / "Linked");
    // Linked points at a game outside the tree and Loop points back at Program Files. Since
    // neither link is followed, only Real is found and the loop cannot send the walk round and
    // round.
    fs::create_directory_symlink(c.Path() / "Program Files", c.Path() / "Program Files" / "Loop");
    Touch(c.Path() / "Program Files" / "Real" / "Porsche.exe");
    const GameSearchResult found = FindGamesUnder({c.Text()}, 4, std::chrono::seconds(10));
    EXPECT_EQ(found.games, std::vector<std::string>{Text(c.Path() / "Program Files" / "Real")});
}
#endif

#ifndef _WIN32
// An environment variable set for one test, and put back after it.
class SetVariable {
public:
    // name_ keeps the pointer it is given, so the text must outlive the object. The string
    // literals used here do.
    SetVariable(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, because the pointer getenv returns may not stay
        // valid after the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~SetVariable()
    {
        // If there was no old value the variable is removed, so the environment is left as it was
        // before the test.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // An empty old_ means the variable was not set before.
    std::optional<std::string> old_;
};

void WriteText(const fs::path& file, const std::string& text) { WriteBytes(file, Bytes(text.begin(), text.end())); }

TEST(GameSearch, EachGameSaysWhereItLiesAsThePlayerKnowsThePlace)
{
    TempFolder home, elsewhere;
    // HOME and WINEPREFIX are set for this test only, so FindGames looks in the temporary home and
    // prefix and not in the user's.
    const SetVariable homeVariable("HOME", home.Text());
    const fs::path own = elsewhere.Path() / "own prefix";
    const SetVariable prefixVariable("WINEPREFIX", own.string());
    Touch(own / "drive_c/Games/Porsche/Porsche.exe");
    Touch(home.Path() / ".wine/drive_c/Program Files/EA GAMES/Porsche/Porsche.exe");
    Touch(home.Path() / "Games/Heroic/Prefixes/default/Need for Speed/drive_c/GOG Games/NFS5/Porsche.exe");
    // A prefix elsewhere that Heroic's settings name is Heroic's too.
    const fs::path named = elsewhere.Path() / "heroic prefix";
    Touch(named / "drive_c/Program Files/NFS5/Porsche.exe");
    // This prefix lies outside the home and is found only because the settings file names it.
    WriteText(home.Path() / ".config/heroic/GamesConfig/1.json", "{\"1\": {\"winePrefix\": \"" + named.string() + "\"}}");
    Touch(home.Path() / ".local/share/bottles/bottles/nfs/drive_c/Program Files/Porsche/Porsche.exe");
    // Steam in the home, and a library on another disk that it lists.
    const fs::path library = elsewhere.Path() / "Second Disk/SteamLibrary";
    Touch(library / "steamapps/compatdata/1040/pfx/drive_c/Program Files/Porsche/Porsche.exe");
    Touch(home.Path() / ".local/share/Steam/steamapps/compatdata/2020/pfx/drive_c/Games/Porsche/Porsche.exe");
    // The library on the second disk is found only because this file lists it.
    WriteText(home.Path() / ".local/share/Steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\" { \"1\" { \"path\" \"" + library.string() + "\" } }");

    const GameSearchResult found = FindGames();
    // places runs beside games, one entry for each game, so the two are paired by index.
    ASSERT_EQ(found.places.size(), found.games.size());
    std::vector<std::pair<std::string, std::string>> games;
    for (std::size_t i = 0; i < found.games.size(); ++i) games.emplace_back(found.games[i], found.places[i]);
    // The expected order is the WINEPREFIX prefix, then ~/.wine, the prefixes in the home, the
    // prefix named in the settings, then each library. Places under the home are shown with ~, and
    // the others in full.
    const std::vector<std::pair<std::string, std::string>> expected{
        {Text(own / "drive_c/Games/Porsche"), "Wine prefix " + own.string()},
        {Text(home.Path() / ".wine/drive_c/Program Files/EA GAMES/Porsche"), "Wine prefix ~/.wine"},
        {Text(home.Path() / "Games/Heroic/Prefixes/default/Need for Speed/drive_c/GOG Games/NFS5"), "Heroic"},
        {Text(home.Path() / ".local/share/bottles/bottles/nfs/drive_c/Program Files/Porsche"), "Bottles"},
        {Text(named / "drive_c/Program Files/NFS5"), "Heroic"},
        {Text(home.Path() / ".local/share/Steam/steamapps/compatdata/2020/pfx/drive_c/Games/Porsche"),
         "Steam library ~/.local/share/Steam"},
        {Text(library / "steamapps/compatdata/1040/pfx/drive_c/Program Files/Porsche"),
         "Steam library " + library.string()},
    };
    EXPECT_EQ(games, expected);
}
#endif

}  // namespace
