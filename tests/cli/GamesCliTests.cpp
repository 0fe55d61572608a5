// quendrix-cli games on a home folder of our own making: Wine prefixes where
// the launchers put them, in other letter cases, with a folder that may not
// be read and a tree deeper than the search goes.

#include <gtest/gtest.h>

#include "CliRun.h"

namespace {

using namespace clirun;

void Touch(const fs::path& file) { WriteBytes(file, {}); }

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
    // Not games: a folder of that name, a game outside Program Files, a prefix without drive_c.
    fs::create_directories(home.Path() / ".wine/drive_c/Program Files/Fake/Porsche.exe");
    Touch(home.Path() / ".wine/drive_c/Games/Porsche/Porsche.exe");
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
    EXPECT_EQ(r.err, "quendrix-cli: no Porsche.exe found under the Program Files folders of the Wine prefixes\n");

    // Without a home folder at all.
    Result homeless = RunGames({{"HOME", (home.Path() / "missing").string()}});
    EXPECT_EQ(homeless.status, 1);
    EXPECT_EQ(homeless.out, "");
}

}  // namespace
