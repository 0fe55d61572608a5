// Windows paths: backslashes and drive letters, the double-byte code pages in
// which a backslash can be the second byte of a character, and the missing
// folders that give "Invalid filename".

#include <gtest/gtest.h>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "WindowsTestSupport.h"

namespace {

using namespace wintest;

struct Rows : CarList {
    std::vector<std::string> shown;
    void Append(const std::string& name) override { shown.push_back(ShownName(name)); }
};

std::vector<std::string> Scanned(const std::string& dialogFileName)
{
    Rows list;
    CarFileTable carFiles;
    int carCount = 0;
    ScanCarFiles(dialogFileName, list, carFiles, carCount);
    return list.shown;
}

// In code page 932 (Shift JIS) the katakana so is 0x83 0x5C and the kanji
// hyou 0x95 0x5C: their second byte is a backslash. In code page 1252 every
// byte is a character of its own.
struct DoubleByteCase { const char* dialog; const char* in932; const char* in1252; };
const DoubleByteCase DoubleByteCases[] = {
    {"C:\\Games\\\x83\x5CPorsche.exe", "C:\\Games\\", "C:\\Games\\\x83\\"},
    {"C:\\\x95\x5C\x83\x5C", "C:\\", "C:\\\x95\\\x83\\"},
    {"C:\\\x83\x5C\\Porsche.exe", "C:\\\x83\\\\", "C:\\\x83\\\\"},
    {"C:\x83:x.exe", "C:", "C:\x83:"},  // a lead byte takes a colon along, too
    {"C:\\Games\\NFS5\\Porsche.exe", "C:\\Games\\NFS5\\", "C:\\Games\\NFS5\\"},
    {"\x83", "", ""},                 // a lead byte at the end stands alone
};

TEST(DoubleByte, InCodePage1252EveryBackslashCounts)
{
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    for (const DoubleByteCase& c : DoubleByteCases) {
        EXPECT_EQ(GameFolder(c.dialog), c.in1252) << c.dialog;
        EXPECT_EQ(FileServices::FolderPartLength(c.dialog), std::string(c.in1252).size()) << c.dialog;
    }
}

// The JapaneseCodePage tests run in a ctest entry of their own, for which
// Wine is started in a Japanese locale.
TEST(JapaneseCodePage, ATrailByteBackslashIsNoSeparator)
{
    ASSERT_EQ(GetACP(), 932u);
    for (const DoubleByteCase& c : DoubleByteCases) {
        EXPECT_EQ(GameFolder(c.dialog), c.in932) << c.dialog;
        EXPECT_EQ(FileServices::FolderPartLength(c.dialog), std::string(c.in932).size()) << c.dialog;
    }
}

TEST(JapaneseCodePage, AGameChosenAsADoubleByteNameIsFoundInItsFolder)
{
    ASSERT_EQ(GetACP(), 932u);
    GameFolderFixture game;
    game.AddCar("car1.ais", CarBytes("Carrera RS"));
    // The executable chosen is named with the katakana so: cut at its second
    // byte, the game would be looked for in a folder of that name.
    const std::string dialog = game.Game() + "\x83\x5C.exe";
    EXPECT_EQ(GameFolder(dialog), game.Game());
    EXPECT_EQ(Scanned(dialog), (std::vector<std::string>{"Carrera RS"}));

    // A game folder with such a name, made and reached through the ANSI calls.
    const std::string folder = game.Game() + "\x83\x5C\x95\x5C";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string path = folder;
    for (const char* part : {"\\GAMEDATA", "\\Simulation", "\\AICarData"}) {
        path += part;
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    }
    ASSERT_TRUE(WriteBytesAnsi(path + "\\car1.ais", CarBytes("Carrera RS")));
    const std::string inner = folder + "\\Porsche.exe";
    EXPECT_EQ(Scanned(inner), (std::vector<std::string>{"Carrera RS"}));
    ASSERT_EQ(ErrorOf([&] { PatchCarFile(GameFolder(inner), "car1.ais", PatchMode::LowSpeed); }), "");
    EXPECT_TRUE(FileExists(path + "\\car1.OLD"));
    ASSERT_EQ(ErrorOf([&] { RestoreCarFile(GameFolder(inner), "car1.ais"); }), "");
    EXPECT_FALSE(FileExists(path + "\\car1.OLD"));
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
        RecordFile file;
        EXPECT_EQ(ErrorOf([&] { file.Open(CarFilePath(g, "car1.ais"), 30); }), "Invalid filename") << g;
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(g, "car1.ais", PatchMode::LowSpeed); }), "Invalid filename") << g;
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(g, "car1.ais"); }), "Invalid filename") << g;
        EXPECT_TRUE(Scanned(g + "Porsche.exe").empty()) << g;
    }
    // Each of the car folder's own folders missing in turn.
    for (const char* missing : {"AICarData", "Simulation", "GAMEDATA"}) {
        fs::path folder = game.CarFolder();
        while (folder.filename() != missing) folder = folder.parent_path();
        fs::remove_all(folder);
        RecordFile file;
        EXPECT_EQ(ErrorOf([&] { file.Open(CarFilePath(game.Game(), "car1.ais"), 30); }), "Invalid filename")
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
