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

#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "Elevation.h"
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

TEST(VirtualStore, ACopyStandsInAndTheRestoreGoesBackBesideTheBackup)
{
    using P = Placing;
    const struct {
        bool carReal, carCopy, backupReal, backupCopy;
        Placing car, backup;
        const char* note;
        bool intoPerUser, erasePerUserCar;
    } cases[] = {
        {true, false, false, false, P::Real, P::None, "", false, false},
        {true, false, true, false, P::Real, P::Real, "", false, false},
        {true, true, false, false, P::PerUser, P::None, " (per-user copy)", false, false},
        {false, true, false, true, P::PerUser, P::PerUser, " (per-user copy)", true, false},
        {true, true, true, true, P::PerUser, P::PerUser, " (per-user copy)", true, false},
        // The backup's folder takes the car back, a car made anew among the copies.
        {true, false, false, true, P::Real, P::PerUser, " (per-user copy of the backup)", true, false},
        {false, false, false, true, P::None, P::PerUser, " (per-user copy of the backup)", true, false},
        // A real backup behind a per-user car: the copy goes, the real car is read again.
        {true, true, true, false, P::PerUser, P::Real, " (per-user copy of the car)", false, true},
        {false, true, true, false, P::PerUser, P::Real, " (per-user copy of the car)", false, true},
        {false, false, true, false, P::None, P::Real, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.carReal << c.carCopy << c.backupReal << c.backupCopy);
        const Placing car = PlacingOf(c.carReal, c.carCopy);
        const Placing backup = PlacingOf(c.backupReal, c.backupCopy);
        EXPECT_EQ(car, c.car);
        EXPECT_EQ(backup, c.backup);
        EXPECT_EQ(PerUserNote(car, backup), c.note);
        const RestorePlan plan = PlanRestore(car, backup);
        EXPECT_EQ(plan.intoPerUser, c.intoPerUser);
        EXPECT_EQ(plan.erasePerUserCar, c.erasePerUserCar);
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
        {"d.ais", "low (per-user copy of the backup)"},
        {"e.ais", "sabotage (per-user copy of the car)"},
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
                EXPECT_EQ(PatchCarFiles(folder, cars, PatchMode::LowSpeed), std::vector<std::string>(3));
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
        // A backup among the copies is the car's backup: none is made again.
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), Low(D));
        EXPECT_FALSE(fs::exists(game.Car("d.OLD")));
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
                EXPECT_EQ(RestoreCarFiles(folder, cars), std::vector<std::string>(4));
            } else {
                for (const std::string& car : cars) RestoreCarFile(folder, car);
            }
        }
        // Both among the copies: restored there.
        EXPECT_EQ(ReadBytes(game.Copy("B.AIS")), BCopy);
        EXPECT_EQ(ReadBytes(game.Car("b.ais")), B);
        // A backup copy of a real car: the car is made again beside it, the
        // real one left as it was.
        EXPECT_EQ(ReadBytes(game.Copy("d.ais")), D);
        EXPECT_EQ(ReadBytes(game.Car("d.ais")), Low(D));
        // A real backup behind a per-user car: the real car takes it back
        // and the copy in front of it goes.
        EXPECT_EQ(ReadBytes(game.Car("e.ais")), E);
        EXPECT_FALSE(fs::exists(game.Copy("e.ais")));
        // A gone car comes back beside its backup.
        EXPECT_EQ(ReadBytes(game.Copy("g.ais")), G);
        EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"B.AIS", "c.ais", "d.ais", "g.ais"}));
        EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "d.ais", "e.ais"}));

        const CarFolderSession after(game.Game(), game.CopiesText());
        for (const char* car : {"B.AIS", "d.ais", "g.ais"})
            EXPECT_EQ(CarStateText(CarStateOf(after, car)), "original (per-user copy)") << car;
        EXPECT_EQ(CarStateText(CarStateOf(after, "e.ais")), "original");
    }
}

TEST(PerUserCopies, ACopyInFrontOfTheRestoredCarThatStaysKeepsTheBackup)
{
    CopiedGame game;
    FillMixed(game);
    TapOff tapOff;
    const std::string copy = game.Copy("e.ais").string();
    FileServices::SetTap([&](FileServices::Step step, const std::string& path, FileServices::Handle) {
        return step == FileServices::Step::Erase && path == copy ? IoCode::SharingViolation : 0;
    });
    CarFolderSession folder(game.Game(), game.CopiesText());
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(folder, "e.ais"); }),
              "The per-user copy of the car could not be removed (I/O error 32: another program is using the "
              "file), so its backup was kept");
    EXPECT_EQ(ReadBytes(game.Car("e.OLD")), E);
    EXPECT_EQ(ReadBytes(game.Copy("e.ais")), Sabotage(E));
}

TEST(PerUserCopies, JunkAmongTheCopiesIsRefusedAsInTheCarFolder)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> copies;
        const char* error;
    } cases[] = {
        {"a short copy in front of a good real backup",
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
        for (const auto& [name, bytes] : c.copies) game.AddCopy(name, bytes);
        CarFolderSession folder(game.Game(), game.CopiesText());
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(folder, "a.ais", PatchMode::MediumSpeed); }), c.error);
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(folder, "a.ais"); }), c.error);
        EXPECT_EQ(ReadBytes(game.Car("a.ais")), Low(A));
        EXPECT_EQ(ReadBytes(game.Car("a.OLD")), A);
        EXPECT_EQ(Entries(game.Copies()).size(), c.copies.size());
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
            const std::string refused = ErrorOf([&] { PatchCarFile(folder, "a.ais", PatchMode::LowSpeed); });
            lines += "a.ais: " + refused + "\n";
            lines += Elevation::AdviceFor(refused, cars, "F", Elevation::Reader::CommandLine) + "\n";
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
                      "d.ais Dee: low (per-user copy of the backup)\n"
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
