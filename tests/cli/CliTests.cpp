// quendrix-cli as a user runs it, for what only a process shows: its exit
// status, a file-size limit and its signal, two runs at once, a standard
// output that cannot be written; and make_demo_game, the demo game's maker.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FileServices.h"

namespace {

using namespace clirun;

// The exit status as the shell sees it, one run of each kind, with the
// streams apart; the commands' own tests show the rest in-process.
TEST(CliProcess, TheExitStatusAndTheStreamsReachTheShell)
{
    OneCar game;
    struct Case {
        std::vector<std::string> call;
        int status;
        std::string out;
        std::string errStart;
    };
    const Case cases[] = {
        {{"list", game.Folder()}, 0, "1\tcar1.ais\tCar one\tno\n", ""},
        {{"update", game.Folder(), "--mode", "low", "nosuch.ais"}, 1, "",
         "quendrix-cli: nosuch.ais: No car of that file name in the list; 'quendrix-cli list GAME' shows "
         "them.\n"},
        {{"update", game.Folder(), "car1.ais"}, 2, "", "quendrix-cli: --mode is missing\nusage: "},
        {{"--version"}, 0, "quendrix-cli " QUENDRIX_VERSION_TEXT "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call[0]);
        const Result r = RunCli(c.call);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais"}));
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
             // What a run killed on the demo left.
             WriteBytes(at / "GAMEDATA/Simulation/AICarData/.quendrix-41-7.tmp", CarBytes("Carrera"));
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
            EXPECT_FALSE(fs::exists(game / "GAMEDATA/Simulation/AICarData/.quendrix-41-7.tmp"));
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
            // A restore that comes second may find the backup gone: that alone may fail,
            // and restore --all then says that there is nothing to restore.
            for (const Result* r : {&a, &b})
                EXPECT_TRUE(r->err.empty() ||
                            r->err == "quendrix-cli: car1.ais: No backup to restore: car1.OLD does not exist.\n" ||
                            r->err == "quendrix-cli: no car has a backup: there is nothing to restore\n")
                    << r->err;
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
// message and changes nothing: held by another run of this build (on the
// folder), or by the Windows build under Wine, whose lock on the game's
// executable the wineserver keeps as a record lock of its own process.
TEST(CliTogether, ARunThatCannotHaveTheFolderChangesNothing)
{
    for (bool underWine : {false, true}) {
        SCOPED_TRACE(underWine ? "held under Wine" : "held by this build");
        OneCar game;
        WriteBytes(game.root.Path() / "Porsche.exe", {});
        int held = -1;
        if (underWine) {
            held = open((game.root.Path() / "Porsche.exe").c_str(), O_RDWR);
            ASSERT_GE(held, 0);
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            range.l_start = static_cast<off_t>(FileServices::SharedHoldOffset);
            range.l_len = 1;
            ASSERT_EQ(fcntl(held, F_SETLK, &range), 0);
        } else {
            held = open(game.CarFolder().c_str(), O_RDONLY | O_DIRECTORY);
            ASSERT_GE(held, 0);
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        Result r = RunCli({"update", game.Folder(), "--mode", "low", "--all"});
        close(held);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quendrix-cli: \"" + game.Folder() +
                             "\": Another run of Quendrix is working on these cars; nothing was done, try again "
                             "when it has finished.\n");
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), game.original);
        EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais"}));
    }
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

// A car folder that this user may not write: list and status read every car
// and exit 0; an update or a restore fails for each car with its own text,
// then one line names the folder and what to do; nothing changes. Run as
// nobody on a folder of root's of mode 0755, or, run by an ordinary user, on
// one of mode 0555 with cars of mode 0444; with cars this user may write, the
// backup and the restore are what fail. A read-only car in a folder the user
// may write is denied too, but needs no other user: the list stops there and
// no such line follows.
TEST(CliProcess, AFolderThisUserMayNotWriteIsListedAndNamedWithWhatToDo)
{
    const bool root = geteuid() == 0;
    OneCar game;
    game.AddCar("car2.ais", CarBytes("Car two"));
    WriteBytes(game.Car("car2.OLD"), CarBytes("Car two"));
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& folder : {game.root.Path(), game.root.Path() / "GAMEDATA",
                                   game.root.Path() / "GAMEDATA" / "Simulation"})
        fs::permissions(folder, open);
    std::string typed = game.Folder();
    while (typed.size() > 1 && typed.back() == '/') typed.pop_back();
    const fs::path cars = game.CarFolder();
    const std::string advice = "quendrix-cli: this user may not change the car folder \"" + typed +
                               "/GAMEDATA/Simulation/AICarData\": run it as a user who may, or give this user the "
                               "right to write the folder\n";
    const std::string noBackup =
        "No backup could be made (File access denied), so the car was not changed.\n";
    const std::string notRestored =
        "The car could not be restored (File access denied), so its backup was kept.\n";
    Options options;
    options.asNobody = true;
    struct Case {
        bool carsWritable;
        std::vector<std::string> call;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {false, {"list", typed}, 0, "1\tcar1.ais\tCar one\tno\n2\tcar2.ais\tCar two\tyes\n", ""},
        {false, {"status", typed}, 0, "1\tcar1.ais\tCar one\toriginal\n2\tcar2.ais\tCar two\tunchanged\n", ""},
        {false, {"update", typed, "--mode", "low", "car1.ais"}, 1, "", "quendrix-cli: car1.ais: " + noBackup + advice},
        // Each car that could not be changed, the folder named once.
        {false, {"update", typed, "--mode", "low", "--all"}, 1, "",
         "quendrix-cli: car1.ais: " + noBackup + "quendrix-cli: car2.ais: File access denied.\n" + advice},
        {false, {"restore", typed, "car2.ais"}, 1, "", "quendrix-cli: car2.ais: " + notRestored + advice},
        {true, {"update", typed, "--mode", "low", "car1.ais"}, 1, "", "quendrix-cli: car1.ais: " + noBackup + advice},
        {true, {"restore", typed, "car2.ais"}, 1, "", "quendrix-cli: car2.ais: " + notRestored + advice},
    };
    const std::map<std::string, Bytes> before = {{"car1.ais", ReadBytes(game.Car("car1.ais"))},
                                                 {"car2.ais", ReadBytes(game.Car("car2.ais"))},
                                                 {"car2.OLD", ReadBytes(game.Car("car2.OLD"))}};
    fs::permissions(cars, root ? open : open & ~fs::perms::owner_write);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call[0] + " " + c.call.back() + (c.carsWritable ? " with cars this user may write" : ""));
        if (root) {
            for (const char* car : {"car1.ais", "car2.ais"})
                ASSERT_EQ(chown(game.Car(car).c_str(), c.carsWritable ? NobodyId : 0, c.carsWritable ? NogroupId : 0), 0);
        } else {
            for (const char* car : {"car1.ais", "car2.ais"})
                fs::permissions(game.Car(car), c.carsWritable ? open : fs::perms::owner_read | fs::perms::others_read);
        }
        const Result r = RunCli(c.call, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(game.Car(name)), bytes) << name;
        EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "car2.ais", "car2.OLD"}));
    }

    // The folder open to all, the car read-only to this user.
    fs::permissions(cars, fs::perms::all);
    if (root) {
        ASSERT_EQ(chown(game.Car("car1.ais").c_str(), 0, 0), 0);
    }
    fs::permissions(game.Car("car1.ais"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Result r = RunCli({"list", typed}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quendrix-cli: car1.ais: File access denied.\n");
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), before.at("car1.ais"));
}

// A game on a file system mounted read-only, which keeps out every user, root
// too: listed as anywhere, and an update or a restore names the file system,
// not another user's rights. Needs the right to mount (root).
TEST(CliProcess, AGameOnAReadOnlyFileSystemIsListedAndTheFileSystemNamed)
{
    OneCar game;
    game.AddCar("car2.ais", CarBytes("Car two"));
    WriteBytes(game.Car("car2.OLD"), CarBytes("Car two"));
    TempFolder mountPoint;
    const ReadOnlyView view(game.root.Path(), mountPoint.Path() / "game");
    if (!view.Mounted()) GTEST_SKIP() << view.Why();
    const std::string typed = (mountPoint.Path() / "game").string();
    const std::string named = "quendrix-cli: this user may not change the car folder \"" + typed +
                              "/GAMEDATA/Simulation/AICarData\": it lies on a read-only file system; mount that file "
                              "system for writing, or copy the game to a folder this user may change\n";
    const std::string readOnly = "I/O error 19: the drive is read-only";
    const struct {
        std::vector<std::string> call;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"list", typed}, 0, "1\tcar1.ais\tCar one\tno\n2\tcar2.ais\tCar two\tyes\n", ""},
        {{"status", typed}, 0, "1\tcar1.ais\tCar one\toriginal\n2\tcar2.ais\tCar two\tunchanged\n", ""},
        {{"update", typed, "--mode", "sabotage", "--all"}, 1, "",
         "quendrix-cli: car1.ais: No backup could be made (" + readOnly + "), so the car was not changed.\n" +
             "quendrix-cli: car2.ais: " + readOnly + ".\n" + named},
        {{"restore", typed, "--all"}, 1, "",
         "quendrix-cli: car2.ais: The car could not be restored (" + readOnly + "), so its backup was kept.\n" + named},
    };
    const std::map<std::string, Bytes> before = {{"car1.ais", ReadBytes(game.Car("car1.ais"))},
                                                 {"car2.ais", ReadBytes(game.Car("car2.ais"))},
                                                 {"car2.OLD", ReadBytes(game.Car("car2.OLD"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call[0]);
        const Result r = RunCli(c.call);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(game.Car(name)), bytes) << name;
    EXPECT_EQ(game.Names(), (std::set<std::string>{"car1.ais", "car2.ais", "car2.OLD"}));
}
