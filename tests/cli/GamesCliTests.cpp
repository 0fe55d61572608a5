// quendrix-cli games on a home folder of our own making: Wine prefixes where
// the launchers put them (Heroic's, Steam's in every library), in other
// letter cases, with a folder that may not be read, a tree deeper than the
// search goes and one larger than it looks at.

#include <gtest/gtest.h>

#include <cstdlib>

#include "CliRun.h"

namespace {

using namespace clirun;

void Touch(const fs::path& file) { WriteBytes(file, {}); }

void WriteText(const fs::path& file, const std::string& text) { WriteBytes(file, Bytes(text.begin(), text.end())); }

// Readable by the ordinary user the program runs as.
void OpenToAll(const fs::path& folder)
{
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

class Games : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenToAll(home.Path());
        OpenToAll(elsewhere.Path());
    }
    // The program as nobody when the tests run as root, so that a folder
    // without read permission is one it may not read.
    Result RunGames(std::map<std::string, std::string> environment = {}) const
    {
        environment.emplace("HOME", home.Path().string());
        environment.emplace("WINEPREFIX", "");
        Options options;
        options.setEnv = environment;
        options.asNobody = true;
        return RunCli({"games"}, options);
    }
    std::string Home(const std::string& below) const { return (home.Path() / below).string(); }

    TempFolder home;
    TempFolder elsewhere;
};

TEST_F(Games, FindsTheGamesInThePrefixesOfWineAndTheLaunchersInAnyLetterCase)
{
    Touch(home.Path() / ".wine/drive_c/Program Files/EA GAMES/Porsche/Porsche.exe");
    // Another letter case everywhere, below "Program Files (x86)".
    Touch(home.Path() / "Games/nfs-porsche/DRIVE_C/PROGRAM FILES (X86)/Electronic Arts/NFS Porsche/PORSCHE.EXE");
    // Four folders down is the deepest the search goes.
    Touch(home.Path() / ".local/share/wineprefixes/deep/drive_c/Program Files/a/b/c/d/porsche.exe");
    Touch(home.Path() / ".local/share/wineprefixes/deep/drive_c/Program Files/a/b/c/d/e/Porsche.exe");
    Touch(home.Path() / ".local/share/wineprefixes/deep/drive_c/Program Files/z/Porsche.exe");
    Touch(home.Path() / ".var/app/org.example.Launcher/data/wineprefixes/nfs/drive_c/Program Files/NFS/Porsche.exe");
    // Not games: a folder of that name, a prefix without drive_c.
    fs::create_directories(home.Path() / ".wine/drive_c/Program Files/Fake/Porsche.exe");
    Touch(home.Path() / "Games/notaprefix/Program Files/Porsche/Porsche.exe");

    Result r = RunGames();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Prefix by prefix; in each, the shallower games first.
    EXPECT_EQ(r.out, Home(".wine/drive_c/Program Files/EA GAMES/Porsche") + "\n" +
                         Home(".local/share/wineprefixes/deep/drive_c/Program Files/z") + "\n" +
                         Home(".local/share/wineprefixes/deep/drive_c/Program Files/a/b/c/d") + "\n" +
                         Home("Games/nfs-porsche/DRIVE_C/PROGRAM FILES (X86)/Electronic Arts/NFS Porsche") + "\n" +
                         Home(".var/app/org.example.Launcher/data/wineprefixes/nfs/drive_c/Program Files/NFS") + "\n");
}

TEST_F(Games, FindsTheGamesOutsideProgramFilesAndInHeroicsAndEverySteamLibrarysPrefixes)
{
    // drive_c itself: Games and GOG Games, as deep as Program Files; any other
    // folder and one below it.
    Touch(home.Path() / ".wine/drive_c/Games/EA/Porsche/Porsche.exe");
    Touch(home.Path() / ".wine/drive_c/GOG Games/Need for Speed Porsche/porsche.exe");
    Touch(home.Path() / ".wine/drive_c/NFS/Porsche/Porsche.exe");
    Touch(home.Path() / ".wine/drive_c/NFS5/Porsche.exe");
    // Heroic's own folder of prefixes, and a prefix elsewhere that a game's settings name.
    Touch(home.Path() / "Games/Heroic/Prefixes/default/Need for Speed/drive_c/GOG Games/NFS5/Porsche.exe");
    const fs::path named = elsewhere.Path() / "heroic prefix";
    Touch(named / "drive_c/Program Files (x86)/NFS5/Porsche.exe");
    WriteText(home.Path() / ".config/heroic/GamesConfig/1207658890.json",
              "{\n  \"1207658890\": {\n    \"winePrefix\": \"" + named.string() + "\",\n    \"wineVersion\": {}\n  }\n}\n");
    // Native Steam lists a library on a second disk; Flatpak Steam has its own.
    const fs::path library = elsewhere.Path() / "Second Disk/SteamLibrary";
    Touch(library / "steamapps/compatdata/1040/pfx/drive_c/Program Files (x86)/EA GAMES/Porsche/Porsche.exe");
    Touch(home.Path() / ".local/share/Steam/steamapps/compatdata/2020/pfx/drive_c/Games/Porsche/Porsche.exe");
    WriteText(home.Path() / ".local/share/Steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + Home(".local/share/Steam") +
                  "\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() +
                  "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1040\"\t\t\"1000\"\n\t\t}\n\t}\n}\n");
    // ~/.steam/steam is a link to the same Steam: its prefixes count once.
    fs::create_directories(home.Path() / ".steam");
    fs::create_directory_symlink(home.Path() / ".local/share/Steam", home.Path() / ".steam/steam");
    Touch(home.Path() / ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/3030/pfx/drive_c/"
                        "Program Files/Porsche/Porsche.exe");
    // Two folders below a folder that is not one for games is too deep.
    Touch(home.Path() / ".wine/drive_c/users/player/Desktop/Porsche/Porsche.exe");

    Result r = RunGames();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Prefix by prefix; in each, the shallower games first.
    EXPECT_EQ(r.out, Home(".wine/drive_c/NFS5") + "\n" + Home(".wine/drive_c/GOG Games/Need for Speed Porsche") +
                         "\n" + Home(".wine/drive_c/NFS/Porsche") + "\n" +
                         Home(".wine/drive_c/Games/EA/Porsche") + "\n" +
                         Home("Games/Heroic/Prefixes/default/Need for Speed/drive_c/GOG Games/NFS5") + "\n" +
                         (named / "drive_c/Program Files (x86)/NFS5").string() + "\n" +
                         Home(".steam/steam/steamapps/compatdata/2020/pfx/drive_c/Games/Porsche") + "\n" +
                         (library / "steamapps/compatdata/1040/pfx/drive_c/Program Files (x86)/EA GAMES/Porsche")
                             .string() +
                         "\n" +
                         Home(".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/3030/pfx/drive_c/"
                              "Program Files/Porsche") +
                         "\n");
}

// A home in memory where the system has one: the tens of thousands of
// folders that the search stops in are removed there in a moment, on a disk
// in minutes.
class MemoryHome {
public:
    MemoryHome()
    {
        std::error_code none;
        const fs::path base = fs::is_directory("/dev/shm", none) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "quendrix-home-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        if (!path_.empty()) OpenToAll(path_);
    }
    ~MemoryHome()
    {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    MemoryHome(const MemoryHome&) = delete;
    MemoryHome& operator=(const MemoryHome&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST_F(Games, ManyFoldersEndTheSearchWithTheShallowGamesFoundAndSayHowMany)
{
    MemoryHome big;
    ASSERT_FALSE(big.Path().empty());
    // More folders below Program Files than the search looks at, and a game
    // above them and one below them.
    const fs::path programFiles = big.Path() / ".wine/drive_c/Program Files";
    Touch(programFiles / "Porsche/Porsche.exe");
    for (int i = 0; i < 260; ++i)
        for (int j = 0; j < 200; ++j)
            fs::create_directories(programFiles / ("app" + std::to_string(i)) / ("part" + std::to_string(j)));
    Touch(programFiles / "app0/part0/Porsche/Porsche.exe");

    Result r = RunGames({{"HOME", big.Path().string()}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, (programFiles / "Porsche").string() + "\n");
    // On a loaded machine the two seconds may run out before the 50,000
    // folders do; either stop must be told, with the shallow game kept. The
    // folder count alone is checked in-process, where no clock runs.
    const std::string byFolders = "quendrix-cli: the search stopped after looking at 50000 folders; games in the "
                                  "folders not yet searched are missing\n";
    const std::string byTime = "quendrix-cli: the search stopped at its time limit (2000 ms); games in the folders "
                               "not yet searched are missing\n";
    EXPECT_TRUE(r.err == byFolders || r.err == byTime) << r.err;
}

TEST_F(Games, FoldersThatMayNotBeReadArePassedBy)
{
    const fs::path programFiles = home.Path() / ".local/share/wineprefixes/locked/drive_c/Program Files";
    Touch(programFiles / "Locked/Game/Porsche.exe");
    Touch(programFiles / "Open/Game/Porsche.exe");
    fs::permissions(programFiles / "Locked", fs::perms::none);
    // A whole prefix that may not be read, and links that lead nowhere or round.
    Touch(home.Path() / "Games/shut/drive_c/Program Files/Porsche/Porsche.exe");
    fs::permissions(home.Path() / "Games/shut", fs::perms::none);
    fs::create_directory_symlink("nowhere", programFiles / "Dangling");
    fs::create_directory_symlink(".", programFiles / "Round");

    Result r = RunGames();
    fs::permissions(programFiles / "Locked", fs::perms::owner_all);
    fs::permissions(home.Path() / "Games/shut", fs::perms::owner_all);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, programFiles.string() + "/Open/Game\n");
}

TEST_F(Games, WinePrefixComesFirstAndEachPrefixCountsOnce)
{
    const fs::path own = elsewhere.Path() / "porsche-prefix";
    Touch(own / "drive_c/Program Files/Porsche/Porsche.exe");
    Touch(home.Path() / ".wine/drive_c/Program Files/Porsche/Porsche.exe");
    // The same prefix under a second name.
    fs::create_directories(home.Path() / "Games");
    fs::create_directory_symlink(home.Path() / ".wine", home.Path() / "Games/wine-again");

    Result r = RunGames({{"WINEPREFIX", own.string()}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, (own / "drive_c/Program Files/Porsche").string() + "\n" +
                         Home(".wine/drive_c/Program Files/Porsche") + "\n");

    // Each line is a GAME for the other commands.
    WriteBytes(own / "drive_c/Program Files/Porsche/GAMEDATA/Simulation/AICarData/carrera.ais", CarBytes("Carrera"));
    Result list = RunCli({"list", r.out.substr(0, r.out.find('\n'))});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "1\tcarrera.ais\tCarrera\tno\n");
}

TEST_F(Games, NoGameFoundIsToldOnStandardErrorWithExitStatusOne)
{
    fs::create_directories(home.Path() / ".wine/drive_c/Program Files/Common Files");
    Result r = RunGames();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quendrix-cli: no Porsche.exe found in the Wine prefixes; name the game folder (or its "
                     "Porsche.exe) yourself, for example:\n"
                     "  quendrix-cli list \"$HOME/.wine/drive_c/GOG Games/Porsche\"\n");

    // Without a home folder at all.
    Result homeless = RunGames({{"HOME", (home.Path() / "missing").string()}});
    EXPECT_EQ(homeless.status, 1);
    EXPECT_EQ(homeless.out, "");
}

// The help names the places by the search's own words: each one it names by
// a path (with a folder of our own for every "*") or by its variable holds a
// game that the search then finds.
TEST_F(Games, EveryPlaceTheHelpNamesIsSearched)
{
    Result help = RunCli({"games", "--help"});
    ASSERT_EQ(help.status, 0);
    std::string words = help.out;
    for (char& c : words)
        if (c == '\n') c = ' ';
    std::vector<std::string> games;
    for (std::size_t at = words.find("~/"); at != std::string::npos; at = words.find("~/", at + 1)) {
        std::string place = words.substr(at + 2, words.find_first_of(" ,);", at + 2) - (at + 2));
        for (std::size_t star = place.find('*'); star != std::string::npos; star = place.find('*'))
            place.replace(star, 1, "named" + std::to_string(games.size()));
        const fs::path game = home.Path() / place / "drive_c/Games/Porsche";
        Touch(game / "Porsche.exe");
        games.push_back(game.string());
    }
    EXPECT_GE(games.size(), 6u) << help.out;
    ASSERT_NE(words.find(" $WINEPREFIX,"), std::string::npos) << help.out;
    const fs::path own = elsewhere.Path() / "prefix/drive_c/Games/Porsche";
    Touch(own / "Porsche.exe");
    games.push_back(own.string());

    Result r = RunGames({{"WINEPREFIX", (elsewhere.Path() / "prefix").string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& game : games) EXPECT_NE(r.out.find(game + "\n"), std::string::npos) << game << "\n" << r.out;
}

}  // namespace
