// Windows paths: backslashes, forward slashes and drive letters, names outside
// the ANSI code page in any code page, and the missing folders that give
// "Invalid filename".

#include <gtest/gtest.h>

#include <algorithm>

#include "CarCatalogue.h"
#include "CarFilePaths.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "WindowsTestSupport.h"
#include "WindowsText.h"

namespace {

using namespace wintest;

std::vector<std::string> Scanned(const std::string& dialogFileName)
{
    CarRows rows;
    CarFileTable carFiles;
    int carCount = 0;
    ScanCarFiles(dialogFileName, rows, carFiles, carCount);
    return rows.names;
}

// Paths are UTF-8 whatever the ANSI code page: no byte of a character is a
// separator, and forward slashes separate as backslashes do.
struct FolderCase { const char* dialog; const char* folder; };
const FolderCase FolderCases[] = {
    {"C:\\Games\\NFS5\\Porsche.exe", "C:\\Games\\NFS5\\"},
    {"C:/Games/Porsche/Porsche.exe", "C:/Games/Porsche/"},
    {"C:\\Games/Porsche\\Porsche.exe", "C:\\Games/Porsche\\"},
    {"D:Porsche.exe", "D:"},
    {"C:\\\xCE\xA9mega\\Porsche.exe", "C:\\\xCE\xA9mega\\"},                       // Omega
    {"C:\\\xE3\x82\xBD\xE8\xA1\xA8\\\xE3\x82\xBD.exe", "C:\\\xE3\x82\xBD\xE8\xA1\xA8\\"},  // katakana so, kanji hyou
    {"\\\\?\\C:\\Games\\Porsche.exe", "\\\\?\\C:\\Games\\"},
    {"Porsche.exe", ""},
};

void ExpectFolders()
{
    for (const FolderCase& c : FolderCases) {
        EXPECT_EQ(GameFolder(c.dialog), c.folder) << c.dialog;
        EXPECT_EQ(FileServices::FolderPartLength(c.dialog), std::string(c.folder).size()) << c.dialog;
    }
}

TEST(WindowsPaths, FoldersAreCutAtBothSlashesAndNeverInsideACharacter) { ExpectFolders(); }

std::set<std::wstring> WideEntries(const fs::path& folder)
{
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
    return names;
}

// A game and a car named outside the ANSI code page, made with the wide calls,
// beside the look-alike folder that the ANSI calls would reach instead.
void ExpectTheGameNamedIsTheGameUsed()
{
    TempFolder root;
    const fs::path games = root.Path();
    const std::wstring names[] = {L"\u03A9mega", L"Omega", L"\u30BD\u8868"};
    for (const std::wstring& name : names) {
        const fs::path cars = games / name / "GAMEDATA" / "Simulation" / "AICarData";
        WriteBytes(cars / "car1.ais", CarBytes("Carrera RS"));
        WriteBytes(cars / L"\u0416\u0443\u043A.ais", CarBytes("Beetle"));
    }
    for (const wchar_t* name : {L"\u03A9mega", L"\u30BD\u8868"}) {
        const std::string game = WindowsText::Utf8((games / name).wstring()) + "\\";
        const fs::path cars = games / name / "GAMEDATA" / "Simulation" / "AICarData";
        std::vector<std::string> shown = Scanned(game + "Porsche.exe");
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"Beetle", "Carrera RS"})) << game;
        const std::string beetle = "\xD0\x96\xD1\x83\xD0\xBA.ais";
        ASSERT_EQ(ErrorOf([&] { PatchCarFile(game, beetle, PatchMode::LowSpeed); }), "") << game;
        ASSERT_EQ(ErrorOf([&] { PatchCarFile(game, "car1.ais", PatchMode::EngineSabotage); }), "") << game;
        EXPECT_EQ(ReadBytes(cars / L"\u0416\u0443\u043A.OLD"), CarBytes("Beetle"));
        EXPECT_EQ(ReadBytes(cars / "car1.OLD"), CarBytes("Carrera RS"));
        ASSERT_EQ(ErrorOf([&] { RestoreCarFile(game, beetle); }), "");
        ASSERT_EQ(ErrorOf([&] { RestoreCarFile(game, "car1.ais"); }), "");
        EXPECT_EQ(ReadBytes(cars / L"\u0416\u0443\u043A.ais"), CarBytes("Beetle"));
        EXPECT_EQ(WideEntries(cars), (std::set<std::wstring>{L"car1.ais", L"\u0416\u0443\u043A.ais"}));
    }
    const fs::path omega = games / "Omega" / "GAMEDATA" / "Simulation" / "AICarData";
    EXPECT_EQ(WideEntries(omega), (std::set<std::wstring>{L"car1.ais", L"\u0416\u0443\u043A.ais"}));
    EXPECT_EQ(ReadBytes(omega / "car1.ais"), CarBytes("Carrera RS"));
}

TEST(WindowsPaths, TheGameNamedOutsideTheAnsiCodePageIsTheGameUsed) { ExpectTheGameNamedIsTheGameUsed(); }

// The JapaneseCodePage tests run in a ctest entry of their own, for which
// Wine is started in a Japanese locale: code page 932, where the ANSI calls
// would split the bytes of a name at a trail byte 0x5C.
TEST(JapaneseCodePage, PathsStayUtf8)
{
    ASSERT_EQ(GetACP(), 932u);
    ExpectFolders();
    ExpectTheGameNamedIsTheGameUsed();
}

// A GAME relative to a drive's current folder, to the current folder, or with
// forward slashes is made the full path the system would use.
TEST(WindowsPaths, AGameIsMadeFullAsTheSystemTakesIt)
{
    TempFolder root;
    const std::wstring wide = root.Path().wstring();
    std::wstring previous(MAX_PATH * 4, L'\0');
    previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
    ASSERT_TRUE(SetCurrentDirectoryW(wide.c_str()));
    const std::string folder = WindowsText::Utf8(wide);
    const std::string drive = folder.substr(0, 2);
    std::string slashed = folder;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    // The game folder that each spelling leads to.
    struct Case { std::string typed; std::string game; };
    const Case cases[] = {
        {drive, folder + "\\"},
        {drive + "Porsche.exe", folder + "\\"},
        {"Porsche.exe", folder + "\\"},
        {slashed + "/Porsche.exe", folder + "\\"},
        {slashed + "//", folder + "\\"},
        {"\\\\?\\" + folder + "\\\\Porsche.exe", "\\\\?\\" + folder + "\\\\"},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_EQ(FileServices::FullPath(c.typed, full), 0) << c.typed;
        EXPECT_EQ(GameFolderOfPath(full), c.game) << c.typed << " made " << full;
    }
    std::string full;
    EXPECT_EQ(FileServices::FullPath("C:\\\xFF.exe", full), ERROR_INVALID_NAME);
    ASSERT_TRUE(SetCurrentDirectoryW(previous.c_str()));
}

// A drive letter that names no drive.
std::string UnusedDrive()
{
    for (char letter = 'Y'; letter > 'C'; --letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) return root;
    }
    return "";
}

TEST(WindowsPaths, AMissingFolderOnTheWayIsAnInvalidFilename)
{
    GameFolderFixture game;
    game.AddCar("car1.ais", CarBytes("Car one"));
    const std::string drive = UnusedDrive();
    ASSERT_FALSE(drive.empty());
    const std::string games[] = {
        game.Game() + "nowhere\\",
        drive + "Games\\NFS5\\",
        drive,
    };
    for (const std::string& g : games) {
        FileServices::Handle handle = FileServices::InvalidHandle;
        EXPECT_EQ(IoErrorText(FileServices::OpenReadWrite(CarFilePath(g, "car1.ais"), handle)), "Invalid filename")
            << g;
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(g, "car1.ais", PatchMode::LowSpeed); }), "Invalid filename") << g;
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(g, "car1.ais"); }), "Invalid filename") << g;
        EXPECT_TRUE(Scanned(g + "Porsche.exe").empty()) << g;
    }
    // Each of the car folder's own folders missing in turn.
    for (const char* missing : {"AICarData", "Simulation", "GAMEDATA"}) {
        fs::path folder = game.CarFolder();
        while (folder.filename() != missing) folder = folder.parent_path();
        fs::remove_all(folder);
        FileServices::Handle handle = FileServices::InvalidHandle;
        EXPECT_EQ(IoErrorText(FileServices::OpenReadWrite(CarFilePath(game.Game(), "car1.ais"), handle)),
                  "Invalid filename")
            << missing;
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }), "Invalid filename") << missing;
    }
    EXPECT_EQ(Entries(game.root.Path()), std::set<std::string>{});
}

TEST(WindowsPaths, AGameAtTheRootOfADriveIsReachedThroughTheDoubledBackslash)
{
    // scripts/windows.sh gives Wine a drive of its own for this.
    const char* drive = std::getenv("QUENDRIX_TEST_DRIVE");
    if (!drive) GTEST_SKIP() << "QUENDRIX_TEST_DRIVE names no spare drive to put a game at the root of";
    const std::string root = std::string(drive) + "\\";
    const fs::path carFolder = fs::path(root) / "GAMEDATA" / "Simulation" / "AICarData";
    WriteBytes(carFolder / "car1.ais", CarBytes("Speedster"));
    const std::string dialog = root + "Porsche.exe";
    const std::string gameFolder = GameFolder(dialog);
    EXPECT_EQ(gameFolder, root);
    EXPECT_EQ(CarFilePath(gameFolder, "car1.ais"), std::string(drive) + "\\\\GAMEDATA\\Simulation\\AICarData\\car1.ais");

    EXPECT_EQ(Scanned(dialog), (std::vector<std::string>{"Speedster"}));
    EXPECT_EQ(ErrorOf([&] { PatchCarFile(gameFolder, "car1.ais", PatchMode::MediumSpeed); }), "");
    EXPECT_EQ(ReadBytes(carFolder / "car1.ais")[32], 1);
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(gameFolder, "car1.ais"); }), "");
    EXPECT_EQ(ReadBytes(carFolder / "car1.ais"), CarBytes("Speedster"));
    EXPECT_EQ(Entries(carFolder), std::set<std::string>{"car1.ais"});
    fs::remove_all(fs::path(root) / "GAMEDATA");
}

}  // namespace
