// The car catalogue scan and the names it shows.

#include <gtest/gtest.h>

#include "CarCatalogue.h"
#include "IoError.h"
#include "TestSupport.h"
#include "Windows1252.h"

namespace {

using namespace testsupport;

struct Scan {
    RecordingList list;
    CarFileTable carFiles;
    int carCount = -1;
    std::string error;

    explicit Scan(const std::string& dialogFileName, int refuseFrom = -1)
    {
        // refuseFrom goes to the RecordingList unchanged. The default of -1 lets every row in.
        // With 1, as the refusal test below shows, the first row is kept and the second row is
        // refused.
        list.refuseFrom = refuseFrom;
        // ScanCarFiles fills list, carFiles and carCount as it goes. Because the error is caught
        // rather than let through, a test can still check how far the scan got before it failed.
        try {
            ScanCarFiles(dialogFileName, list, carFiles, carCount);
        } catch (const CarDataError& e) {
            // An empty error string means the scan raised nothing. carCount keeps its starting -1
            // only if the scan never set it.
            error = e.what();
        }
    }
    std::vector<std::string> Shown() const { return list.Shown(); }
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> slots;
        // Slots are numbered from 1, so slot k holds the k-th row. A carCount of -1 or 0 gives an
        // empty vector.
        for (int k = 1; k <= carCount; ++k) slots.push_back(carFiles[k]);
        return slots;
    }
};

using Names = std::vector<std::string>;

TEST(Catalogue, ListsEveryCarInNameOrderWithItsSlot)
{
    GameFolderFixture game;
    game.AddCar("turbo.ais", CarBytes("911 Turbo"));
    game.AddCar("Carrera.AIS", CarBytes("Carrera RS"));
    game.AddCar("boxster.ais", CarBytes("Boxster"));
    game.AddCar("boxster.OLD", CarBytes("backup, no car"));
    game.AddCar("notes.txt", CarBytes("no car"));

    // Only the three .ais files are listed, whatever the extension's letter case. Rows follow
    // case-insensitive file-name order, so "911 Turbo" from turbo.ais comes after Carrera.AIS.
    Scan scan(game.DialogFileName());
    EXPECT_EQ(scan.error, "");
    EXPECT_EQ(scan.carCount, 3);
    EXPECT_EQ(scan.Shown(), (Names{"Boxster", "Carrera RS", "911 Turbo"}));
    EXPECT_EQ(scan.Slots(), (Names{"boxster.ais", "Carrera.AIS", "turbo.ais"}));
}

TEST(Catalogue, ASlotOutsideTheTableIsAnErrorNotAnEmptyName)
{
    CarFileTable table;
    // An empty table reports that 0 slots were filled instead of returning an empty name.
    EXPECT_EQ(ErrorOf([&] { (void)table[1]; }), "No car file in slot 1 of the 0 the scan filled");
    table.Store(1, "a.ais");
    table.Store(2, "b.ais");
    EXPECT_EQ(table[1], "a.ais");
    EXPECT_EQ(table[2], "b.ais");
    // Only 1 through 2 were stored, so 0, -1 and 3 each raise an error that names the slot and the
    // count of 2.
    for (int slot : {0, -1, 3})
        EXPECT_EQ(ErrorOf([&] { (void)table[slot]; }),
                  "No car file in slot " + std::to_string(slot) + " of the 2 the scan filled");
}

TEST(Catalogue, FindsTheCarFolderWhateverItsLetterCase)
{
    TempFolder root;
    // The folders are spelled in a different letter case from the other tests, and the dialog file
    // sits directly in the root.
    WriteBytes(root.Path() / "GameData" / "SIMULATION" / "aicardata" / "CAR1.AIS", CarBytes("Car one"));
    Scan scan(root.Text() + "PORSCHE.EXE");
    EXPECT_EQ(scan.error, "");
    EXPECT_EQ(scan.Shown(), (Names{"Car one"}));
    EXPECT_EQ(scan.Slots(), (Names{"CAR1.AIS"}));
}

TEST(Catalogue, NameFieldsShowUpToTheirFirstZeroByte)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Eleven char"));
    Bytes full = CarBytes("");
    // Twenty-five letters followed by five spaces fill the 30-byte field with no zero byte. The
    // whole field is shown, trailing spaces included.
    for (int i = 0; i < 30; ++i) full[i] = i < 25 ? 'A' + i : ' ';
    game.AddCar("b.ais", full);
    // A name that starts with a dot is still a car. It sorts first because '.' comes before the
    // letters.
    game.AddCar(".hidden.ais", CarBytes("Hidden car"));

    Scan scan(game.DialogFileName());
    EXPECT_EQ(scan.error, "");
    EXPECT_EQ(scan.Shown(), (Names{"Hidden car", "Eleven char", "ABCDEFGHIJKLMNOPQRSTUVWXY     "}));
}

TEST(Catalogue, EmptyOrMissingCarFoldersGiveNoRowsAndNoError)
{
    TempFolder noGameData;
    TempFolder noCarFolder;
    fs::create_directories(noCarFolder.Path() / "GAMEDATA" / "Simulation");
    GameFolderFixture empty;
    fs::create_directories(empty.CarFolder());
    // The three dialogs cover a game with no GAMEDATA, one with no car folder, and one whose car
    // folder is empty.
    const std::string dialogs[] = {
        noGameData.Text() + "Porsche.exe", noCarFolder.Text() + "Porsche.exe", empty.DialogFileName(),
    };
    for (const std::string& dialog : dialogs) {
        Scan scan(dialog);
        EXPECT_EQ(scan.error, "") << dialog;
        EXPECT_EQ(scan.carCount, 0) << dialog;
        EXPECT_TRUE(scan.list.names.empty()) << dialog;
    }
}

TEST(Catalogue, AFailingCarEndsTheScanThere)
{
    struct Case {
        const char* label;
        void (*spoil)(const GameFolderFixture&);
        const char* error;
    };
    const Case cases[] = {
        {"20-byte car", [](const GameFolderFixture& g) { g.AddCar("b.ais", Bytes(20, 'b')); },
         "Read beyond end of file"},
        {"folder named like a car", [](const GameFolderFixture& g) { fs::create_directories(g.Car("b.ais")); },
         "File access denied"},
        {"read-only car", [](const GameFolderFixture& g) {
             g.AddCar("b.ais", CarBytes("B"));
             MakeReadOnly(g.Car("b.ais"));
         },
         "File access denied"},
#ifndef _WIN32
        // Never opened: a read from it would wait for a writer for ever.
        {"pipe named like a car", [](const GameFolderFixture& g) {
             fs::create_directories(g.CarFolder());
             mkfifo(g.Car("b.ais").c_str(), 0644);
         },
         "File access denied"},
        // Reached through a link, which the listing cannot tell apart.
        {"link to a pipe", [](const GameFolderFixture& g) {
             fs::create_directories(g.CarFolder());
             mkfifo((g.root.Path() / "pipe").c_str(), 0644);
             fs::create_symlink(g.root.Path() / "pipe", g.Car("b.ais"));
         },
         "File access denied"},
#endif
    };
    // b.ais sorts between a.ais and c.ais. a.ais is read first, the spoiled b.ais ends the scan,
    // and c.ais is never reached.
    for (const Case& c : cases) {
        GameFolderFixture game;
        game.AddCar("a.ais", CarBytes("First"));
        c.spoil(game);
        game.AddCar("c.ais", CarBytes("Third"));
        // Counting descriptors before the scan and again after it shows whether the failing car
        // was left open.
        const std::size_t descriptors = OpenDescriptors();
        Scan scan(game.DialogFileName());
        EXPECT_EQ(scan.error, c.error) << c.label;
        EXPECT_EQ(scan.carCount, 1) << c.label;
        EXPECT_EQ(scan.Shown(), (Names{"First"})) << c.label;
        EXPECT_EQ(scan.Slots(), (Names{"a.ais"})) << c.label;
        EXPECT_EQ(OpenDescriptors(), descriptors) << c.label;
    }
}

TEST(Catalogue, ARowTheListRefusesIsNeitherCountedNorStored)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("First"));
    game.AddCar("b.ais", CarBytes("Second"));
    Scan scan(game.DialogFileName(), 1);
    EXPECT_EQ(scan.error, "Unable to insert a line");
    EXPECT_EQ(scan.carCount, 1);
    // The refused row leaves only one filled slot, so the table holds nothing for it.
    EXPECT_EQ(scan.carFiles.Slots(), 1);
}

TEST(Catalogue, MoreThanFiftyCarsAreAllListedWithTheirNames)
{
    GameFolderFixture game;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        // Two-digit numbers keep name order equal to numeric order: car00.ais through car59.ais,
        // so slot k holds car(k-1).
        std::snprintf(name, sizeof name, "car%02d.ais", i);
        game.AddCar(name, CarBytes("Car " + std::to_string(i)));
    }
    Scan scan(game.DialogFileName());
    EXPECT_EQ(scan.error, "");
    ASSERT_EQ(scan.carCount, 60);
    EXPECT_EQ(scan.list.names.size(), 60u);
    // Slot 51 is past fifty, and it still holds its file.
    EXPECT_EQ(scan.carFiles[51], "car50.ais");
    EXPECT_EQ(scan.list.names[59], "Car 59");
}

TEST(Windows1252, DecodesTheGamesCodePage)
{
    struct Case { std::string bytes; std::string utf8; };
    const Case cases[] = {
        {"Carrera", "Carrera"},
        {"\x80", "\u20AC"},
        {"Stra\xDF" "e", "Stra\u00DF" "e"},
        {"\xC9" "dition", "\u00C9" "dition"},
        {"\x8A\x9F", "\u0160\u0178"},
        {"\x81", "\uFFFD"},
        {"\xFF", "\u00FF"},
    };
    // Each byte maps to its code point in UTF-8. 0x81 has no character, so it becomes U+FFFD.
    for (const Case& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8);
}

}  // namespace

namespace {

TEST(Catalogue, TheDemoGameListsItsCarsInOrder)
{
    CarRows list;
    CarFileTable carFiles;
    int carCount = 0;
    // The demo game's names hold Windows-1252 bytes. The É and ß in the expected rows show that
    // they are decoded to UTF-8.
    ScanCarFiles((std::filesystem::path(QUENDRIX_DEMO_GAME) / "Porsche.exe").string(), list, carFiles, carCount);
    EXPECT_EQ(list.names, (std::vector<std::string>{"Boxster \u00C9" "dition", "Carrera 2.7 RS", "GT1 Stra\u00DF" "enversion",
                                                   "356 Speedster", "550 Spyder", "911 Turbo 3.3"}));
    EXPECT_EQ(carCount, 6);
    EXPECT_EQ(carFiles[1], "boxster.ais");
}

}  // namespace
