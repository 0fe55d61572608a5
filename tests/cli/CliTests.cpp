// quendrix-cli as a user runs it: the built program on real game folders,
// standard output and standard error read apart.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../cardata/TestSupport.h"

namespace {

using namespace testsupport;

struct Result {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs the program with its output and errors in two files, in folder cwd
// where one is given.
Result RunCli(const std::vector<std::string>& arguments, const fs::path& cwd = {})
{
    TempFolder capture;
    const fs::path out = capture.Path() / "out";
    const fs::path err = capture.Path() / "err";
    std::vector<std::string> texts{QUENDRIX_CLI};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

std::string Row(int row, const std::string& file, const std::string& name, bool backup)
{
    return std::to_string(row) + "\t" + file + "\t" + name + "\t" + (backup ? "yes" : "no") + "\n";
}

// The bytes a mode writes, written down here apart from the program.
Bytes Patched(Bytes bytes, const std::string& mode)
{
    std::vector<std::size_t> positions;
    unsigned char value = 0;
    if (mode == "low") {
        value = 16;
        for (std::size_t p = 34; p <= 282; p += 4) positions.push_back(p);
    } else if (mode == "medium") {
        value = 1;
        positions = {32, 33, 34, 36, 37, 38, 40, 41, 44, 45};
    } else if (mode == "sabotage") {
        value = 122;
        for (std::size_t p = 35; p <= 283; p += 4) positions.push_back(p);
    }
    for (std::size_t p : positions) {
        if (p >= bytes.size()) bytes.resize(p + 1, 0);
        bytes[p] = value;
    }
    return bytes;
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
    WriteBytes(game.Car("gamma.OLD"), {1, 2, 3});  // any file at the backup's name counts

    Result r = RunCli({"list", Folder()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Row(1, "alpha.ais", alphaName, false) + Row(2, "Beta.AIS", betaName, false) +
                         Row(3, "delta.ais", "Tab\xEF\xBF\xBDhere\xEF\xBF\xBDnext", false) +
                         Row(4, "gamma.ais", gammaName, true));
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

}  // namespace
