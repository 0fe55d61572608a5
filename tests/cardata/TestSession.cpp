// The car session that the window and the command line share: rows and their
// car files, the selection rule, the shown names, the letter-case rule.

#include <gtest/gtest.h>

#include <new>
#include <optional>

#include "CarFilePaths.h"
#include "GameCars.h"
#include "PrintableText.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;
using Names = std::vector<std::string>;

// A list control that takes rows until a given one, then fails as asked.
struct ListControl : ShownRows {
    // Each row the control accepted, in the order the scan appended them.
    Names rows;
    // At -1 every row is accepted; at n >= 0 the control refuses once it holds n rows, so 1
    // accepts the first row and refuses the second.
    int refuseFrom = -1;
    // This picks how a refusal shows: std::bad_alloc when true, CarDataError when false. The next
    // test checks that both reach the caller as the same text.
    bool outOfMemory = false;
    void AppendRow(const std::string& utf8Name) override
    {
        // The check runs before push_back, so a refused row never lands in rows.
        if (refuseFrom >= 0 && static_cast<int>(rows.size()) >= refuseFrom) {
            if (outOfMemory) throw std::bad_alloc();
            throw CarDataError("the control is full");
        }
        rows.push_back(utf8Name);
    }
};

// The 30 name bytes of each car become its row, converted to UTF-8. A name that fills all 30 bytes
// is kept whole, trailing spaces included. CarFiles holds the file names from slot 1 upward, so
// row 0 belongs to slot 1.
TEST(GameCars, RowsAreTheShownNamesInUtf8BesideTheirSlots)
{
    GameFolderFixture game;
    // The single code-page byte has to come back as its two-byte UTF-8 form in the expected rows.
    Bytes boxster = CarBytes("Boxster \xC9" "dition");  // É in the game's code page
    game.AddCar("boxster.ais", boxster);
    Bytes full = CarBytes("");
    // This fills the whole name field with 26 letters and 4 spaces and no zero byte, so the row
    // ends exactly at byte 30 with the spaces intact.
    for (int i = 0; i < 30; ++i) full[i] = i < 26 ? 'A' + i : ' ';
    game.AddCar("full.ais", full);
    game.AddCar("GT1.AIS", CarBytes("GT1 Stra\xDF" "e \x80"));  // ß, €

    GameCars session;
    ListControl control;
    // The scan gets the dialog's Porsche.exe path, not a folder. GameFolder() then shows it was
    // cut to the folder that holds the exe.
    session.Scan(GameFolder(game.DialogFileName()), &control);

    const Names shown{"Boxster \xC3\x89" "dition", "ABCDEFGHIJKLMNOPQRSTUVWXYZ    ",
                      "GT1 Stra\xC3\x9F" "e \xE2\x82\xAC"};
    EXPECT_EQ(session.Rows(), shown);
    EXPECT_EQ(control.rows, shown);
    EXPECT_EQ(session.CarCount, 3);
    EXPECT_EQ(session.CarFiles[1], "boxster.ais");
    EXPECT_EQ(session.CarFiles[2], "full.ais");
    EXPECT_EQ(session.CarFiles[3], "GT1.AIS");
    // An empty name here means the scan reached its end without failing.
    EXPECT_EQ(session.FailedCarFile(), "");
    EXPECT_EQ(session.GameFolder(), game.Game());
}

TEST(GameCars, AControlThatCannotTakeARowEndsTheScanWithItsText)
{
    for (bool outOfMemory : {false, true}) {
        SCOPED_TRACE(outOfMemory ? "out of memory" : "refused");
        GameFolderFixture game;
        game.AddCar("a.ais", CarBytes("First"));
        game.AddCar("b.ais", CarBytes("Second"));
        game.AddCar("c.ais", CarBytes("Third"));
        GameCars session;
        ListControl control;
        // With the value 1, "First" is accepted and "Second" is refused, which stops the scan.
        control.refuseFrom = 1;
        control.outOfMemory = outOfMemory;
        EXPECT_EQ(ErrorOf([&] { session.Scan(game.Game(), &control); }), "Unable to insert a line");
        // The row that was not taken is neither counted nor stored.
        EXPECT_EQ(session.Rows(), Names{"First"});
        EXPECT_EQ(session.CarCount, 1);
        EXPECT_EQ(session.CarFiles.Slots(), 1);
        // Reading past the filled slots throws a text that names both the slot asked for and the
        // slot count.
        EXPECT_EQ(ErrorOf([&] { (void)session.CarFiles[2]; }), "No car file in slot 2 of the 1 the scan filled");
        // The failed car is the one whose row the control refused, not the last one accepted.
        EXPECT_EQ(session.FailedCarFile(), "b.ais");
    }
}

TEST(GameCars, AShortCarEndsTheScanThereAndIsNamed)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("First"));
    // At 20 bytes the file is shorter than the 30-byte name field, so reading its name runs past
    // the end of the file.
    game.AddCar("b.ais", CarBytes("Short", 20));
    game.AddCar("c.ais", CarBytes("Third"));
    GameCars session;
    EXPECT_EQ(ErrorOf([&] { session.Scan(game.Game()); }), "Read beyond end of file");
    EXPECT_EQ(session.Rows(), Names{"First"});
    EXPECT_EQ(session.CarCount, 1);
    EXPECT_EQ(session.FailedCarFile(), "b.ais");
}

// What a scan that stops leaves out is counted in the folder's car entries
// after the stop: other files do not count, a folder named like a car does.
TEST(GameCars, AScanThatStopsCountsTheCarsItLeftOut)
{
    // notReached counts the car-named entries after the stopping car. The message counts those
    // plus the stopping car itself.
    struct Case {
        const char* what;
        std::string stop;  // the car of 20 bytes
        std::vector<std::string> folders;  // named like cars
        int notReached;
        std::string text;
    };
    // Worked example for h07.ais: h01 to h06 are listed (6 cars), h07 stops the scan, and h08 to
    // h25 are 18 more, so 6 + 1 + 18 = 25. The message reports 19 cars not listed. Stopping at
    // h25.ais leaves 0 after it and uses the "the last one" wording.
    const Case cases[] = {
        {"the seventh of 25", "h07.ais", {}, 18,
         "Read beyond end of file; the list stopped at this car: 19 cars were not listed, this one and the 18 after "
         "it"},
        {"the seventh, a folder named like a car after it", "h07.ais", {"h30.ais"}, 19,
         "Read beyond end of file; the list stopped at this car: 20 cars were not listed, this one and the 19 after "
         "it"},
        {"the next to last", "h24.ais", {}, 1,
         "Read beyond end of file; the list stopped at this car: 2 cars were not listed, this one and the 1 after it"},
        {"the last", "h25.ais", {}, 0, "Read beyond end of file; the list stopped at this car, the last one: it was "
                                       "not listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        for (int car = 1; car <= 25; ++car) {
            // The zero padding keeps h01 to h09 ahead of h10. The expected counts assume the
            // entries after h07.ais are exactly h08.ais through h25.ais.
            const std::string file = std::string(car < 10 ? "h0" : "h") + std::to_string(car) + ".ais";
            // Each car carries its own file name as its shown name. Only the stopping car is cut
            // to 20 bytes.
            game.AddCar(file, CarBytes(file, file == c.stop ? 20 : 300));
            // Backups and other files are no cars.
            game.AddCar(file.substr(0, 4) + "OLD", CarBytes(file));
        }
        game.AddCar("readme.txt", CarBytes("Not a car"));
        // A directory named h30.ais counts as one more car entry, which raises notReached from 18
        // to 19.
        for (const std::string& folder : c.folders) fs::create_directories(game.Car(folder));
        GameCars session;
        EXPECT_EQ(ErrorOf([&] { session.Scan(game.Game()); }), "Read beyond end of file");
        EXPECT_EQ(session.FailedCarFile(), c.stop);
        EXPECT_EQ(session.NotReached(), c.notReached);
        // The listed cars, the stopping car and the unreached cars add up to every car-named entry
        // in the folder.
        EXPECT_EQ(session.CarCount + 1 + session.NotReached(), 25 + static_cast<int>(c.folders.size()));
        EXPECT_EQ(session.ScanStopText(), c.text);
        // A scan that runs to its end leaves nothing out.
        fs::remove(game.Car(c.stop));
        for (const std::string& folder : c.folders) fs::remove(game.Car(folder));
        // After the stopping car and the folder are removed, this scan runs to its end. It must
        // reset the stop count and text left by the previous scan.
        session.Scan(game.Game());
        EXPECT_EQ(session.NotReached(), 0);
        EXPECT_EQ(session.ScanStopText(), "");
    }
}

TEST(GameCars, ARowOfNoCarTouchesNoFileAndSaysSo)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("First"));
    game.AddCar("b.ais", CarBytes("Second"));
    GameCars session;
    session.Scan(game.Game());
    const auto before = Snapshot(game.root.Path());
    // With two cars the valid rows are 0 and 1. The values -1, 2, 3 and 1000 cover "nothing
    // selected" and "past the end".
    for (int row : {-1, 2, 3, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ErrorOf([&] { session.CarFileOfRow(row); }), "Select a car in the list first");
        EXPECT_EQ(ErrorOf([&] { session.Update(row, PatchMode::LowSpeed); }), "Select a car in the list first");
        EXPECT_EQ(ErrorOf([&] { session.Restore(row); }), "Select a car in the list first");
    }
    // The snapshots taken before and after must match, which proves the refused calls wrote,
    // renamed and deleted nothing.
    EXPECT_EQ(Snapshot(game.root.Path()), before);
}

TEST(GameCars, WithNoGameOpenTheHintSaysHowToOpenOne)
{
    const std::string noGame = "No game is open: start Quendrix again and choose the game's Porsche.exe";
    GameFolderFixture game, empty;
    game.AddCar("a.ais", CarBytes("First"));
    std::filesystem::create_directories(empty.CarFolder());
    const auto before = Snapshot(game.root.Path());
    // A cancelled dialog scans nothing; a typed name that is no game lists
    // nothing, silently; a game with its car folder is open, even with no car.
    GameCars cancelled, missing, noCars, listed;
    // A path that is no game does not throw, yet it leaves GameOpen() false.
    missing.Scan(game.root.Text() + "/no such game");
    // An existing but empty car folder counts as an open game that has zero cars.
    noCars.Scan(empty.Game());
    listed.Scan(game.Game());
    const struct {
        const char* name;
        GameCars& session;
        bool open;
    } cases[] = {{"cancelled", cancelled, false}, {"missing", missing, false}, {"no cars", noCars, true},
                 {"listed", listed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.session.GameOpen(), c.open);
        // The hint depends only on whether a game is open. Row -1 stands for an empty selection.
        const std::string hint = c.open ? "Select a car in the list first" : noGame;
        EXPECT_EQ(ErrorOf([&] { c.session.Update(-1, PatchMode::LowSpeed); }), hint);
        EXPECT_EQ(ErrorOf([&] { c.session.Restore(-1); }), hint);
    }
    EXPECT_EQ(Snapshot(game.root.Path()), before);
}

TEST(GameCars, UpdateAndRestoreWorkOnTheCarOfTheRow)
{
    GameFolderFixture game;
    const Bytes first = CarBytes("First");
    // A different seed changes the filler, so the patched bytes and the backup can be told apart
    // from the first car's bytes.
    const Bytes second = CarBytes("Second", 300, 9);
    game.AddCar("a.ais", first);
    game.AddCar("b.ais", second);
    GameCars session;
    session.Scan(game.Game());

    // Row 1 is the second car, b.ais, because slot numbers start at 1 while rows start at 0.
    session.Update(1, PatchMode::EngineSabotage);
    EXPECT_TRUE(session.HasBackup(1));
    EXPECT_FALSE(session.HasBackup(0));
    EXPECT_EQ(ReadBytes(game.Car("a.ais")), first);
    const Bytes patched = ReadBytes(game.Car("b.ais"));
    // EngineSabotage leaves 122 at every fourth byte from 35 through 283.
    for (std::size_t p = 35; p <= 283; p += 4) EXPECT_EQ(patched[p], 122) << p;
    // The backup keeps the same base name with an OLD extension and holds the bytes from before
    // the patch.
    EXPECT_EQ(ReadBytes(game.Car("b.OLD")), second);

    session.Restore(1);
    EXPECT_EQ(ReadBytes(game.Car("b.ais")), second);
    EXPECT_FALSE(fs::exists(game.Car("b.OLD")));
    // Restore consumed the backup, so a second restore has no file to copy back.
    EXPECT_EQ(ErrorOf([&] { session.Restore(1); }), "File not found");
}

// An exact name match wins. Without one, a case-insensitive match is used, but only when it is
// unique.
TEST(GameCars, RowOfACarFileNamePrefersTheExactSpelling)
{
    GameFolderFixture game;
    for (const char* name : {"Turbo.ais", "gt1.ais", "boxster.ais"}) game.AddCar(name, CarBytes(name));
#ifndef _WIN32
    // Two names that differ in letter case only: a POSIX file system keeps both.
    game.AddCar("TURBO.ais", CarBytes("TURBO"));
#endif
    GameCars session;
    session.Scan(game.Game());
    using Match = GameCars::FoundRow::Match;
    struct Case {
        const char* asked;
        const char* found;  // nullptr: no row
        Match match;
    };
    std::vector<Case> cases = {
        {"gt1.ais", "gt1.ais", Match::One}, {"GT1.AIS", "gt1.ais", Match::One}, {"Turbo.ais", "Turbo.ais", Match::One},
        {"gt2.ais", nullptr, Match::None},  {"gt1.ai", nullptr, Match::None},
    };
#ifdef _WIN32
    // Windows file names ignore letter case, so "turbo.AIS" can only mean Turbo.ais.
    cases.push_back({"turbo.AIS", "Turbo.ais", Match::One});
#else
    cases.push_back({"TURBO.ais", "TURBO.ais", Match::One});
    // On POSIX, "turbo.AIS" matches both Turbo.ais and TURBO.ais when case is ignored, so the
    // result is Several with no row.
    cases.push_back({"turbo.AIS", nullptr, Match::Several});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const GameCars::FoundRow found = session.RowOfCarFile(c.asked);
        // ASSERT stops this case on a mismatch, so found.row is never read for a match that has no
        // row.
        ASSERT_EQ(found.match, c.match);
        if (c.found) {
            EXPECT_EQ(session.CarFileOfRow(found.row), c.found);
        }
    }
}

TEST(GameCars, CarFolderTextHasThisSystemsSeparatorsAndNoneAtItsEnds)
{
    const std::string text = CarFolderText();
    const std::string sep(1, FileServices::Separator);
    // The folder text has no separator at its start or end, only the platform's separator between
    // its parts.
    EXPECT_EQ(text, "GAMEDATA" + sep + "Simulation" + sep + "AICarData");
}

TEST(GameCars, ASecondScanStartsAfreshAndAFailedOneLeavesRowsAndFilesInStep)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("First"));
    game.AddCar("b.ais", CarBytes("Second"));
    game.AddCar("c.ais", CarBytes("Third"));
    GameCars session;
    session.Scan(game.Game());
    ASSERT_EQ(session.CarCount, 3);

    // The folder changes under the window: one car gone, one cut short.
    fs::remove(game.Car("c.ais"));
    // The rewrite cuts b.ais to 20 bytes, so the rescan stops at the second car.
    game.AddCar("b.ais", CarBytes("Short", 20));
    // The rescan first drops the three old rows, so only what it read before the stop remains.
    EXPECT_EQ(ErrorOf([&] { session.Scan(game.Game()); }), "Read beyond end of file");
    EXPECT_EQ(session.Rows(), Names{"First"});
    EXPECT_EQ(session.CarCount, 1);
    // The slot count equals CarCount, so rows and car files stay in step after a failure.
    EXPECT_EQ(session.CarFiles.Slots(), 1);
    EXPECT_EQ(ErrorOf([&] { (void)session.CarFiles[2]; }), "No car file in slot 2 of the 1 the scan filled");
    EXPECT_EQ(session.FailedCarFile(), "b.ais");

    // A control that refuses the second row: still one row for one slot.
    game.AddCar("b.ais", CarBytes("Second"));
    ListControl control;
    control.refuseFrom = 1;
    EXPECT_EQ(ErrorOf([&] { session.Scan(game.Game(), &control); }), "Unable to insert a line");
    EXPECT_EQ(session.Rows(), Names{"First"});
    EXPECT_EQ(session.CarCount, 1);
    EXPECT_EQ(session.CarFiles.Slots(), 1);

    // After the refusal, a clean scan must rebuild both rows and slots from scratch.
    session.Scan(game.Game());
    EXPECT_EQ(session.Rows(), (Names{"First", "Second"}));
    EXPECT_EQ(session.CarCount, 2);
    EXPECT_EQ(session.CarFiles[2], "b.ais");
    EXPECT_EQ(ErrorOf([&] { (void)session.CarFiles[3]; }), "No car file in slot 3 of the 2 the scan filled");
    EXPECT_EQ(session.FailedCarFile(), "");
}

// The command line's way: the folder held for the whole run, several cars
// at once by their file names, and the cars gone but for their backups.
TEST(GameCars, AHeldSessionWorksOnCarsByNameThroughItsFolder)
{
    GameFolderFixture game;
    const Bytes first = CarBytes("First"), second = CarBytes("Second", 300, 9);
    game.AddCar("b.ais", second);
    // With a.ais gone, only its backup a.OLD is left: no row lists the car, yet it can still be
    // restored.
    game.AddCar("a.OLD", first);  // a.ais is gone: only its backup is left
    game.AddCar("c.OLD", CarBytes("Third"));
    // A different seed makes c.ais differ from its backup c.OLD, so c counts as a changed car.
    game.AddCar("c.ais", CarBytes("Third", 300, 4));
    {
        GameCars session;
        // Hold returns 0 once the game's car folder is held. It returns non-zero when the folder
        // is missing, as the empty game at the end shows.
        ASSERT_EQ(session.Hold(game.Game()), 0);
        // With no argument, Scan uses the held folder.
        session.Scan();
        EXPECT_EQ(session.Rows(), (Names{"Second", "Third"}));
        EXPECT_EQ(session.UnlistedCarsWithBackups(), Names{"a.ais"});
        // A restore of every car: the listed one by its row, then the one
        // that no row lists, by none.
        const std::vector<GameCars::ChangedCar> changed = session.ChangedCars();
        ASSERT_EQ(changed.size(), 2u);
        EXPECT_EQ(changed[0].row, std::optional<int>(1));
        EXPECT_EQ(changed[0].file, "c.ais");
        EXPECT_EQ(changed[1].row, std::nullopt);
        EXPECT_EQ(changed[1].file, "a.ais");
        EXPECT_TRUE(session.IsUnlistedWithBackup("a.ais"));
        // The unlisted-backup lookup ignores letter case.
        EXPECT_TRUE(session.IsUnlistedWithBackup("A.AIS"));
        EXPECT_FALSE(session.IsUnlistedWithBackup("b.ais"));
        // A name with a path part is never treated as a car in the folder.
        EXPECT_FALSE(session.IsUnlistedWithBackup("../a.ais"));
        EXPECT_EQ(session.BackupState("b.ais").kind, BackupLook::Kind::None);
        EXPECT_EQ(session.BackupState("c.ais").kind, BackupLook::Kind::Backup);

        // The list form returns one text per name, in the order given; an empty text means that
        // car succeeded.
        const Names failures = TextsOf(session.Update({"b.ais", "nosuch.ais"}, PatchMode::MediumSpeed));
        ASSERT_EQ(failures.size(), 2u);
        EXPECT_EQ(failures[0], "");
        EXPECT_NE(failures[1], "");
        EXPECT_EQ(session.StateOf("b.ais").modes, std::vector<PatchMode>{PatchMode::MediumSpeed});
        // Row 0 is b.ais in this scan, because a.ais has no row.
        EXPECT_TRUE(session.HasBackup(0));

        // The restore rebuilds a.ais from a.OLD even though no row lists it. It also undoes the
        // update just made to b.ais.
        EXPECT_EQ(TextsOf(session.Restore({"a.ais", "b.ais"})), (Names{"", ""}));
        // The shown name is read from the car file that the restore brought back.
        EXPECT_EQ(session.ShownNameOfCarFile("a.ais"), "First");
    }
    EXPECT_EQ(ReadBytes(game.Car("a.ais")), first);
    EXPECT_EQ(ReadBytes(game.Car("b.ais")), second);
    // The restored cars no longer have backups. c.OLD remains because c.ais was never restored.
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "c.ais", "c.OLD"}));

    // Once the session is gone, so is its hold: the window's way works again.
    GameCars window;
    // The session above has been destroyed, which released its hold, so a plain scan and update
    // work again.
    window.Scan(game.Game());
    EXPECT_EQ(TextsOf(window.Update({"b.ais"}, PatchMode::LowSpeed)), Names{""});
    EXPECT_EQ(window.BackupState("b.ais").kind, BackupLook::Kind::Backup);

    GameFolderFixture empty;
    // Only GAMEDATA exists here, without Simulation/AICarData, so Hold must fail.
    fs::create_directories(empty.root.Path() / "GAMEDATA");
    GameCars none;
    EXPECT_NE(none.Hold(empty.Game()), 0);
}

TEST(BackupNames, TheCarOfABackupNameUndoesBackupFileName)
{
    // Any letter case of ".OLD" maps to ".ais", even with an empty base name. Anything without
    // that exact final extension maps to "".
    const std::pair<const char*, const char*> cases[] = {
        {"carrera.OLD", "carrera.ais"}, {"Turbo.old", "Turbo.ais"}, {"x.oLd", "x.ais"}, {".OLD", ".ais"},
        {"carrera.ais", ""}, {"OLD", ""}, {"carreraOLD", ""}, {"carrera.OLD.tmp", ""}, {"", ""},
    };
    for (const auto& [backup, car] : cases) EXPECT_EQ(CarFileNameOfBackup(backup), car) << backup;
    // The round trip is compared ignoring case, since the rename does not have to keep the
    // extension's original spelling.
    for (const char* car : {"carrera.ais", "GT1.AIS", "a.ais"})
        EXPECT_TRUE(SameIgnoringCase(CarFileNameOfBackup(BackupFileName(car)), car)) << car;
}

}  // namespace
