// The commands of quendrix-cli in the test's own process, on real game
// folders: what each prints on its two streams, its exit status, and what it
// does to the car files.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CarFilePaths.h"
#include "CarModes.h"
#include "CarPatcher.h"
#include "CarState.h"
#include "CommandRun.h"
#include "HelpText.h"
#include "CommandSupport.h"
#include "Console.h"
#include "GameCars.h"
#include "IoError.h"
#include "PrintableText.h"
#include "ProgramArguments.h"
#include "VirtualStore.h"

namespace {

using namespace clirun;

const std::string NothingToRestore = "quendrix-cli: no car has a backup: there is nothing to restore\n";

std::string Row(int row, const std::string& file, const std::string& name, const std::string& backup)
{
    return std::to_string(row) + "\t" + file + "\t" + name + "\t" + backup + "\n";
}

std::string Row(int row, const std::string& file, const std::string& name, bool backup)
{
    return Row(row, file, name, std::string(backup ? "yes" : "no"));
}

// A game with three cars, listed as alpha.ais, Beta.AIS, gamma.ais.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.AddCar("alpha.ais", alpha);
        game.AddCar("Beta.AIS", beta);
        game.AddCar("gamma.ais", gamma);
    }

    bool Backup(const std::string& name) const { return fs::exists(game.Car(name)); }
    Bytes Car(const std::string& name) const { return ReadBytes(game.Car(name)); }
    std::string Folder() const { return game.root.Path().string(); }

    GameFolderFixture game;
    const Bytes alpha = CarBytes("Alpha 911", 300, 1);
    const Bytes beta = CarBytes("Stra\xDF" "e", 300, 2);  // Windows-1252 sharp s
    const Bytes gamma = CarBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ    ", 310, 3);  // no zero byte
    const std::string alphaName = "Alpha 911";
    const std::string betaName = "Stra\xC3\x9F" "e";
    const std::string gammaName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ    ";
};


TEST_F(Cli, ListShowsEveryCarAsOneTabSeparatedLine)
{
    game.AddCar("delta.ais", CarBytes("Tab\there\nnext", 300, 4));
    WriteBytes(game.Car("gamma.OLD"), CarBytes("Gamma", 30));

    Result r = RunCommand({"list", Folder()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                         Row(3, "delta.ais", "Tab\xEF\xBF\xBDhere\xEF\xBF\xBDnext", false) +
                         Row(4, "gamma.ais", gammaName, true));
}

// The BACKUP column judges the backup name as the update and the restore do.
TEST_F(Cli, ListSaysWhatStandsAtTheBackupNameWhereItIsNoBackup)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string column;
    };
    const Case cases[] = {
        {"a file of 29 bytes", [](const fs::path& at) { WriteBytes(at, Bytes(29, 'x')); }, "backup too short"},
        {"a folder", [](const fs::path& at) { fs::create_directories(at); }, "backup is not a plain file"},
        {"a pipe", [](const fs::path& at) { mkfifo(at.c_str(), 0644); }, "backup is not a plain file"},
        {"a link to a copy of the car",
         [this](const fs::path& at) {
             WriteBytes(game.root.Path() / "copy", gamma);
             fs::create_symlink(game.root.Path() / "copy", at);
         },
         "backup is not a plain file"},
        {"a link that leads nowhere", [](const fs::path& at) { fs::create_symlink("nowhere", at); },
         "backup is not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(game.Car("gamma.OLD"));
        fs::remove(game.root.Path() / "copy");
        c.make(game.Car("gamma.OLD"));
        Result r = RunCommand({"list", Folder()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                             Row(3, "gamma.ais", gammaName, c.column));
        Result status = RunCommand({"status", Folder(), "gamma.ais"});
        EXPECT_EQ(status.out, "3\tgamma.ais\t" + gammaName + "\t" + c.column + "\n");
        EXPECT_EQ(status.err, "quendrix-cli: gamma.ais: " + c.column + ".\n");
        EXPECT_EQ(status.status, 1);
    }
}

// Names are shown as UTF-8: bytes that are no UTF-8 and control characters,
// C1 ones included, become U+FFFD, each on its own.
TEST_F(Cli, FileNamesThatAreNoUtf8AreShownWithReplacementCharacters)
{
    game.AddCar("bad\xFF\xC3.ais", CarBytes("Bad", 300));
    game.AddCar("c1\xC2\x9B" "x.ais", CarBytes("C1", 300));
    game.AddCar("\xC3\xA9t\xC3\xA9.ais", CarBytes("Ete", 300));
    Result r = RunCommand({"list", Folder()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\tbad\xEF\xBF\xBD\xEF\xBF\xBD.ais\tBad\tno\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tc1\xEF\xBF\xBDx.ais\tC1\tno\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t\xC3\xA9t\xC3\xA9.ais\tEte\tno\n"), std::string::npos) << r.out;
}

TEST_F(Cli, GameIsTheFolderOrThePathOfTheExecutableInIt)
{
    WriteBytes(game.root.Path() / "Porsche.exe", {});
    const std::string expected = Row(1, "alpha.ais", alphaName, false) +
                                 Row(2, "Beta.AIS", betaName, false) + Row(3, "gamma.ais", gammaName, false);
    struct Case {
        std::string game;
        fs::path cwd;
    };
    const Case cases[] = {
        {Folder(), {}},
        {Folder() + "/", {}},
        {Folder() + "/Porsche.exe", {}},
        {Folder() + "/PORSCHE.EXE", {}},    // only its folder counts, so it need not exist
        {Folder() + "/GAMEDATA/..", {}},
        {".", game.root.Path()},
        {"Porsche.exe", game.root.Path()},  // a bare name: the current folder
    };
    for (const Case& c : cases) {
        Result r = RunCommand({"list", c.game}, c.cwd);
        EXPECT_EQ(r.status, 0) << c.game;
        EXPECT_EQ(r.err, "") << c.game;
        EXPECT_EQ(r.out, expected) << c.game;
    }
}

TEST_F(Cli, UpdateByNameAndByNumberInEachMode)
{
    for (const char* mode : {"low", "medium", "sabotage"}) {
        SCOPED_TRACE(mode);
        GameFolderFixture fresh;
        fresh.AddCar("alpha.ais", alpha);
        fresh.AddCar("Beta.AIS", beta);
        fresh.AddCar("gamma.ais", gamma);

        // Row 3 first, then Beta twice, in another letter case: each car once, in the order named.
        Result r = RunCommand({"update", fresh.root.Path().string(), "--mode", mode, "3", "beta.ais", "BETA.AIS"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, Row(3, "gamma.ais", gammaName, true) + Row(2, "Beta.AIS", betaName, true));

        EXPECT_EQ(ReadBytes(fresh.Car("Beta.AIS")), Patched(beta, mode));
        EXPECT_EQ(ReadBytes(fresh.Car("gamma.ais")), Patched(gamma, mode));
        EXPECT_EQ(ReadBytes(fresh.Car("Beta.OLD")), beta);
        EXPECT_EQ(ReadBytes(fresh.Car("gamma.OLD")), gamma);
        EXPECT_EQ(ReadBytes(fresh.Car("alpha.ais")), alpha);
        EXPECT_FALSE(fs::exists(fresh.Car("alpha.OLD")));
    }
}

// The mode's word, as a CAR, in any letter case, in both spellings of the
// option; a word that is no mode in any case is still refused.
TEST_F(Cli, TheModeWordIsTakenInAnyLetterCase)
{
    struct Case {
        std::vector<std::string> option;
        const char* mode;
    };
    const Case cases[] = {
        {{"--mode", "LOW"}, "low"},
        {{"--mode=Medium"}, "medium"},
        {{"--mode", "sabotagE"}, "sabotage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.back());
        GameFolderFixture fresh;
        fresh.AddCar("alpha.ais", alpha);
        std::vector<std::string> call = {"update", fresh.Game()};
        call.insert(call.end(), c.option.begin(), c.option.end());
        call.push_back("1");
        const Result r = RunCommand(call);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, true));
        EXPECT_EQ(ReadBytes(fresh.Car("alpha.ais")), Patched(alpha, c.mode));
        EXPECT_EQ(RunCommand({"status", fresh.Game()}).out, Row(1, "alpha.ais", alphaName, std::string(c.mode)));
    }
    const Result wrong = RunCommand({"update", Folder(), "--mode", "LOWER", "1"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err.rfind("quendrix-cli: unknown mode \"LOWER\" (low, medium or sabotage)\n", 0), 0u) << wrong.err;
    EXPECT_EQ(Car("alpha.ais"), alpha);
}

TEST_F(Cli, UpdatesOfAllCarsAddUpAndRestoreAllBringsTheOriginalsBack)
{
    const std::string all = Row(1, "alpha.ais", alphaName, true) + Row(2, "Beta.AIS", betaName, true) +
                            Row(3, "gamma.ais", gammaName, true);
    Result low = RunCommand({"update", Folder(), "--all", "--mode", "low"});
    EXPECT_EQ(low.status, 0);
    EXPECT_EQ(low.out, all);
    Result medium = RunCommand({"update", Folder(), "--mode=medium", "--all"});
    EXPECT_EQ(medium.status, 0);
    EXPECT_EQ(medium.out, all);
    EXPECT_EQ(low.err + medium.err, "");

    EXPECT_EQ(Car("alpha.ais"), Patched(Patched(alpha, "low"), "medium"));
    EXPECT_EQ(Car("gamma.ais"), Patched(Patched(gamma, "low"), "medium"));
    // The backups still hold the cars from before the first update.
    EXPECT_EQ(Car("alpha.OLD"), alpha);
    EXPECT_EQ(Car("Beta.OLD"), beta);

    Result restore = RunCommand({"restore", Folder(), "--all"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(restore.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                               Row(3, "gamma.ais", gammaName, false));
    EXPECT_EQ(Car("alpha.ais"), alpha);
    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("gamma.ais"), gamma);
    for (const char* backup : {"alpha.OLD", "Beta.OLD", "gamma.OLD"}) EXPECT_FALSE(Backup(backup)) << backup;

    // No backup left: nothing to do, said so, and that is no failure.
    Result again = RunCommand({"restore", Folder(), "--all"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, NothingToRestore);
}

TEST_F(Cli, RestoreOfACarWithoutBackupFailsAndTheOthersAreRestored)
{
    ASSERT_EQ(RunCommand({"update", Folder(), "--mode", "sabotage", "1", "3"}).status, 0);
    const Bytes gammaPatched = Car("gamma.ais");

    Result r = RunCommand({"restore", Folder(), "ALPHA.AIS", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false));
    EXPECT_EQ(r.err, "quendrix-cli: Beta.AIS: No backup to restore: Beta.OLD does not exist.\n");
    EXPECT_EQ(Car("alpha.ais"), alpha);
    EXPECT_FALSE(Backup("alpha.OLD"));
    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("gamma.ais"), gammaPatched);
    EXPECT_EQ(Car("gamma.OLD"), gamma);
}

// Players name cars as the game shows them, without ".ais"; a name that
// matches nothing gets the names it is nearest to.
TEST_F(Cli, ACarMayBeNamedWithoutItsAisAndAMissOffersTheNearestNames)
{
    game.AddCar("gt1.ais", CarBytes("GT1", 300, 5));
    Result r = RunCommand({"update", Folder(), "--mode", "low", "alpha", "BETA", "Gamma.AIS", "gt1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, true) + Row(2, "Beta.AIS", betaName, true) +
                         Row(3, "gamma.ais", gammaName, true) + Row(4, "gt1.ais", "GT1", true));
    EXPECT_EQ(Car("Beta.AIS"), Patched(beta, "low"));

    struct Case {
        const char* car;
        const char* says;
    };
    const Case cases[] = {
        {"alpah", "No car of that file name in the list; nearest: alpha.ais."},  // two letters swapped
        {"betta.ais", "No car of that file name in the list; nearest: Beta.AIS."},
        {"g", "No car of that file name in the list; 'quendrix-cli list GAME' shows them."},
        {"GAM", "No car of that file name in the list; nearest: gamma.ais."},  // the start of a name
        {"gt", "No car of that file name in the list; nearest: gt1.ais."},
        {"gamme", "No car of that file name in the list; nearest: gamma.ais."},
        {"ta", "No car of that file name in the list; 'quendrix-cli list GAME' shows them."},
        {"alpha.old", "No car of that file name in the list; nearest: alpha.ais."},
        {"carrera", "No car of that file name in the list; 'quendrix-cli list GAME' shows them."},
    };
    for (const Case& c : cases) {
        const Result miss = RunCommand({"status", Folder(), c.car});
        EXPECT_EQ(miss.status, 1) << c.car;
        EXPECT_EQ(miss.out, "") << c.car;
        EXPECT_EQ(miss.err, std::string("quendrix-cli: ") + c.car + ": " + c.says + "\n");
    }

    // A car whose file is gone comes back from its backup by its name alone.
    fs::remove(game.Car("gt1.ais"));
    const Result back = RunCommand({"restore", Folder(), "gt1"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "-\tgt1.ais\tGT1\tno\n");
    EXPECT_EQ(Car("gt1.ais"), CarBytes("GT1", 300, 5));
}

// A terminal says which backup is missing; the window keeps "File not found."
TEST_F(Cli, RestoreOfACarWithoutBackupNamesTheBackupItLacks)
{
    WriteBytes(game.Car("gamma.OLD"), gamma);
    fs::create_directory(game.Car("alpha.OLD"));
    Result r = RunCommand({"restore", Folder(), "beta", "1", "gamma"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(3, "gamma.ais", gammaName, false));
    // Something at the backup name that is no backup is told as it was, not as missing.
    const std::string alphaRefused = RunCommand({"restore", Folder(), "alpha.ais"}).err;
    EXPECT_EQ(r.err, "quendrix-cli: Beta.AIS: No backup to restore: Beta.OLD does not exist.\n" + alphaRefused);
    EXPECT_EQ(alphaRefused.find("No backup to restore"), std::string::npos) << alphaRefused;
    EXPECT_NE(alphaRefused, "");
    EXPECT_EQ(Car("Beta.AIS"), beta);
}

// A GAME that names a folder of the car folder's path is its game folder;
// where the folder above is no game folder, GAME is refused as before.
TEST_F(Cli, AGameInsideTheCarFolderPathIsTheGameFolderAboveIt)
{
    const std::string sep(1, FileServices::Separator);
    const std::string listed = RunCommand({"list", Folder()}).out;
    ASSERT_EQ(listed, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                          Row(3, "gamma.ais", gammaName, false));
    for (const std::string& tail : std::vector<std::string>{"GAMEDATA", "gamedata" + sep, "GAMEDATA" + sep + "SIMULATION",
                                   "GAMEDATA" + sep + "Simulation" + sep + "AICarData" + sep}) {
        const Result r = RunCommand({"list", Folder() + sep + tail});
        EXPECT_EQ(r.status, 0) << tail << ": " << r.err;
        EXPECT_EQ(r.out, listed) << tail;
    }
    // The same names elsewhere: a GAMEDATA without its car folder, a car
    // folder path in the wrong order.
    TempFolder other;
    fs::create_directories(other.Path() / "GAMEDATA" / "Simulation");
    fs::create_directories(other.Path() / "Simulation" / "GAMEDATA" / "Simulation" / "AICarData" / "AICarData");
    for (const fs::path& game : {other.Path() / "GAMEDATA", other.Path() / "GAMEDATA" / "Simulation",
                                 other.Path() / "Simulation" / "GAMEDATA" / "Simulation" / "AICarData" / "AICarData"}) {
        const Result r = RunCommand({"list", game.string()});
        EXPECT_EQ(r.status, 2) << game;
        EXPECT_EQ(r.err, "quendrix-cli: \"" + game.string() + "\" is no game folder: it has no " + CarFolderText() +
                             " folder\n");
    }
}

// Standard output holds nothing but result lines, also when cars fail.
void ExpectOnlyResultLines(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_EQ(fields[0].find_first_not_of("0123456789"), std::string::npos) << line;
        EXPECT_TRUE(fields[3] == "yes" || fields[3] == "no") << line;
    }
}

TEST_F(Cli, ACarWithoutPossibleBackupFailsAlonePrintedApartFromTheResults)
{
    fs::create_directories(game.Car("Beta.OLD"));  // a folder where the backup would go

    Result r = RunCommand({"update", Folder(), "--mode", "low", "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, true) + Row(3, "gamma.ais", gammaName, true));
    ExpectOnlyResultLines(r.out);
    EXPECT_EQ(r.err, "quendrix-cli: Beta.AIS: Beta.OLD is a folder, not a backup of the car; Beta.OLD was left "
                     "as it is and nothing was changed.\n");

    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("alpha.ais"), Patched(alpha, "low"));
    EXPECT_EQ(Car("gamma.ais"), Patched(gamma, "low"));
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(game.CarFolder())) entries.insert(entry.path().filename());
    EXPECT_EQ(entries, (std::set<std::string>{"alpha.ais", "alpha.OLD", "Beta.AIS", "Beta.OLD", "gamma.ais",
                                              "gamma.OLD"}));
}

// A number that names no row is told with the rows there are, by every
// command that takes rows, in a list of many cars, of one and of none.
TEST(CliRows, ANumberThatNamesNoRowIsToldWithTheRowsThereAre)
{
    struct Case {
        int cars;
        const char* typed;
        std::string rows;
    };
    const Case cases[] = {
        {3, "4", "the list has rows 1 to 3"},
        {3, "0", "the list has rows 1 to 3"},
        {3, "0000000000000000000001000", "the list has rows 1 to 3"},
        {1, "2", "the list has row 1 only"},
        {0, "1", "there are no cars in it"},
    };
    for (const Case& c : cases) {
        GameFolderFixture game;
        fs::create_directories(game.CarFolder());
        for (int car = 1; car <= c.cars; ++car)
            game.AddCar("car" + std::to_string(car) + ".ais", CarBytes("Car " + std::to_string(car)));
        const std::vector<std::vector<std::string>> calls = {
            {"status", game.Game(), c.typed},
            {"update", game.Game(), "--mode", "low", c.typed},
            {"restore", game.Game(), c.typed},
        };
        for (const std::vector<std::string>& call : calls) {
            SCOPED_TRACE(call[0] + " " + c.typed + " of " + std::to_string(c.cars));
            const Result r = RunCommand(call);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "quendrix-cli: " + std::string(c.typed) + ": No row of that number in the list; " + c.rows +
                                 ".\n");
        }
        EXPECT_EQ(Entries(game.CarFolder()).size(), static_cast<std::size_t>(c.cars));
    }
}

// restore --all where no car has a backup does nothing and says so, as no
// failure; where the list stopped at a car, that stop is what it tells.
TEST(CliRestoreAll, NothingToRestoreIsToldOnStandardError)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> cars;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"cars without backups", {{"a.ais", CarBytes("A")}, {"b.ais", CarBytes("B")}}, 0, NothingToRestore},
        {"no cars at all", {}, 0, NothingToRestore},
        {"a list that stops at its first car", {{"a.ais", CarBytes("A", 20)}}, 1,
         "quendrix-cli: a.ais: Read beyond end of file; the list stopped at this car, the last one: it was not "
         "listed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        fs::create_directories(game.CarFolder());
        for (const auto& [file, bytes] : c.cars) game.AddCar(file, bytes);
        const Result r = RunCommand({"restore", game.Game(), "--all"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Entries(game.CarFolder()).size(), c.cars.size());
    }
}

TEST_F(Cli, CarsThatNameNoRowFailAndTheOthersAreDone)
{
    Result r = RunCommand({"update", Folder(), "--mode", "low", "nosuch.ais", "0", "1", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, true));
    EXPECT_EQ(r.err, "quendrix-cli: nosuch.ais: No car of that file name in the list; 'quendrix-cli list GAME' "
                     "shows them.\n"
                     "quendrix-cli: 0: No row of that number in the list; the list has rows 1 to 3.\n"
                     "quendrix-cli: 4: No row of that number in the list; the list has rows 1 to 3.\n");
    EXPECT_EQ(Car("alpha.ais"), Patched(alpha, "low"));
    EXPECT_EQ(Car("Beta.AIS"), beta);
}

// As in the window, a car file the scan cannot read ends the list there.
TEST(CliScan, AnUnreadableCarEndsTheListAndOnlyTheCarsBeforeItCanBeChanged)
{
    struct Case {
        const char* kind;
        void (*make)(const GameFolderFixture&);
        const char* text;
    };
    const Case cases[] = {
        {"20 bytes", [](const GameFolderFixture& g) { g.AddCar("beta.ais", CarBytes("Beta", 20)); },
         "Read beyond end of file"},
        {"read-only",
         [](const GameFolderFixture& g) {
             g.AddCar("beta.ais", CarBytes("Beta"));
             MakeReadOnly(g.Car("beta.ais"));
         },
         "File access denied"},
        {"folder", [](const GameFolderFixture& g) { fs::create_directories(g.Car("beta.ais")); },
         "File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GameFolderFixture game;
        const Bytes alpha = CarBytes("Alpha"), gamma = CarBytes("Gamma");
        game.AddCar("alpha.ais", alpha);
        c.make(game);
        game.AddCar("gamma.ais", gamma);
        const std::string folder = game.root.Path().string();
        // The car it stopped at, and what it left out.
        const std::string scanError = std::string("quendrix-cli: beta.ais: ") + c.text +
                                      "; the list stopped at this car: 2 cars were not listed, this one and the 1 "
                                      "after it.\n";

        Result list = RunCommand({"list", folder});
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(list.out, Row(1, "alpha.ais", "Alpha", false));
        EXPECT_EQ(list.err, scanError);

        Result all = RunCommand({"update", folder, "--mode", "medium", "--all"});
        EXPECT_EQ(all.status, 1);
        EXPECT_EQ(all.out, Row(1, "alpha.ais", "Alpha", true));
        EXPECT_EQ(all.err, scanError);
        EXPECT_EQ(ReadBytes(game.Car("alpha.ais")), Patched(alpha, "medium"));

        Result named = RunCommand({"update", folder, "--mode", "low", "gamma.ais"});
        EXPECT_EQ(named.status, 1);
        EXPECT_EQ(named.out, "");
        EXPECT_EQ(named.err, scanError + "quendrix-cli: gamma.ais: Not in the list, which stopped at beta.ais.\n");
        Result numbered = RunCommand({"update", folder, "--mode", "low", "2"});
        EXPECT_EQ(numbered.err,
                  scanError + "quendrix-cli: 2: No row of that number in the list, which stopped at beta.ais; the "
                              "list has row 1 only.\n");
        EXPECT_EQ(ReadBytes(game.Car("gamma.ais")), gamma);
        EXPECT_FALSE(fs::exists(game.Car("beta.OLD")));
        EXPECT_FALSE(fs::exists(game.Car("gamma.OLD")));
    }
}

TEST_F(Cli, WrongCallsExitWithTwoAndAUsageLineAndTouchNothing)
{
    const std::string g = Folder();
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"frobnicate", g},
        {"list"},
        {"list", g, "1"},
        {"list", g, "--all"},
        {"list", g, "--mode", "low"},
        {"update", g, "1"},
        {"update", g, "--mode", "fast", "1"},
        {"update", g, "1", "--mode"},
        {"update", g, "--mode", "low"},
        {"update", g, "--mode", "low", "--all", "2"},
        {"update", g, "--mode", "low", "--mode", "medium", "1"},
        {"update", g, "--mode", "low", "--force", "1"},
        {"update", "", "--mode", "low", "1"},
        {"update", g, "--mode", "low", ""},
        {"restore", g},
        {"restore", g, "--mode", "low", "1"},
        {"restore", "--all"},
        {"help", "frobnicate"},
    };
    for (const auto& call : calls) {
        std::string shown;
        for (const std::string& a : call) shown += "[" + a + "]";
        Result r = RunCommand(call);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("quendrix-cli: ", 0), 0u) << shown << r.err;
        EXPECT_NE(r.err.find("\nusage: quendrix-cli "), std::string::npos) << shown << r.err;
    }
    EXPECT_EQ(Car("alpha.ais"), alpha);
    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("gamma.ais"), gamma);
    EXPECT_FALSE(Backup("alpha.OLD") || Backup("Beta.OLD") || Backup("gamma.OLD"));
}

// What each command takes, told in its own words, and the usage line of the
// command the call names (the short usage of them all where it names none).
TEST_F(Cli, AWrongCallSaysWhatItsCommandTakes)
{
    const std::string g = Folder();
    const std::string all = "usage: quendrix-cli list|status|update|restore GAME ... | games "
                            "(quendrix-cli --help tells more)\n";
    const std::string list = "usage: quendrix-cli list GAME\n";
    const std::string status = "usage: quendrix-cli status GAME [CAR...]\n";
    const std::string update = "usage: quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)\n";
    const std::string games = "usage: quendrix-cli games\n";
    struct Case {
        std::vector<std::string> call;
        std::string err;
    };
    const Case cases[] = {
        {{}, "quendrix-cli: no command given\n" + all},
        {{"help", "frobnicate"}, "quendrix-cli: help takes one command: list, status, update, restore or games\n" + all},
        {{"list", g, "--all"}, "quendrix-cli: --all is not for list, which shows every car\n" + list},
        {{"list", g, "--mode", "low"}, "quendrix-cli: --mode is for update only\n" + list},
        {{"status", g, "--all"},
         "quendrix-cli: --all is not for status, which shows every car when no CAR is named\n" + status},
        {{"status", g, "1", ""}, "quendrix-cli: a CAR is empty\n" + status},
        {{"games", "--all"}, "quendrix-cli: games takes no --all\n" + games},
        {{"games", "--mode=low"}, "quendrix-cli: --mode is for update only\n" + games},
        {{"games", g}, "quendrix-cli: unexpected argument \"" + g + "\"\n" + games},
        {{"update", g, "--all"}, "quendrix-cli: --mode is missing\n" + update},
        {{"update", g, "--mode", "medium"}, "quendrix-cli: no CAR given (name cars, or give --all)\n" + update},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.call) shown += "[" + a + "]";
        const Result r = RunCommand(c.call);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err, c.err) << shown;
    }
}

TEST(CliGame, AGameWithoutCarFolderOrThatIsNotThereExitsWithTwo)
{
    TempFolder empty;
    fs::create_directories(empty.Path() / "GAMEDATA" / "Simulation");
    const std::string folder = empty.Path().string();
    WriteBytes(empty.Path() / "Porsche.exe", {});
    const std::string noCarFolder = "it has no GAMEDATA/Simulation/AICarData folder\n";
    const std::string notThere = "\" does not exist\n";
    struct Case {
        std::vector<std::string> call;
        std::string says;
    };
    const Case cases[] = {
        {{"list", folder}, noCarFolder},
        {{"list", folder + "/Porsche.exe"}, noCarFolder},
        {{"restore", folder, "1"}, noCarFolder},
        {{"update", folder + "/missing/Porsche.exe", "--mode", "low", "--all"}, notThere},
        {{"list", folder + "/porsche.exe.typo"}, notThere},
        // Never the current folder, where the cars of a game may lie.
        {{"update", "typo", "--mode", "sabotage", "--all"}, notThere},
        {{"list", "/" + std::string(5000, 'x')}, "\" is a path too long for this system\n"},
    };
    GameFolderFixture game;
    game.AddCar("car1.ais", CarBytes("Car one"));
    for (const Case& c : cases) {
        Result r = RunCommand(c.call, game.root.Path());
        EXPECT_EQ(r.status, 2) << c.call[1];
        EXPECT_EQ(r.out, "") << c.call[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), CarBytes("Car one"));
    EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
}

TEST(CliHelp, EachCommandHasItsHelpOnStandardOutput)
{
    struct Case {
        std::vector<std::string> call;
        const char* first;
    };
    const Case cases[] = {
        {{"--help"}, "usage: quendrix-cli list GAME\n"},
        {{"-h"}, "usage: quendrix-cli list GAME\n"},
        {{"help"}, "usage: quendrix-cli list GAME\n"},
        {{"list", "--help"}, "usage: quendrix-cli list GAME\n\n"},
        {{"help", "update"}, "usage: quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)\n\n"},
        // Help wins over a call that is still wrong.
        {{"update", "--mode", "fast", "-h"},
         "usage: quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)\n\n"},
        {{"restore", "GAME", "--help"}, "usage: quendrix-cli restore GAME (CAR... | --all)\n\n"},
    };
    for (const Case& c : cases) {
        Result r = RunCommand(c.call);
        EXPECT_EQ(r.status, 0) << c.call[0];
        EXPECT_EQ(r.err, "") << c.call[0];
        EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << r.out;
    }
    // The general help names every way of asking for help that the cases above use.
    const std::string general = RunCommand({"--help"}).out;
    for (const char* line : {"quendrix-cli COMMAND --help\n", "quendrix-cli help [COMMAND]\n", "quendrix-cli --help\n"})
        EXPECT_NE(general.find("\n       " + std::string(line)), std::string::npos) << line << general;
    // The format of the result lines is told where they are printed.
    for (const char* command : {"list", "update", "restore"})
        EXPECT_NE(RunCommand({command, "--help"}).out.find("four fields separated by tabs"), std::string::npos) << command;
}

// The version is the project's, as the packages name it.
TEST(CliVersion, VersionPrintsTheProjectVersionAndNothingElse)
{
    Result r = RunCommand({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quendrix-cli " QUENDRIX_VERSION_TEXT "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(RunCommand({"--help"}).out.find("quendrix-cli --version\n"), std::string::npos);
    // Anything after it is a wrong call, not a version.
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"--version", "list"}, std::vector<std::string>{"--version", "--version"}}) {
        Result wrong = RunCommand(call);
        EXPECT_EQ(wrong.status, 2) << call[1];
        EXPECT_EQ(wrong.out, "") << call[1];
        EXPECT_EQ(wrong.err.rfind("quendrix-cli: --version takes no arguments\nusage: ", 0), 0u) << wrong.err;
    }
}


// Leftovers and planted names never receive a byte: the temporary files are
// the run's own, made new, and what killed runs left of them goes away.
TEST(CliSafety, PlantedAndLeftoverTemporaryNamesAreNeverWrittenThrough)
{
    OneCar game;
    const fs::path victim = game.root.Path() / "victim";
    WriteBytes(victim, {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
    for (const char* planted : {"car1.OLD.tmp", "car1.ais.tmp", ".quendrix-1-1.tmp", ".quendrix-99999-7.tmp"})
        fs::create_symlink(victim, game.Car(planted));
    WriteBytes(game.Car(".quendrix-12-3.tmp"), Bytes(50, 'x'));  // a killed run's half copy
    // The user's own files, named like ours but for the digits.
    for (const char* own : {".quendrix-abc.tmp", ".quendrix-12-.tmp", ".quendrix--3.tmp"})
        WriteBytes(game.Car(own), Bytes(40, 'u'));

    Result update = RunCommand({"update", game.Folder(), "--mode", "low", "car1.ais"});
    EXPECT_EQ(update.status, 0) << update.err;
    Result restore = RunCommand({"restore", game.Folder(), "car1.ais"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(ReadBytes(victim), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
    EXPECT_TRUE(fs::is_symlink(game.Car("car1.OLD.tmp")));  // not ours: left alone
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "car1.OLD.tmp", "car1.ais.tmp", ".quendrix-abc.tmp",
                                                    ".quendrix-12-.tmp", ".quendrix--3.tmp"}));
    EXPECT_EQ(ReadBytes(game.Car(".quendrix-abc.tmp")), Bytes(40, 'u'));
}

// Car names up to the system's 255-byte limit get their backups and back.
TEST(CliSafety, CarNamesAtTheNameLimitAreBackedUpAndRestored)
{
    for (std::size_t length : {251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        OneCar game;
        const std::string car = std::string(length - 4, 'n') + ".ais";
        game.AddCar(car, game.original);
        Result update = RunCommand({"update", game.Folder(), "--mode", "sabotage", car});
        EXPECT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(ReadBytes(game.Car(BackupFileName(car))), game.original);
        Result restore = RunCommand({"restore", game.Folder(), car});
        EXPECT_EQ(restore.status, 0) << restore.err;
        EXPECT_EQ(ReadBytes(game.Car(car)), game.original);
        EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", car}));
    }
}

// A car file that is a link: the update writes where it leads, and the
// restore puts the original bytes back there and keeps the link.
TEST(CliSafety, ACarThatIsALinkIsRestoredWhereItLeads)
{
    OneCar game;
    const fs::path elsewhere = game.root.Path() / "elsewhere.ais";
    WriteBytes(elsewhere, game.original);
    fs::create_symlink(elsewhere, game.Car("linked.ais"));
    ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "low", "linked.ais"}).status, 0);
    EXPECT_EQ(ReadBytes(elsewhere), Patched(game.original, "low"));
    Result r = RunCommand({"restore", game.Folder(), "linked.ais"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(game.Car("linked.ais")));
    EXPECT_EQ(fs::read_symlink(game.Car("linked.ais")), elsewhere);
    EXPECT_EQ(ReadBytes(elsewhere), game.original);
    EXPECT_FALSE(fs::exists(game.Car("linked.OLD")));
}

// A car whose file is a backup: list and status never call it a car with a
// backup, update and restore (by name or --all) refuse it by name and change
// nothing, and the other cars are done; the backup's own car is restored
// through its own name.
TEST(CliSafety, ACarThatIsABackupIsRefusedByEveryCommand)
{
    struct Case {
        const char* label;
        bool hard;
        const char* car;
        std::string words;
    };
    const Case cases[] = {
        {"link to its own backup", false, "car1.ais", "leads to car1.OLD, its own backup"},
        {"second name of its own backup", true, "car1.ais", "leads to car1.OLD, its own backup"},
        {"link to another car's backup", false, "a.ais", "leads to car1.OLD, the backup of car1.ais"},
        {"second name of another car's backup", true, "a.ais", "leads to car1.OLD, the backup of car1.ais"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OneCar game;
        const Bytes second = CarBytes("Car two", 300, 4);
        game.AddCar("car2.ais", second);
        ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "medium", "car1.ais"}).status, 0);
        const bool own = std::string(c.car) == "car1.ais";
        if (own) fs::remove(game.Car("car1.ais"));
        if (c.hard) fs::create_hard_link(game.Car("car1.OLD"), game.Car(c.car));
        else fs::create_symlink("car1.OLD", game.Car(c.car));
        const std::set<std::string> names = game.Names();
        const std::string refused = "quendrix-cli: " + std::string(c.car) + ": " + c.car + " " + c.words +
                                    "; nothing was changed.\n";

        Result list = RunCommand({"list", game.Folder()});
        EXPECT_EQ(list.status, 0) << list.err;
        const std::string line = "\t" + std::string(c.car) + "\tCar one\tis a backup (car1.OLD)\n";
        EXPECT_NE(list.out.find(line), std::string::npos) << list.out;
        Result status = RunCommand({"status", game.Folder(), c.car});
        EXPECT_EQ(status.status, 1);
        EXPECT_NE(status.out.find(line), std::string::npos) << status.out;
        EXPECT_EQ(status.err, "quendrix-cli: " + std::string(c.car) + ": " + c.words + ".\n");
        for (const std::vector<std::string>& call :
             {std::vector<std::string>{"update", game.Folder(), "--mode", "low", c.car},
              std::vector<std::string>{"restore", game.Folder(), c.car}}) {
            Result r = RunCommand(call);
            EXPECT_EQ(r.status, 1) << call[0];
            EXPECT_EQ(r.err, refused) << call[0];
            EXPECT_EQ(r.out, "") << call[0];
        }
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), game.original);
        EXPECT_EQ(game.Names(), names);

        Result all = RunCommand({"update", game.Folder(), "--mode", "low", "--all"});
        EXPECT_EQ(all.status, 1);
        EXPECT_EQ(all.err, refused);
        EXPECT_EQ(ReadBytes(game.Car("car2.ais")), clirun::Patched(second, "low"));
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), game.original);
        Result restoreAll = RunCommand({"restore", game.Folder(), "--all"});
        EXPECT_EQ(ReadBytes(game.Car("car2.ais")), second);
        EXPECT_FALSE(fs::exists(game.Car("car2.OLD")));
        if (own) {
            // The car that is its backup is the one the restore is asked for.
            EXPECT_EQ(restoreAll.status, 1);
            EXPECT_EQ(restoreAll.err, refused);
            EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), game.original);
            EXPECT_EQ(c.hard, !fs::is_symlink(game.Car("car1.ais")));
        } else {
            // car1 comes back through its own backup's name; a.ais was never asked for.
            EXPECT_EQ(restoreAll.status, 0) << restoreAll.err;
            EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
            EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
        }
    }
}

// Pipes and devices where car files or backups are expected: refused at
// once, never read from, nothing hangs or runs on.
TEST(CliSafety, PipesAndDevicesAreRefusedAtOnce)
{
    {
        OneCar game;
        ASSERT_EQ(mkfifo(game.Car("x.ais").c_str(), 0644), 0);
        Result list = RunCommand({"list", game.Folder()});
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(list.out, Row(1, "car1.ais", "Car one", false));
        EXPECT_EQ(list.err, "quendrix-cli: x.ais: File access denied; the list stopped at this car, the last one: it "
                            "was not listed.\n");
    }
    {
        OneCar game;
        ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "low", "car1.ais"}).status, 0);
        fs::remove(game.Car("car1.OLD"));
        ASSERT_EQ(mkfifo(game.Car("car1.OLD").c_str(), 0644), 0);
        Result restore = RunCommand({"restore", game.Folder(), "car1.ais"});
        EXPECT_EQ(restore.status, 1);
        EXPECT_EQ(restore.err, "quendrix-cli: car1.ais: car1.OLD is no plain file, so not a backup of the car; "
                               "car1.OLD was left as it is and nothing was changed.\n");
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Patched(game.original, "low"));
    }
    OneCar game;
    if (mknod(game.Car("a.ais").c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
    Result update = RunCommand({"update", game.Folder(), "--mode", "low", "1"});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(update.err, "quendrix-cli: a.ais: File access denied; the list stopped at this car: 2 cars were not "
                          "listed, this one and the 1 after it.\nquendrix-cli: 1: No row of that number in the "
                          "list, which stopped at a.ais; there are no cars in it.\n");
    EXPECT_EQ(game.Names(), (std::set<std::string>{"a.ais", "car1.ais"}));
}


// The restored car keeps its permission bits and, where the process may
// set them, its owner and group.
TEST(CliSafety, TheRestoreKeepsTheCarsOwnerAndPermissions)
{
    OneCar game;
    const fs::path car = game.Car("car1.ais");
    ASSERT_EQ(chmod(car.c_str(), 0664), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(car.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "low", "car1.ais"}).status, 0);
    Result r = RunCommand({"restore", game.Folder(), "car1.ais"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(car.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(ReadBytes(car), game.original);
}

// A car whose file is gone comes back from its backup, named or with --all.
TEST(CliRestore, ACarWhoseFileIsGoneComesBackFromItsBackup)
{
    OneCar game;
    game.AddCar("two.ais", CarBytes("Car two"));
    game.AddCar("three.ais", CarBytes("Car three"));
    ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "low", "--all"}).status, 0);
    fs::remove(game.Car("car1.ais"));
    fs::remove(game.Car("two.ais"));

    Result named = RunCommand({"restore", game.Folder(), "car1.ais"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "-\tcar1.ais\tCar one\tno\n");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);

    Result all = RunCommand({"restore", game.Folder(), "--all"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, Row(2, "three.ais", "Car three", false) + "-\ttwo.ais\tCar two\tno\n");
    EXPECT_EQ(ReadBytes(game.Car("two.ais")), CarBytes("Car two"));
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "three.ais", "two.ais"}));

    // Only a plain car name of the car folder is looked for.
    WriteBytes(game.root.Path() / "x.OLD", CarBytes("Outside"));
    Result outside = RunCommand({"restore", game.Folder(), "../../../x.ais"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_FALSE(fs::exists(game.root.Path() / "x.ais"));
}


// A car cut short (by a crash or another tool) stops the scan, but its whole
// backup still brings it back, and so are the changed cars the scan never
// reached; a car cut short without a backup is still told of.
TEST(CliRestore, ACarCutShortComesBackFromItsBackupAndTheCarsAfterItToo)
{
    OneCar game;
    game.AddCar("two.ais", CarBytes("Car two", 300, 2));
    game.AddCar("three.ais", CarBytes("Car three", 300, 3));
    ASSERT_EQ(RunCommand({"update", game.Folder(), "--mode", "sabotage", "--all"}).status, 0);
    WriteBytes(game.Car("car1.ais"), Bytes(10, 'x'));

    Result status = RunCommand({"status", game.Folder()});
    EXPECT_EQ(status.status, 1);
    const std::string stopped = "quendrix-cli: car1.ais: Read beyond end of file; the list stopped at this car: 3 "
                                "cars were not listed, this one and the 2 after it.\n";
    EXPECT_EQ(status.err, stopped);

    Result named = RunCommand({"restore", game.Folder(), "three.ais"});
    EXPECT_EQ(named.status, 1) << "the car the scan stopped at is still cut short";
    EXPECT_EQ(named.out, "-\tthree.ais\tCar three\tno\n");
    EXPECT_EQ(named.err, stopped);
    EXPECT_EQ(ReadBytes(game.Car("three.ais")), CarBytes("Car three", 300, 3));

    Result all = RunCommand({"restore", game.Folder(), "--all"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    // In the order the folder lists them.
    std::multiset<std::string> lines;
    std::istringstream printed(all.out);
    for (std::string line; std::getline(printed, line);) lines.insert(line);
    EXPECT_EQ(lines, (std::multiset<std::string>{"-\tcar1.ais\tCar one\tno", "-\ttwo.ais\tCar two\tno"}));
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
    EXPECT_EQ(ReadBytes(game.Car("two.ais")), CarBytes("Car two", 300, 2));
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "three.ais", "two.ais"}));

    // Without a backup, the restore can do nothing for it.
    WriteBytes(game.Car("two.ais"), Bytes(10, 'x'));
    Result none = RunCommand({"restore", game.Folder(), "--all"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "quendrix-cli: two.ais: Read beyond end of file; the list stopped at this car, the last one: "
                        "it was not listed.\n");
}

TEST(GamesCall, TakesNoArgumentsAndHasItsHelp)
{
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"games", "/tmp"}, {"games", "--all"}, {"games", "--mode", "low"}}) {
        Result r = RunCommand(call);
        EXPECT_EQ(r.status, 2) << call[1];
        EXPECT_EQ(r.out, "") << call[1];
        EXPECT_NE(r.err.find("\nusage: quendrix-cli games\n"), std::string::npos) << r.err;
    }
    Result help = RunCommand({"games", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quendrix-cli games\n\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("quendrix-cli list \"$(quendrix-cli games | head -1)\""), std::string::npos);
    // The search's places, filled into the lines that the manual pages show.
    EXPECT_NE(help.out.find("GOG Games folders of\n"
                            "  the Wine prefixes: $WINEPREFIX, ~/.wine, ~/.local/share/wineprefixes/*,\n"
                            "  ~/Games/* (Lutris), Heroic's (~/Games/Heroic/Prefixes/default/* and\n"
                            "  those its settings name), ~/.var/app/*/data/wineprefixes/*, the bottles\n"
                            "  of Bottles and CrossOver, ~/.PlayOnLinux/wineprefix/* and the Proton\n"
                            "  prefixes of every Steam library that Steam lists (Flatpak Steam too);\n"
                            "  there also in every other folder of drive_c but windows, or one below it.\n"
                            "No car file is read."),
              std::string::npos)
        << help.out;
}

// A standard output that takes nothing, as a full disk or a closed pipe.
struct RefusingBuffer : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Output that cannot be written is a failure of its own, told on standard
// error; the work on the cars is still done.
TEST(CommandOutput, OutputThatCannotBeWrittenIsToldAndFailsTheRun)
{
    OneCar game;
    struct Case {
        std::vector<std::string> call;
        int status;
        std::string err;
    };
    const std::string results = "quendrix-cli: the results could not be written to standard output\n";
    const Case cases[] = {
        {{"list", game.Folder()}, 1, results},
        {{"update", game.Folder(), "--mode", "low", "car1.ais"}, 1, results},
        {{"status", game.Folder()}, 1, results},
        {{"--help"}, 1, "quendrix-cli: the help could not be written to standard output\n"},
        {{"--version"}, 1, ""},
        // Nothing to write: nothing fails.
        {{"restore", game.Folder(), "--all", "--", "x"}, 2,
         "quendrix-cli: name cars or give --all, not both\nusage: quendrix-cli restore GAME (CAR... | --all)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call[0]);
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(c.call, out, err), c.status);
        EXPECT_EQ(err.str(), c.err);
    }
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Patched(game.original, "low"));
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), game.original);
}

// The mode options of the update's help and the words of a wrong mode come
// from the one table of the modes, in its captions without their padding.
TEST(CommandHelpText, TheModesAreTheWindowsCaptionsInAColumn)
{
    const std::string help = RunCommand({"help", "update"}).out;
    EXPECT_NE(help.find("letter case does not count):\n"
                        "  --mode low       Low Speed Driving - max. 100Km/h*\n"
                        "  --mode medium    Medium Speed Driving - max. 150Km/h*\n"
                        "  --mode sabotage  Engine sabotage - The car won't start\n"
                        "  --all            every car in the list\n\n"),
              std::string::npos)
        << help;
    // The captions as the window's check boxes show them, spaces included.
    EXPECT_STREQ(CarModeOf(PatchMode::LowSpeed)->caption, " Low Speed Driving - max. 100Km/h* ");
    EXPECT_STREQ(CarModeOf(PatchMode::EngineSabotage)->caption, " Engine sabotage - The car won't start");
    EXPECT_EQ(CarModeOf(PatchMode::None), nullptr);

    OneCar game;
    const Result fast = RunCommand({"update", game.Folder(), "--mode", "fast", "1"});
    EXPECT_EQ(fast.err, "quendrix-cli: unknown mode \"fast\" (low, medium or sabotage)\n"
                        "usage: quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)\n");
    const Result none = RunCommand({"update", game.Folder(), "1", "--mode"});
    EXPECT_EQ(none.err.rfind("quendrix-cli: --mode needs a value: low, medium or sabotage\n", 0), 0u) << none.err;
    // Each help ends its text with a newline, and the general one names every command.
    const std::string general = RunCommand({"--help"}).out;
    for (const char* command : {"list", "status", "update", "restore", "games"}) {
        const std::string text = RunCommand({"help", command}).out;
        EXPECT_EQ(text.back(), '\n') << command;
        EXPECT_NE(general.find(std::string("quendrix-cli ") + command), std::string::npos) << command;
    }
}

// The help names every word that the car lines may hold, as the code words
// them: each look at a backup name in BACKUP, each state in status's STATE,
// each note of a per-user copy; a reason shows as TEXT.
TEST(CommandHelpText, NamesEveryWordTheCarLinesHold)
{
    const auto flat = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n' || c == ' ') {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += c;
            }
        }
        return out;
    };
    const std::string list = flat(HelpText(Command::List));
    const std::string status = flat(HelpText(Command::Status));
    const std::string reason = IoErrorText(IoCode::AccessDenied);
    const auto asShown = [&](std::string words) {
        if (const std::size_t at = words.find(reason); at != std::string::npos) words.replace(at, reason.size(), "TEXT");
        return words;
    };
    // As a word of its own in the help's table: after a blank, before a blank or a comma.
    const auto names = [](const std::string& help, const std::string& words) {
        for (std::size_t at = help.find(" " + words); at != std::string::npos; at = help.find(" " + words, at + 1)) {
            const std::size_t end = at + 1 + words.size();
            if (end == help.size() || help[end] == ' ' || help[end] == ',') return true;
        }
        return false;
    };
    using Kind = BackupLook::Kind;
    for (Kind kind : {Kind::Folder, Kind::Link, Kind::NotPlain, Kind::TooShort, Kind::Twins, Kind::Unreadable}) {
        BackupLook look;
        look.kind = kind;
        look.code = IoCode::AccessDenied;
        const std::string words = asShown(BackupLookWords(look));
        EXPECT_NE(list.find("\"" + words + "\""), std::string::npos) << words;
        EXPECT_TRUE(names(status, words)) << words;
    }
    std::vector<CarState> states(5);
    states[0].kind = CarState::Kind::Original;
    states[1].kind = CarState::Kind::Unchanged;
    states[2].kind = CarState::Kind::BackupUnreadable;
    states[3].kind = CarState::Kind::CarUnreadable;
    states[4].kind = CarState::Kind::Changed;
    states[4].other = true;
    for (CarState& state : states) state.reason = reason;
    CarState isBackup;
    isBackup.kind = CarState::Kind::IsBackup;
    isBackup.leadsTo = "NAME";
    states.push_back(isBackup);
    EXPECT_NE(list.find("\"" + IsBackupText("NAME") + "\""), std::string::npos);
    for (const CarMode& mode : CarModes) {
        CarState changed;
        changed.kind = CarState::Kind::Changed;
        changed.modes = {mode.mode};
        states.push_back(changed);
    }
    for (const CarState& state : states) {
        const std::string words = asShown(CarStateText(state));
        EXPECT_TRUE(names(status, words)) << words;
    }
    for (Placing car : {Placing::None, Placing::Real, Placing::PerUser})
        for (Placing backup : {Placing::None, Placing::Real, Placing::PerUser})
            for (bool otherBackup : {false, true}) {
                const std::string note = PerUserNote(car, backup, otherBackup);
                if (!note.empty()) {
                    EXPECT_NE(list.find("\"" + note + "\""), std::string::npos) << note;
                }
            }
}

// /? is a help where the system's programs answer it, and a wrong call elsewhere.
TEST(CommandHelpText, SlashQuestionMarkIsAHelpOnlyWhereTheSystemHasIt)
{
    for (const std::vector<std::string>& call : {std::vector<std::string>{"/?"}, {"list", "/?"}}) {
        const Result r = RunCommand(call);
        if (IsHelpArgument("/?")) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind("usage: quendrix-cli list GAME\n", 0), 0u) << r.out;
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
        }
    }
}

}  // namespace

namespace {

// Whether a text is fit for a terminal, told apart from the program's own
// rule: UTF-8 throughout, and no control character but the line ends (and
// the tabs between fields, where fields is set).
::testing::AssertionResult Printable(const std::string& text, bool fields = false)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
        const unsigned char lead = byte(i);
        if (lead == '\n' || (fields && lead == '\t')) {
            ++i;
            continue;
        }
        if (lead < 0x20 || lead == 0x7F) return ::testing::AssertionFailure() << "control byte at " << i;
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0) return ::testing::AssertionFailure() << "no UTF-8 at " << i;
        for (std::size_t k = 1; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) return ::testing::AssertionFailure() << "no UTF-8 at " << i;
        if (lead == 0xC2 && byte(i + 1) < 0xA0) return ::testing::AssertionFailure() << "C1 control at " << i;
        i += length;
    }
    return ::testing::AssertionSuccess();
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Names hold whatever bytes a file name may. Every one that reaches standard
// error, read from the car folder or typed, is printable (U+FFFD for a control
// character or a stray byte), so nothing drives the terminal and one failure
// is one line.
TEST(CliNames, HostileNamesReachStandardErrorPrintableOneFailureALine)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Name {
        const char* what;
        std::string raw;
        std::string shown;
    };
    const Name names[] = {
        {"escape sequences", "\x1b[2J\x1b]0;owned\x07", r + "[2J" + r + "]0;owned" + r},
        {"a newline", "two\nlines", "two" + r + "lines"},
        {"invalid UTF-8", "caf\xe9\xff", "caf" + r + r},
        {"a C1 control", "csi\xc2\x9b" "31m", "csi" + r + "31m"},
        {"DEL and a tab", "del\x7f\ttab", "del" + r + r + "tab"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.what);
        const std::string car = "z" + n.raw + ".ais", shown = "z" + n.shown;
        std::vector<Result> runs;
        {
            // The car the list stopped at.
            GameFolderFixture game;
            game.AddCar("a.ais", CarBytes("First"));
            game.AddCar(car, CarBytes("Short", 20));
            Result r1 = RunCommand({"list", game.Game()});
            EXPECT_EQ(r1.status, 1);
            EXPECT_EQ(r1.err, "quendrix-cli: " + shown + ".ais: Read beyond end of file; the list stopped at this car, "
                              "the last one: it was not listed.\n");
            Result r2 = RunCommand({"update", game.Game(), "--mode", "low", "q" + n.raw});
            EXPECT_EQ(r2.err, "quendrix-cli: " + shown + ".ais: Read beyond end of file; the list stopped at this car, "
                              "the last one: it was not listed.\n"
                              "quendrix-cli: q" + n.shown + ": Not in the list, which stopped at " + shown + ".ais.\n");
            runs.push_back(r1);
            runs.push_back(r2);
        }
        {
            // A typed GAME that is none, and one whose folder has no cars.
            GameFolderFixture game;
            Result r1 = RunCommand({"list", game.Game() + "/" + n.raw});
            EXPECT_EQ(r1.status, 2);
            EXPECT_NE(r1.err.find(game.Game() + "/" + n.shown + "\""), std::string::npos) << r1.err;
            fs::create_directories(game.root.Path() / n.raw);
            Result r2 = RunCommand({"list", game.Game() + "/" + n.raw});
            EXPECT_EQ(r2.err, "quendrix-cli: \"" + game.Game() + "/" + n.shown +
                                  "\" is no game folder: it has no GAMEDATA/Simulation/AICarData folder\n");
            runs.push_back(r1);
            runs.push_back(r2);
        }
        {
            // Twins by letter case, and a restore without a backup.
            GameFolderFixture game;
            game.AddCar(car, CarBytes("Lower"));
            game.AddCar("Z" + n.raw + ".AIS", CarBytes("Upper"));
            game.AddCar("y" + n.raw + ".ais", CarBytes("Other"));
            Result r1 = RunCommand({"update", game.Game(), "--mode", "low", car});
            EXPECT_EQ(r1.status, 1);
            EXPECT_EQ(r1.err, "quendrix-cli: " + shown + ".ais: Its backup file name " + shown +
                                  ".OLD is also that of the car Z" + n.shown +
                                  ".AIS but for letter case; rename one of the two cars first.\n");
            Result r2 = RunCommand({"restore", game.Game(), "y" + n.raw + ".ais", "x" + n.raw});
            EXPECT_EQ(r2.status, 1);
            EXPECT_EQ(r2.err, "quendrix-cli: x" + n.shown + ": No car of that file name in the list; nearest: y" +
                                  n.shown + ".ais, Z" + n.shown + ".AIS, z" + n.shown + ".ais.\n"
                                  "quendrix-cli: y" + n.shown + ".ais: No backup to restore: y" + n.shown +
                                  ".OLD does not exist.\n");
            EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{car, "Z" + n.raw + ".AIS", "y" + n.raw + ".ais"}));
            runs.push_back(r1);
            runs.push_back(r2);
        }
        const std::size_t failures[] = {1, 2, 1, 1, 1, 2};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i));
            EXPECT_TRUE(Printable(runs[i].err)) << runs[i].err;
            EXPECT_TRUE(Printable(runs[i].out, true)) << runs[i].out;
            EXPECT_EQ(Lines(runs[i].err), failures[i]) << runs[i].err;
        }
    }
}

// The line of a failure is printable whatever its car and text hold, also
// where a text names a file without the rule.
TEST(CliNames, AFailureIsOnePrintableLine)
{
    std::ostringstream err;
    ReportFailure(err, "a\nb\x1b[1m.ais", "X.OLD\r\nis \xff gone");
    EXPECT_EQ(err.str(), "quendrix-cli: a\xEF\xBF\xBD" "b\xEF\xBF\xBD[1m.ais: X.OLD\xEF\xBF\xBD\xEF\xBF\xBDis "
                         "\xEF\xBF\xBD gone.\n");
}

// A car that already carries a mode's bytes without a backup: its update
// keeps those bytes as its backup, and its restore brings them back; both are
// said on standard error, the exit status as for any car done, and status
// tells the car from an original one.
TEST(CliRestore, ACarWithAModesBytesAndNoBackupIsToldOfAtItsUpdateAndItsRestore)
{
    OneCar game;
    const Bytes two = Patched(CarBytes("Car two", 300, 2), "low");
    game.AddCar("car2.ais", two);

    Result status = RunCommand({"status", game.Folder()});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out, "1\tcar1.ais\tCar one\toriginal\n2\tcar2.ais\tCar two\tlow without backup\n");
    EXPECT_EQ(status.err, "");

    Result update = RunCommand({"update", game.Folder(), "--mode", "sabotage", "--all"});
    EXPECT_EQ(update.status, 0);
    EXPECT_EQ(update.out, "1\tcar1.ais\tCar one\tyes\n2\tcar2.ais\tCar two\tyes\n");
    EXPECT_EQ(update.err, "quendrix-cli: car2.ais: It carried the bytes of low already and had no backup, so its new "
                          "backup holds them too: a restore brings back low, not the original.\n");
    EXPECT_EQ(ReadBytes(game.Car("car2.OLD")), two);
    // Told once: the car has its backup now.
    Result again = RunCommand({"update", game.Folder(), "--mode", "medium", "car2"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");

    Result restore = RunCommand({"restore", game.Folder(), "--all"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_EQ(restore.out, "1\tcar1.ais\tCar one\tno\n2\tcar2.ais\tCar two\tno\n");
    EXPECT_EQ(restore.err, "quendrix-cli: car2.ais: Restored, but its backup held the bytes of low already, so the "
                           "car still carries them.\n");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
    EXPECT_EQ(ReadBytes(game.Car("car2.ais")), two);
    EXPECT_EQ(RunCommand({"status", game.Folder(), "car2"}).out, "2\tcar2.ais\tCar two\tlow without backup\n");
}
