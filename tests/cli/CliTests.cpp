// quendrix-cli as a user runs it: the built program on real game folders,
// standard output and standard error read apart.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "CarDataFiles.h"

namespace {

using namespace clirun;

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

    Result r = RunCli({"list", Folder()});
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
        Result r = RunCli({"list", Folder()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                             Row(3, "gamma.ais", gammaName, c.column));
        Result status = RunCli({"status", Folder(), "gamma.ais"});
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
    Result r = RunCli({"list", Folder()});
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
        Result r = RunCli({"list", c.game}, c.cwd);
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
        Result r = RunCli({"update", fresh.root.Path().string(), "--mode", mode, "3", "beta.ais", "BETA.AIS"});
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

TEST_F(Cli, UpdatesOfAllCarsAddUpAndRestoreAllBringsTheOriginalsBack)
{
    const std::string all = Row(1, "alpha.ais", alphaName, true) + Row(2, "Beta.AIS", betaName, true) +
                            Row(3, "gamma.ais", gammaName, true);
    Result low = RunCli({"update", Folder(), "--all", "--mode", "low"});
    EXPECT_EQ(low.status, 0);
    EXPECT_EQ(low.out, all);
    Result medium = RunCli({"update", Folder(), "--mode=medium", "--all"});
    EXPECT_EQ(medium.status, 0);
    EXPECT_EQ(medium.out, all);
    EXPECT_EQ(low.err + medium.err, "");

    EXPECT_EQ(Car("alpha.ais"), Patched(Patched(alpha, "low"), "medium"));
    EXPECT_EQ(Car("gamma.ais"), Patched(Patched(gamma, "low"), "medium"));
    // The backups still hold the cars from before the first update.
    EXPECT_EQ(Car("alpha.OLD"), alpha);
    EXPECT_EQ(Car("Beta.OLD"), beta);

    Result restore = RunCli({"restore", Folder(), "--all"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(restore.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                               Row(3, "gamma.ais", gammaName, false));
    EXPECT_EQ(Car("alpha.ais"), alpha);
    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("gamma.ais"), gamma);
    for (const char* backup : {"alpha.OLD", "Beta.OLD", "gamma.OLD"}) EXPECT_FALSE(Backup(backup)) << backup;

    // No backup left: nothing to do, and that is no failure.
    Result again = RunCli({"restore", Folder(), "--all"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "");
}

TEST_F(Cli, RestoreOfACarWithoutBackupFailsAndTheOthersAreRestored)
{
    ASSERT_EQ(RunCli({"update", Folder(), "--mode", "sabotage", "1", "3"}).status, 0);
    const Bytes gammaPatched = Car("gamma.ais");

    Result r = RunCli({"restore", Folder(), "ALPHA.AIS", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false));
    EXPECT_EQ(r.err, "quendrix-cli: Beta.AIS: File not found.\n");
    EXPECT_EQ(Car("alpha.ais"), alpha);
    EXPECT_FALSE(Backup("alpha.OLD"));
    EXPECT_EQ(Car("Beta.AIS"), beta);
    EXPECT_EQ(Car("gamma.ais"), gammaPatched);
    EXPECT_EQ(Car("gamma.OLD"), gamma);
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

    Result r = RunCli({"update", Folder(), "--mode", "low", "--all"});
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

TEST_F(Cli, CarsThatNameNoRowFailAndTheOthersAreDone)
{
    Result r = RunCli({"update", Folder(), "--mode", "low", "nosuch.ais", "0", "1", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, true));
    EXPECT_EQ(r.err, "quendrix-cli: nosuch.ais: No car of that file name in the list.\n"
                     "quendrix-cli: 0: No row of that number in the list.\n"
                     "quendrix-cli: 4: No row of that number in the list.\n");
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
         "Read beyond end of file."},
        {"read-only",
         [](const GameFolderFixture& g) {
             g.AddCar("beta.ais", CarBytes("Beta"));
             MakeReadOnly(g.Car("beta.ais"));
         },
         "File access denied."},
        {"folder", [](const GameFolderFixture& g) { fs::create_directories(g.Car("beta.ais")); },
         "File access denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GameFolderFixture game;
        const Bytes alpha = CarBytes("Alpha"), gamma = CarBytes("Gamma");
        game.AddCar("alpha.ais", alpha);
        c.make(game);
        game.AddCar("gamma.ais", gamma);
        const std::string folder = game.root.Path().string();
        const std::string scanError = std::string("quendrix-cli: beta.ais: ") + c.text + "\n";

        Result list = RunCli({"list", folder});
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(list.out, Row(1, "alpha.ais", "Alpha", false));
        EXPECT_EQ(list.err, scanError);

        Result all = RunCli({"update", folder, "--mode", "medium", "--all"});
        EXPECT_EQ(all.status, 1);
        EXPECT_EQ(all.out, Row(1, "alpha.ais", "Alpha", true));
        EXPECT_EQ(all.err, scanError);
        EXPECT_EQ(ReadBytes(game.Car("alpha.ais")), Patched(alpha, "medium"));

        Result named = RunCli({"update", folder, "--mode", "low", "gamma.ais"});
        EXPECT_EQ(named.status, 1);
        EXPECT_EQ(named.out, "");
        EXPECT_EQ(named.err, scanError + "quendrix-cli: gamma.ais: Not in the list, which stopped at beta.ais.\n");
        Result numbered = RunCli({"update", folder, "--mode", "low", "2"});
        EXPECT_EQ(numbered.err,
                  scanError + "quendrix-cli: 2: No row of that number in the list, which stopped at beta.ais.\n");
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
        Result r = RunCli(call);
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
        Result r = RunCli(c.call, game.root.Path());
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
        Result r = RunCli(c.call);
        EXPECT_EQ(r.status, 0) << c.call[0];
        EXPECT_EQ(r.err, "") << c.call[0];
        EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << r.out;
    }
    // The format of the result lines is told where they are printed.
    for (const char* command : {"list", "update", "restore"})
        EXPECT_NE(RunCli({command, "--help"}).out.find("four fields separated by tabs"), std::string::npos) << command;
}

// The version is the project's, as the packages name it.
TEST(CliVersion, VersionPrintsTheProjectVersionAndNothingElse)
{
    Result r = RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quendrix-cli " QUENDRIX_VERSION_TEXT "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(RunCli({"--help"}).out.find("quendrix-cli --version\n"), std::string::npos);
    // Anything after it is a wrong call, not a version.
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"--version", "list"}, std::vector<std::string>{"--version", "--version"}}) {
        Result wrong = RunCli(call);
        EXPECT_EQ(wrong.status, 2) << call[1];
        EXPECT_EQ(wrong.out, "") << call[1];
        EXPECT_EQ(wrong.err.rfind("quendrix-cli: --version takes no arguments\nusage: ", 0), 0u) << wrong.err;
    }
}

// make_demo_game takes its help as a help, not as the folder to fill.
TEST(DemoGameHelp, HelpPrintsTheUsageAndMakesNoFolder)
{
    TempFolder cwd;
    for (const char* option : {"--help", "-h"}) {
        Options options;
        options.cwd = cwd.Path();
        options.program = MAKE_DEMO_GAME;
        Result r = RunCli({option}, options);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out.rfind("usage: make_demo_game FOLDER\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << option;
        EXPECT_FALSE(fs::exists(cwd.Path() / option)) << option;
    }
    Options options;
    options.cwd = cwd.Path();
    options.program = MAKE_DEMO_GAME;
    Result none = RunCli({}, options);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind("usage: make_demo_game FOLDER\n", 0), 0u) << none.err;
}

// make_demo_game writes only into a folder that is new, empty or a demo game
// it made (its marker, or the empty Porsche.exe an earlier one left); a game
// folder, or any folder with other files, is left byte for byte as it was.
TEST(DemoGameFolder, OnlyANewEmptyOrDemoFolderIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool written;
    };
    const Case cases[] = {
        {"a folder that does not exist", [](const fs::path&) {}, true},
        {"an empty folder", [](const fs::path& at) { fs::create_directories(at); }, true},
        {"a demo game it made",
         [](const fs::path& at) {
             ASSERT_EQ(std::system(("'" + std::string(MAKE_DEMO_GAME) + "' '" + at.string() + "'").c_str()), 0);
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/carrera.OLD", CarBytes("Carrera"));
         },
         true},
        {"a demo game of an earlier make_demo_game, without marker",
         [](const fs::path& at) {
             WriteBytes(at / "Porsche.exe", {});
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/carrera.ais", CarBytes("Carrera"));
         },
         true},
        {"a game folder",
         [](const fs::path& at) {
             WriteBytes(at / "Porsche.exe", Bytes(4000, 'M'));
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/carrera.ais", CarBytes("Mine", 300, 5));
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/carrera.OLD", CarBytes("Original", 300, 6));
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/other.OLD", CarBytes("Other", 300, 7));
         },
         false},
        {"a folder of other files", [](const fs::path& at) { WriteBytes(at / "notes.txt", {'h', 'i'}); }, false},
        {"a file", [](const fs::path& at) { WriteBytes(at, {'x'}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder base;
        const fs::path game = base.Path() / "game";
        c.make(game);
        std::map<std::string, Bytes> before;
        if (fs::is_directory(game))
            for (const auto& entry : fs::recursive_directory_iterator(game))
                if (entry.is_regular_file()) before[entry.path().string()] = ReadBytes(entry.path());
        Options options;
        options.program = MAKE_DEMO_GAME;
        Result r = RunCli({game.string()}, options);
        if (c.written) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(fs::exists(game / ".quendrix-demo-game"));
            EXPECT_EQ(fs::file_size(game / "GAMEDATA/Simulation/AICarData/carrera.ais"), 300u);
            EXPECT_FALSE(fs::exists(game / "GAMEDATA/Simulation/AICarData/carrera.OLD"));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind("make_demo_game: \"" + game.string() + "\" was left as it is: ", 0), 0u) << r.err;
            std::map<std::string, Bytes> after;
            if (fs::is_directory(game))
                for (const auto& entry : fs::recursive_directory_iterator(game))
                    if (entry.is_regular_file()) after[entry.path().string()] = ReadBytes(entry.path());
            EXPECT_EQ(after, before);
        }
    }
}

// A real game folder for the safety cases: one car and what the test adds.
struct OneCar : GameFolderFixture {
    OneCar() { AddCar("car1.ais", original); }
    std::string Folder() const { return root.Path().string(); }
    const Bytes original = CarBytes("Car one", 300, 9);
    // Nothing in the car folder but these names.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(CarFolder())) names.insert(entry.path().filename().string());
        return names;
    }
};

// Runs on one car started together: whatever order they take, every backup
// holds the original byte for byte and a restore brings it back.
TEST(CliTogether, RunsOnOneCarAtOnceNeverWreckItsBackup)
{
    struct Pair {
        std::vector<std::string> first, second;
    };
    OneCar game;
    const std::string g = game.Folder();
    const Pair pairs[] = {
        {{"update", g, "--mode", "low", "car1.ais"}, {"update", g, "--mode", "sabotage", "car1.ais"}},
        {{"update", g, "--mode", "medium", "car1.ais"}, {"restore", g, "car1.ais"}},
        {{"restore", g, "car1.ais"}, {"restore", g, "--all"}},
    };
    for (int round = 0; round < 25; ++round) {
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(pair.first[0] + " with " + pair.second[0] + ", round " + std::to_string(round));
            WriteBytes(game.Car("car1.ais"), pair.first[0] == "restore" ? Patched(game.original, "low")
                                                                          : game.original);
            if (pair.first[0] == "restore") WriteBytes(game.Car("car1.OLD"), game.original);
            else fs::remove(game.Car("car1.OLD"));
            Started one(pair.first), two(pair.second);
            const Result a = one.Finish(), b = two.Finish();
            ASSERT_NE(a.status, -1) << "hung";
            ASSERT_NE(b.status, -1) << "hung";
            // A restore that comes second may find the backup gone: that alone may fail.
            for (const Result* r : {&a, &b})
                EXPECT_TRUE(r->err.empty() || r->err == "quendrix-cli: car1.ais: File not found.\n") << r->err;
            if (fs::exists(game.Car("car1.OLD"))) {
                ASSERT_EQ(ReadBytes(game.Car("car1.OLD")), game.original);
                ASSERT_NE(ReadBytes(game.Car("car1.ais")), game.original) << "a backup beside an unchanged car";
                ASSERT_EQ(RunCli({"restore", g, "car1.ais"}).status, 0);
            }
            ASSERT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
            ASSERT_EQ(game.Names(), (std::set<std::string>{"car1.ais"}));
        }
    }
}

// A run that finds the car folder held beyond its wait gives up with a clear
// message and changes nothing.
TEST(CliTogether, ARunThatCannotHaveTheFolderChangesNothing)
{
    OneCar game;
    int folder = open(game.CarFolder().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    Result r = RunCli({"update", game.Folder(), "--mode", "low", "--all"});
    close(folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quendrix-cli: \"" + game.Folder() +
                         "\": Another run of Quendrix is working on these cars; nothing was done, try again when "
                         "it has finished.\n");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais"}));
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

    Result update = RunCli({"update", game.Folder(), "--mode", "low", "car1.ais"});
    EXPECT_EQ(update.status, 0) << update.err;
    Result restore = RunCli({"restore", game.Folder(), "car1.ais"});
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
        Result update = RunCli({"update", game.Folder(), "--mode", "sabotage", car});
        EXPECT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(ReadBytes(game.Car(BackupFileName(car))), game.original);
        Result restore = RunCli({"restore", game.Folder(), car});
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
    ASSERT_EQ(RunCli({"update", game.Folder(), "--mode", "low", "linked.ais"}).status, 0);
    EXPECT_EQ(ReadBytes(elsewhere), Patched(game.original, "low"));
    Result r = RunCli({"restore", game.Folder(), "linked.ais"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(game.Car("linked.ais")));
    EXPECT_EQ(fs::read_symlink(game.Car("linked.ais")), elsewhere);
    EXPECT_EQ(ReadBytes(elsewhere), game.original);
    EXPECT_FALSE(fs::exists(game.Car("linked.OLD")));
}

// Pipes and devices where car files or backups are expected: refused at
// once, never read from, nothing hangs or runs on.
TEST(CliSafety, PipesAndDevicesAreRefusedAtOnce)
{
    {
        OneCar game;
        ASSERT_EQ(mkfifo(game.Car("x.ais").c_str(), 0644), 0);
        Result list = RunCli({"list", game.Folder()});
        EXPECT_EQ(list.status, 1);
        EXPECT_EQ(list.out, Row(1, "car1.ais", "Car one", false));
        EXPECT_EQ(list.err, "quendrix-cli: x.ais: File access denied.\n");
    }
    {
        OneCar game;
        ASSERT_EQ(RunCli({"update", game.Folder(), "--mode", "low", "car1.ais"}).status, 0);
        fs::remove(game.Car("car1.OLD"));
        ASSERT_EQ(mkfifo(game.Car("car1.OLD").c_str(), 0644), 0);
        Result restore = RunCli({"restore", game.Folder(), "car1.ais"});
        EXPECT_EQ(restore.status, 1);
        EXPECT_EQ(restore.err, "quendrix-cli: car1.ais: car1.OLD is no plain file, so not a backup of the car; "
                               "car1.OLD was left as it is and nothing was changed.\n");
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), Patched(game.original, "low"));
    }
    OneCar game;
    if (mknod(game.Car("a.ais").c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
    Result update = RunCli({"update", game.Folder(), "--mode", "low", "1"});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(update.err, "quendrix-cli: a.ais: File access denied.\nquendrix-cli: 1: No row of that number in the "
                          "list, which stopped at a.ais.\n");
    EXPECT_EQ(game.Names(), (std::set<std::string>{"a.ais", "car1.ais"}));
}

// A file-size limit makes the write fail with its error, not the program die.
TEST(CliSafety, AFileSizeLimitIsAnErrorAndLeavesNoTemporaryFile)
{
    OneCar game;
    const Bytes mid = CarBytes("Mid", 100000, 5);
    game.AddCar("mid.ais", mid);
    Options limited;
    limited.fileSizeLimit = 50000;
    Result r = RunCli({"update", game.Folder(), "--mode", "low", "mid.ais"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quendrix-cli: mid.ais: No backup could be made (I/O error 223: the file would be larger than this system allows), so the car was not changed.\n");
    EXPECT_EQ(ReadBytes(game.Car("mid.ais")), mid);
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "mid.ais"}));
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
    ASSERT_EQ(RunCli({"update", game.Folder(), "--mode", "low", "car1.ais"}).status, 0);
    Result r = RunCli({"restore", game.Folder(), "car1.ais"});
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
    ASSERT_EQ(RunCli({"update", game.Folder(), "--mode", "low", "--all"}).status, 0);
    fs::remove(game.Car("car1.ais"));
    fs::remove(game.Car("two.ais"));

    Result named = RunCli({"restore", game.Folder(), "car1.ais"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "-\tcar1.ais\tCar one\tno\n");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);

    Result all = RunCli({"restore", game.Folder(), "--all"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, Row(2, "three.ais", "Car three", false) + "-\ttwo.ais\tCar two\tno\n");
    EXPECT_EQ(ReadBytes(game.Car("two.ais")), CarBytes("Car two"));
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "three.ais", "two.ais"}));

    // Only a plain car name of the car folder is looked for.
    WriteBytes(game.root.Path() / "x.OLD", CarBytes("Outside"));
    Result outside = RunCli({"restore", game.Folder(), "../../../x.ais"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_FALSE(fs::exists(game.root.Path() / "x.ais"));
}

TEST(CliHelp, HelpThatCannotBeWrittenSaysSo)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int full = open("/dev/full", O_WRONLY);
        int err = open((fs::temp_directory_path() / ("quendrix-help-" + std::to_string(getpid()))).c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (full < 0 || err < 0) _exit(126);
        dup2(full, 1);
        dup2(err, 2);
        execl(QUENDRIX_CLI, QUENDRIX_CLI, "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const fs::path err = fs::temp_directory_path() / ("quendrix-help-" + std::to_string(child));
    const std::string text = ReadText(err);
    fs::remove(err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text, "quendrix-cli: the help could not be written to standard output\n");
}

}  // namespace
