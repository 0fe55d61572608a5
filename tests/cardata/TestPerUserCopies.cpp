// Per-user copies (Windows' VirtualStore) standing in for the real car files:
// the rule of where they lie and which file counts, then a car folder with a
// folder of copies beside it, on any system.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <map>

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "FolderBar.h"
#include "TestSupport.h"
#include "VirtualStore.h"

namespace {

using namespace testsupport;

TEST(VirtualStore, TheCopiesLieBelowTheStoreAtTheFullPathWithoutItsDrive)
{
    const std::string local = "C:\\Users\\p\\AppData\\Local";
    const std::string store = local + "\\VirtualStore";
    const struct {
        std::string local;
        const char* path;
        std::string copies;
    } cases[] = {
        {local, "C:\\Program Files (x86)\\EA\\Porsche\\GAMEDATA\\Simulation\\AICarData\\",
         store + "\\Program Files (x86)\\EA\\Porsche\\GAMEDATA\\Simulation\\AICarData\\"},
        {local + "\\", "d:\\Program Files\\Porsche", store + "\\Program Files\\Porsche"},
        {local, "\\\\?\\C:\\Program Files\\Porsche\\", store + "\\Program Files\\Porsche\\"},
        {local, "C:\\", store + "\\"},
        // Network paths, paths relative to a drive and no store: no copies.
        {local, "\\\\server\\games\\Porsche", ""},
        {local, "\\\\?\\UNC\\server\\games\\Porsche", ""},
        {local, "C:Porsche", ""},
        {local, "Porsche", ""},
        {"", "C:\\Program Files\\Porsche", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VirtualStoreFolder(c.local, c.path), c.copies);
    }
}

TEST(VirtualStore, ACopyStandsInAndEachFileOfThePairIsToldWithItsOwnBackup)
{
    using P = Placing;
    EXPECT_EQ(PlacingOf(true, false), P::Real);
    EXPECT_EQ(PlacingOf(true, true), P::PerUser);
    EXPECT_EQ(PlacingOf(false, true), P::PerUser);
    EXPECT_EQ(PlacingOf(false, false), P::None);
    const struct {
        Placing car, backup;
        bool otherBackup;
        const char* note;
    } cases[] = {
        {P::Real, P::None, false, ""},
        {P::Real, P::Real, false, ""},
        {P::None, P::Real, false, ""},
        {P::PerUser, P::None, false, " (per-user copy)"},
        {P::PerUser, P::PerUser, false, " (per-user copy)"},
        {P::None, P::PerUser, false, " (per-user copy of the backup)"},
        {P::Real, P::PerUser, false, " (per-user copy of the backup)"},
        // The other file's backup is told, never taken for this one's.
        {P::PerUser, P::None, true, " (per-user copy; the real file has a backup too)"},
        {P::PerUser, P::PerUser, true, " (per-user copy; the real file has a backup too)"},
        {P::Real, P::None, true, " (a per-user copy of a backup is there too)"},
        {P::Real, P::Real, true, " (a per-user copy of a backup is there too)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(PerUserNote(c.car, c.backup, c.otherBackup), c.note);
    }
}

// A game whose car folder has a folder of per-user copies beside it, as the
// VirtualStore keeps them on Windows.
struct CopiedGame : GameFolderFixture {
    TempFolder store;
    fs::path Copies() const { return store.Path() / "AICarData"; }
    std::string CopiesText() const { return Copies().string() + TempFolder::Separator; }
    fs::path Copy(const std::string& name) const { return Copies() / name; }
    void AddCopy(const std::string& name, const Bytes& bytes) const { WriteBytes(Copy(name), bytes); }
};

struct TapOff {
    ~TapOff() { FileServices::SetTap({}); }
};

// The bytes of the low speed (16 from 34) and sabotage (122 from 35) modes,
// written down apart from the program.
Bytes EveryFourth(Bytes bytes, unsigned char value, std::size_t first)
{
    for (std::size_t p = first; p <= first + 4 * 62; p += 4) bytes[p] = value;
    return bytes;
}
Bytes Low(const Bytes& bytes) { return EveryFourth(bytes, 16, 34); }
Bytes Sabotage(const Bytes& bytes) { return EveryFourth(bytes, 122, 35); }

const Bytes A = CarBytes("Alpha", 300, 1), B = CarBytes("Bee", 300, 2), BCopy = CarBytes("Bee copy", 300, 3),
            C = CarBytes("Cee", 300, 4), D = CarBytes("Dee", 300, 5), E = CarBytes("Eee", 300, 6),
            G = CarBytes("Gee", 300, 7);

// a.ais real alone; b.ais real with its copy B.AIS; c.ais a copy alone;
// d.ais real, patched, with its backup a copy; e.ais a patched copy in front
// of the real car and its real backup; g.ais gone, its backup a copy.
void FillMixed(const CopiedGame& game)
{
    game.AddCar("a.ais", A);
    game.AddCar("b.ais", B);
    game.AddCopy("B.AIS", BCopy);
    game.AddCopy("c.ais", C);
    game.AddCar("d.ais", Low(D));
    game.AddCopy("d.OLD", D);
    game.AddCar("e.ais", E);
    game.AddCar("e.OLD", E);
    game.AddCopy("e.ais", Sabotage(E));
    game.AddCopy("g.OLD", G);
}

TEST(PerUserCopies, TheCarsAndStatesAreThoseOfTheFilesTheGameReads)
{
    CopiedGame game;
    FillMixed(game);
    const CarFolderSession folder(game.Game(), game.CopiesText());
    ASSERT_NE(folder.Copies(), nullptr);

    RecordingList list;
    CarFileTable files;
    int count = 0;
    ScanCarFiles(folder, list, files, count);
    ASSERT_EQ(count, 5);
    const std::vector<std::string> names = {"a.ais", "B.AIS", "c.ais", "d.ais", "e.ais"};
    const std::vector<std::string> shown = {"Alpha", "Bee copy", "Cee", "Dee", "Eee"};
    for (int slot = 1; slot <= count; ++slot) EXPECT_EQ(files[slot], names[static_cast<std::size_t>(slot - 1)]);
    EXPECT_EQ(list.Shown(), shown);

    const struct {
        const char* car;
        const char* state;
    } cases[] = {
        {"a.ais", "original"},
        {"B.AIS", "original (per-user copy)"},
        {"b.ais", "original (per-user copy)"},
        {"c.ais", "original (per-user copy)"},
        // Neither has a backup of its own: the other file's is told, and the
        // modes whose bytes each carries without one.
        {"d.ais", "low without backup (a per-user copy of a backup is there too)"},
        {"e.ais", "sabotage without backup (per-user copy; the real file has a backup too)"},
        {"g.ais", "car unreadable (File not found) (per-user copy of the backup)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CarStateText(CarStateOf(folder, c.car)), c.state) << c.car;
    EXPECT_TRUE(HasBackup(folder, "d.ais"));
    EXPECT_TRUE(HasBackup(folder, "g.ais"));
    EXPECT_FALSE(HasBackup(folder, "b.ais"));
}

TEST(PerUserCopies, AnUpdatePatchesTheCarTheGameReadsWithItsBackupBesideIt)
{
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in one batch" : "one car at a time");
        CopiedGame game;
        FillMixed(game);
        {
            CarFolderSession folder(game.Game(), game.CopiesText());
            const std::vector<std::string> cars = {"B.AIS", "a.ais", "d.ais"};
            if (batch) {
                EXPECT_EQ(TextsOf(PatchCarFiles(folder, cars, PatchMode::LowSpeed)), std::vector<std::string>(3));
            } else {
                for (const std::string& car : cars) PatchCarFile(folder, car, PatchMode::LowSpeed);
            }
        }
        // The copy is patched and backed up among the copies; its real car stays.
        EXPECT_EQ(ReadBytes(game.Copy("B.AIS")), Low(BCopy));
        EXPECT_EQ(ReadBytes(game.Copy("B.OLD")), BCopy);
        EXPECT_EQ(ReadBytes(game.Car("b.ais")), B);
        EXPECT_FALSE(fs::exists(game.Car("b.OLD")));
        // A real car alone, as ever.
        EXPECT_EQ(ReadBytes(game.Car("a.ais")), Low(A));
        EXPECT_EQ(ReadBytes(game.Car("a.OLD")), A);
        // A backup among the copies is another file's: the real car gets its
        // own before it changes, and the copies' stays as it was.
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), Low(D));
        EXPECT_EQ(ReadBytes(game.Car("d.OLD")), Low(D));
        EXPECT_EQ(ReadBytes(game.Copy("d.OLD")), D);
    }
}

TEST(PerUserCopies, ARestoreLeavesTheGameReadingTheOriginalAndLosesNone)
{
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in one batch" : "one car at a time");
        CopiedGame game;
        FillMixed(game);
        game.AddCopy("B.AIS", Low(BCopy));
        game.AddCopy("B.OLD", BCopy);
        {
            CarFolderSession folder(game.Game(), game.CopiesText());
            const std::vector<std::string> cars = {"B.AIS", "d.ais", "e.ais", "g.ais"};
            if (batch) {
                EXPECT_EQ(TextsOf(RestoreCarFiles(folder, cars)), std::vector<std::string>(4));
            } else {
                for (const std::string& car : cars) RestoreCarFile(folder, car);
            }
        }
        // Both among the copies: restored there.
        EXPECT_EQ(ReadBytes(game.Copy("B.AIS")), BCopy);
        EXPECT_EQ(ReadBytes(game.Car("b.ais")), B);
        // Each backup goes back into the file it was made from, beside it: a
        // per-user backup of a real car's makes its copy again...
        EXPECT_EQ(ReadBytes(game.Copy("d.ais")), D);
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), Low(D));
        // ... and a real backup behind a per-user car goes into the real
        // car, while the copy in front of it, of which there is no backup,
        // keeps its bytes.
        EXPECT_EQ(ReadBytes(game.Car("e.ais")), E);
        EXPECT_EQ(ReadBytes(game.Copy("e.ais")), Sabotage(E));
        // A gone car comes back beside its backup.
        EXPECT_EQ(ReadBytes(game.Copy("g.ais")), G);
        EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"B.AIS", "c.ais", "d.ais", "e.ais", "g.ais"}));
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "d.ais", "e.ais"}));

        const CarFolderSession after(game.Game(), game.CopiesText());
        for (const char* car : {"B.AIS", "d.ais", "g.ais"})
            EXPECT_EQ(CarStateText(CarStateOf(after, car)), "original (per-user copy)") << car;
        // The copy that carried a mode without a backup still does.
        EXPECT_EQ(CarStateText(CarStateOf(after, "e.ais")), "sabotage without backup (per-user copy)");
    }
}

// Each file of a pair keeps its own backup: the update of the file the game
// reads backs up that file, beside it, whatever the other side holds, and the
// restore puts that file back, on its own side.
TEST(PerUserCopies, EachFileOfThePairKeepsItsOwnBackup)
{
    const Bytes X = CarBytes("Copy of its own", 300, 8);
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in one batch" : "one car at a time");
        CopiedGame game;
        // The real car alone, with a backup only among the copies; a copy
        // that differs from both its real car and that car's real backup.
        game.AddCar("d.ais", D);
        game.AddCopy("d.OLD", CarBytes("Old copy", 300, 9));
        game.AddCar("e.ais", Low(E));
        game.AddCar("e.OLD", E);
        game.AddCopy("e.ais", X);
        const std::vector<std::string> cars = {"d.ais", "e.ais"};
        {
            CarFolderSession folder(game.Game(), game.CopiesText());
            if (batch) {
                EXPECT_EQ(TextsOf(PatchCarFiles(folder, cars, PatchMode::EngineSabotage)),
                          std::vector<std::string>(2));
            } else {
                for (const std::string& car : cars) PatchCarFile(folder, car, PatchMode::EngineSabotage);
            }
        }
        EXPECT_EQ(ReadBytes(game.Car("d.OLD")), D);
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), Sabotage(D));
        EXPECT_EQ(ReadBytes(game.Copy("e.OLD")), X);
        EXPECT_EQ(ReadBytes(game.Copy("e.ais")), Sabotage(X));
        EXPECT_EQ(ReadBytes(game.Car("e.ais")), Low(E));
        EXPECT_EQ(ReadBytes(game.Car("e.OLD")), E);
        {
            const CarFolderSession folder(game.Game(), game.CopiesText());
            EXPECT_EQ(CarStateText(CarStateOf(folder, "d.ais")), "sabotage (a per-user copy of a backup is there too)");
            EXPECT_EQ(CarStateText(CarStateOf(folder, "e.ais")),
                      "sabotage (per-user copy; the real file has a backup too)");
        }
        {
            CarFolderSession folder(game.Game(), game.CopiesText());
            if (batch) {
                EXPECT_EQ(TextsOf(RestoreCarFiles(folder, cars)), std::vector<std::string>(2));
            } else {
                for (const std::string& car : cars) RestoreCarFile(folder, car);
            }
        }
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), D);
        EXPECT_FALSE(fs::exists(game.Car("d.OLD")));
        EXPECT_EQ(ReadBytes(game.Copy("d.OLD")), CarBytes("Old copy", 300, 9));
        EXPECT_EQ(ReadBytes(game.Copy("e.ais")), X);
        EXPECT_FALSE(fs::exists(game.Copy("e.OLD")));
        EXPECT_EQ(ReadBytes(game.Car("e.ais")), Low(E));
        EXPECT_EQ(ReadBytes(game.Car("e.OLD")), E);
    }
}

// A batch that writes among the copies puts their data and then their names
// on disk too, before the change that depends on them, as the copies may lie
// on a file system of their own.
TEST(PerUserCopies, ABatchAmongTheCopiesSyncsTheCopiesFolderBeforeItsSecondStep)
{
    using FileServices::Step;
    CopiedGame game;
    game.AddCopy("b.ais", B);
    game.AddCopy("c.ais", C);
    game.AddCar("a.ais", A);
    const std::string copies = game.CopiesText();
    TapOff tapOff;
    // Each step with the folder it works in (the copies' or the car folder's),
    // a write into a car counted as a step of its own.
    constexpr Step CarWrite = Step::Opened;
    std::vector<std::pair<Step, bool>> steps;
    std::map<FileServices::Handle, std::string> opened;
    FileServices::SetTap([&](Step step, const std::string& path, FileServices::Handle handle) {
        const std::string at = path.empty() ? opened[handle] : path;
        if (step == Step::Opened) {
            opened[handle] = at;
            return 0;
        }
        const bool amongCopies = at.compare(0, copies.size(), copies) == 0;
        if (step == Step::Write && IsCarFileName(at)) step = CarWrite;
        steps.emplace_back(step, amongCopies);
        return 0;
    });
    const auto first = [&](Step step, bool amongCopies) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == std::make_pair(step, amongCopies)) return i;
        return steps.size();
    };
    const auto last = [&](Step step, bool amongCopies) {
        for (std::size_t i = steps.size(); i-- > 0;)
            if (steps[i] == std::make_pair(step, amongCopies)) return i;
        return steps.size();
    };
    CarFolderSession folder(game.Game(), copies);
    ASSERT_EQ(TextsOf(PatchCarFiles(folder, {"a.ais", "b.ais", "c.ais"}, PatchMode::LowSpeed)),
              std::vector<std::string>(3));
    const std::size_t data = first(Step::SyncBatch, true), names = first(Step::SyncFolder, true);
    ASSERT_LT(names, steps.size()) << "the copies' names were never synced";
    EXPECT_LT(last(Step::JoinBatch, true), data);
    EXPECT_LT(data, first(Step::MoveNew, true));
    EXPECT_LT(last(Step::MoveNew, true), names);
    EXPECT_LT(names, first(CarWrite, true)) << "a copy was patched before its backup's name was on disk";
    EXPECT_LT(first(Step::SyncFolder, false), first(CarWrite, false));
    EXPECT_EQ(ReadBytes(game.Copy("b.OLD")), B);
    EXPECT_EQ(ReadBytes(game.Copy("b.ais")), Low(B));

    steps.clear();
    ASSERT_EQ(TextsOf(RestoreCarFiles(folder, {"b.ais", "c.ais"})), std::vector<std::string>(2));
    EXPECT_LT(first(Step::SyncBatch, true), first(Step::MoveOver, true));
    EXPECT_LT(last(Step::MoveOver, true), first(Step::SyncFolder, true));
    EXPECT_LT(first(Step::SyncFolder, true), first(Step::Erase, true));
    EXPECT_EQ(ReadBytes(game.Copy("b.ais")), B);
    EXPECT_FALSE(fs::exists(game.Copy("c.OLD")));
}

TEST(PerUserCopies, JunkAmongTheCopiesIsRefusedAsInTheCarFolder)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> copies;
        const char* error;
    } cases[] = {
        {"a short backup copy beside the car's copy, a good real backup behind",
         {{"a.OLD", Bytes(10, 1)}},
         "a.OLD is shorter than a car file's 30-byte name, so not a backup of the car; a.OLD was left as it is "
         "and nothing was changed"},
#ifndef _WIN32
        // Only a file system that tells letter case apart holds both.
        {"two backup copies that differ in letter case only",
         {{"a.OLD", A}, {"A.OLD", A}},
         "a.OLD and A.OLD could both be the car's backup but for letter case; both were left as they are and "
         "nothing was changed"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopiedGame game;
        game.AddCar("a.ais", Low(A));
        game.AddCar("a.OLD", A);
        game.AddCopy("a.ais", Low(A));
        for (const auto& [name, bytes] : c.copies) game.AddCopy(name, bytes);
        CarFolderSession folder(game.Game(), game.CopiesText());
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(folder, "a.ais", PatchMode::MediumSpeed); }), c.error);
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(folder, "a.ais"); }), c.error);
        EXPECT_EQ(ReadBytes(game.Copy("a.ais")), Low(A));
        EXPECT_EQ(ReadBytes(game.Car("a.ais")), Low(A));
        EXPECT_EQ(ReadBytes(game.Car("a.OLD")), A);
        EXPECT_EQ(Entries(game.Copies()).size(), c.copies.size() + 1);
    }
}

#ifndef _WIN32
// What work answers, as another user than the owner of the game: where the
// tests run as root, in a child that runs as nobody (it cannot give root's
// rights back); otherwise here.
std::string AsAnotherUser(const std::function<std::string()>& work)
{
    if (geteuid() != 0) return work();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string answer = "could not become nobody";
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) answer = work();
        const ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return answer;
}

// A real car folder that this user may not change (root's, or one of mode
// 0555 with read-only cars) in front of this user's own per-user copies: the
// scan reads every car and goes on to the copies that sort after the first
// real car; a real car cannot be changed, and the folder is named with what to
// do, while a copy is updated and a car whose backup is a copy is restored
// among the copies, with no other user's rights.
TEST(PerUserCopies, BehindARealFolderThisUserMayNotChangeTheCopiesAreListedAndChanged)
{
    const bool root = geteuid() == 0;
    CopiedGame game;
    game.AddCar("a.ais", A);
    game.AddCar("b.ais", B);
    game.AddCopy("B.AIS", BCopy);
    game.AddCopy("c.ais", C);
    game.AddCar("d.ais", Low(D));
    game.AddCopy("d.OLD", D);
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& folder : {game.root.Path(), game.root.Path() / "GAMEDATA",
                                   game.root.Path() / "GAMEDATA" / "Simulation", game.store.Path()})
        fs::permissions(folder, open);
    if (root) {
        // The copies are the user's own, as the VirtualStore makes them.
        for (const fs::path& entry : {game.store.Path(), game.Copies(), game.Copy("B.AIS"), game.Copy("c.ais"),
                                      game.Copy("d.OLD")})
            ASSERT_EQ(chown(entry.c_str(), 65534, 65534), 0) << entry;
    } else {
        for (const char* car : {"a.ais", "b.ais", "d.ais"})
            fs::permissions(game.Car(car), fs::perms::owner_read | fs::perms::others_read);
        fs::permissions(game.CarFolder(), open & ~fs::perms::owner_write);
    }
    const std::string cars = game.CarFolder().string() + "/";
    const std::string answer = AsAnotherUser([&] {
        std::string lines;
        try {
            CarFolderSession folder(game.Game(), game.CopiesText());
            RecordingList list;
            CarFileTable files;
            int count = 0;
            std::string failed;
            const std::string error = ErrorOf([&] { ScanCarFiles(folder, list, files, count, &failed); });
            lines += "scan: " + error + failed + "\n";
            for (int slot = 1; slot <= count; ++slot)
                lines += files[slot] + " " + list.Shown()[static_cast<std::size_t>(slot - 1)] + ": " +
                         CarStateText(CarStateOf(folder, files[slot])) + "\n";
            const CarFailure refused = CaughtFailure([&] { PatchCarFile(folder, "a.ais", PatchMode::LowSpeed); });
            lines += "a.ais: " + refused.text + "\n";
            lines += Elevation::AdviceFor(refused.code, cars, "F", Elevation::Reader::CommandLine) + "\n";
            lines += "c.ais: " + ErrorOf([&] { PatchCarFile(folder, "c.ais", PatchMode::LowSpeed); }) + "\n";
            lines += "d.ais: " + ErrorOf([&] { RestoreCarFile(folder, "d.ais"); }) + "\n";
        } catch (const std::exception& error) {
            lines += std::string("failed: ") + error.what();
        }
        return lines;
    });
    EXPECT_EQ(answer, "scan: \n"
                      "a.ais Alpha: original\n"
                      "B.AIS Bee copy: original (per-user copy)\n"
                      "c.ais Cee: original (per-user copy)\n"
                      "d.ais Dee: low without backup (a per-user copy of a backup is there too)\n"
                      "a.ais: No backup could be made (File access denied), so the car was not changed\n"
                      "this user may not change the car folder \"F\": run it as a user who may, or give this user "
                      "the right to write the folder\n"
                      "c.ais: \n"
                      "d.ais: \n");
    EXPECT_EQ(ReadBytes(game.Car("a.ais")), A);
    EXPECT_EQ(ReadBytes(game.Copy("c.ais")), Low(C));
    EXPECT_EQ(ReadBytes(game.Copy("c.OLD")), C);
    EXPECT_EQ(ReadBytes(game.Copy("d.ais")), D);
    EXPECT_EQ(ReadBytes(game.Car("d.ais")), Low(D));
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "d.ais"}));
}
#endif

TEST(PerUserCopies, TheCopiesFolderIsFoundInAnyLetterCaseAndIsNoneWhereItIsNot)
{
    CopiedGame game;
    game.AddCar("a.ais", A);
    WriteBytes(game.store.Path() / "aicardata" / "a.ais", Low(A));
    WriteBytes(game.store.Path() / "aicardata" / "a.OLD", A);
    const std::string upper = (game.store.Path() / "AICarData").string() + TempFolder::Separator;
    {
        const CarFolderSession folder(game.Game(), upper);
        ASSERT_NE(folder.Copies(), nullptr);
        EXPECT_EQ(CarStateText(CarStateOf(folder, "a.ais")), "low (per-user copy)");
    }
    for (const std::string& none : {std::string(), (game.store.Path() / "nowhere").string()}) {
        const CarFolderSession folder(game.Game(), none);
        EXPECT_EQ(folder.Copies(), nullptr);
        EXPECT_EQ(folder.SeenCars().size(), 1u);
        EXPECT_EQ(CarStateText(CarStateOf(folder, "a.ais")), "original");
    }
}

}  // namespace
