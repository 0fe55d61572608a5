// Path texts and backup names.

#include <gtest/gtest.h>

#include "CarFilePaths.h"
#include "ProtectedFolders.h"

namespace {

#ifdef _WIN32

// GameFolder keeps each dialog path up to and including its last '\\', '/' or ':', so
// "C:Porsche.exe" gives "C:" and a bare name or an empty text gives "".
TEST(Paths, GameFolderIsCutAfterTheLastSlashBackslashOrColon)
{
    struct Case { const char* dialog; const char* game; };
    const Case cases[] = {
        {"C:\\Games\\NFS5\\Porsche.exe", "C:\\Games\\NFS5\\"},
        {"C:\\Porsche.exe", "C:\\"},
        {"C:Porsche.exe", "C:"},
        {"\\\\server\\games\\Porsche.exe", "\\\\server\\games\\"},
        {"D:\\nfs5/Porsche.exe", "D:\\nfs5/"},  // a forward slash separates on Windows too
        {"C:/Games/Porsche/Porsche.exe", "C:/Games/Porsche/"},
        {"Porsche.exe", ""},
        {"", ""},
    };
    // Streaming the dialog path after the check names the failing case in the test's report.
    for (const Case& c : cases) EXPECT_EQ(GameFolder(c.dialog), c.game) << c.dialog;
}

TEST(Paths, FolderPathsKeepTheDoubledBackslashAtTheJoin)
{
    // CarFolder joins the game folder as given with a tail that starts with its own backslash, so
    // a game folder ending in '\\' yields a doubled backslash, which these expectations keep.
    EXPECT_EQ(CarFolder("C:\\g\\"), "C:\\g\\\\GAMEDATA\\Simulation\\AICarData\\");
    EXPECT_EQ(CarFilePath("C:\\g\\", "car1.ais"), "C:\\g\\\\GAMEDATA\\Simulation\\AICarData\\car1.ais");
    // The backup lies in the same folder as the car, and only the name's ending changes.
    EXPECT_EQ(BackupFilePath("C:\\g\\", "car1.ais"), "C:\\g\\\\GAMEDATA\\Simulation\\AICarData\\car1.OLD");
    // A game at the root of a drive: two backslashes after the colon.
    EXPECT_EQ(CarFolder(GameFolder("C:\\Porsche.exe")), "C:\\\\GAMEDATA\\Simulation\\AICarData\\");
}

#else

// Only '/' separates here, and a dialog text that already ends in '/' comes back whole.
TEST(Paths, GameFolderIsCutAfterTheLastSeparator)
{
    struct Case { const char* dialog; const char* game; };
    const Case cases[] = {
        {"/home/p/games/nfs5/Porsche.exe", "/home/p/games/nfs5/"},
        {"/Porsche.exe", "/"},
        {"Porsche.exe", ""},
        {"", ""},
        {"/games/nfs5/", "/games/nfs5/"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameFolder(c.dialog), c.game) << c.dialog;
}

TEST(Paths, FolderPathsKeepTheDoubledSeparatorAtTheJoin)
{
    // As on Windows, the join keeps both separators, e.g. "/g/" gives "/g//GAMEDATA/...".
    EXPECT_EQ(CarFolder("/g/"), "/g//GAMEDATA/Simulation/AICarData/");
    EXPECT_EQ(CarFilePath("/g/", "car1.ais"), "/g//GAMEDATA/Simulation/AICarData/car1.ais");
    EXPECT_EQ(BackupFilePath("/g/", "car1.ais"), "/g//GAMEDATA/Simulation/AICarData/car1.OLD");
    // A game at the root of the file system.
    EXPECT_EQ(CarFolder(GameFolder("/Porsche.exe")), "//GAMEDATA/Simulation/AICarData/");
}

#endif

// BackupFileName drops the last three characters and appends "OLD": "ab.c" keeps only "a" and
// becomes "aOLD", and any name of three characters or fewer becomes just "OLD".
TEST(Paths, BackupNameReplacesTheLastThreeCharacters)
{
    struct Case { const char* car; const char* backup; };
    const Case cases[] = {
        {"CAR1.AIS", "CAR1.OLD"}, {"car1.ais", "car1.OLD"}, {"911 turbo.ais", "911 turbo.OLD"},
        {"ab.c", "aOLD"}, {"x.a", "OLD"}, {"ab", "OLD"}, {"", "OLD"},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.car), c.backup) << c.car;
}

// Each name is checked against both rules; ".ais" passes because the dot is part of the ending,
// while "ais" lacks it.
TEST(Paths, CarsAndBackupsAreKnownByTheirEndingInAnyLetterCase)
{
    struct Case { const char* name; bool car; bool backup; };
    const Case cases[] = {
        {"car1.ais", true, false}, {"CAR1.AIS", true, false}, {"Gt1.aIs", true, false}, {".ais", true, false},
        {"car1.OLD", false, true}, {"car1.old", false, true}, {".Old", false, true},
        // Only the whole ending counts, and only ASCII letters fold.
        {"ais", false, false}, {"OLD", false, false}, {"car1.ais ", false, false}, {"car1.aisx", false, false},
        {"car1ais", false, false}, {"car1.ais.tmp", false, false}, {"car1.OLD.tmp", false, false},
        {"car1.ÁIS", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCarFileName(c.name), c.car) << c.name;
        EXPECT_EQ(IsBackupFileName(c.name), c.backup) << c.name;
        // Every car's backup name is one that the backup rule knows.
        if (c.car) {
            // A round trip: naming a car's backup must give a name that IsBackupFileName accepts.
            EXPECT_TRUE(IsBackupFileName(BackupFileName(c.name))) << c.name;
        }
    }
}

}  // namespace

// Roots match without regard to letter case and with or without a trailing backslash, but only up
// to a backslash boundary, so "C:\\Program Filesx" and "C:\\Program Files Old\\..." fall outside
// "C:\\Program Files".
TEST(Paths, ProtectedRootsCoverTheirOwnFolderAndWhatLiesBelowOnly)
{
    const std::vector<std::string> roots = {"C:\\Program Files", "C:\\Program Files (x86)\\", "C:\\Windows"};
    const struct {
        const char* path;
        bool protectedFolder;
    } cases[] = {
        {"C:\\Program Files", true},
        {"C:\\Program Files\\", true},
        {"c:\\PROGRAM FILES\\EA Games\\Porsche\\GameData\\CarModels", true},
        {"C:\\Program Files (x86)\\EA Games\\Porsche", true},
        {"C:\\Program Files Old\\Porsche", false},
        {"C:\\Program Filesx", false},
        {"C:\\Program", false},
        {"C:\\WindowsApps\\Game", false},
        {"D:\\Program Files\\Porsche", false},
        {"C:\\Games\\Porsche", false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure inside this iteration with the path under test.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsBelowProtectedRoot(c.path, roots), c.protectedFolder);
    }
    // No roots, or one empty root, protect nothing; an empty root does not count as a prefix of
    // every path.
    EXPECT_FALSE(IsBelowProtectedRoot("C:\\Program Files", {}));
    EXPECT_FALSE(IsBelowProtectedRoot("C:\\Program Files", {""}));
}
