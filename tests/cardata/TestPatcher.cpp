// Patching a car file after its one-time backup, and putting the backup back.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <csignal>
#include <cstring>

#include "CarCatalogue.h"
#include "CarFilePaths.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// A car whose every byte differs from every patch value.
Bytes Plain(std::size_t size = 300) { return Bytes(size, 0xEE); }

// Collects, in ascending order, each index of after whose byte differs from before or lies past
// before's end; bytes only before holds past after's end are never reported. Example: before
// {1,2}, after {1,3,0} gives {1,2}.
std::vector<std::size_t> ChangedPositions(const Bytes& before, const Bytes& after)
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i]) changed.push_back(i);
    return changed;
}

// Each test builds its own CarGame, so no backup or patch carries over from one case to the next.
// Patch and Restore turn a thrown error into its text, and the tests read an empty string as
// success.
struct CarGame : GameFolderFixture {
    const std::string car = "car1.ais";
    fs::path CarPath() const { return Car(car); }
    // The backup sits beside the car under its stem with the extension .OLD.
    fs::path BackupPath() const { return Car("car1.OLD"); }
    std::string Patch(PatchMode mode) const
    {
        return ErrorOf([&] { PatchCarFile(Game(), car, mode); });
    }
    std::string Restore() const
    {
        return ErrorOf([&] { RestoreCarFile(Game(), car); });
    }
    // Nothing but car files and backups is left in the car folder.
    bool NoTemporaryLeft() const
    {
        // Looks only for the .tmp extension; any other leftover name passes.
        for (const auto& entry : fs::directory_iterator(CarFolder()))
            if (entry.path().extension() == ".tmp") return false;
        return true;
    }
};

// The bytes the game takes for each mode, seen on a car on disk and not asked
// of the patcher's table: a position off by one, a value, a mode's span cut
// short or two modes mixed up all show here.
TEST(PatchTables, AKnownCarTakesEachModesBytesAndNoOthers)
{
    // A run covers first to last inclusive in steps of step. LowSpeed's 34..282 by 4 gives
    // (282-34)/4+1 = 63 positions, EngineSabotage's 35..283 gives 63, and MediumSpeed's four runs
    // give 3+3+2+2 = 10.
    struct Run { std::size_t first, last, step; };
    struct Case { PatchMode mode; unsigned char value; std::vector<Run> runs; };
    const Case cases[] = {
        {PatchMode::LowSpeed, 16, {{34, 282, 4}}},
        {PatchMode::MediumSpeed, 1, {{32, 34, 1}, {36, 38, 1}, {40, 41, 1}, {44, 45, 1}}},
        {PatchMode::EngineSabotage, 122, {{35, 283, 4}}},
        {PatchMode::None, 0, {}},
    };
    // 300 bytes reach past the last position of every run (283), so no case makes the car grow
    // here.
    const Bytes original = Plain();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        CarGame game;
        game.AddCar(game.car, original);
        // ASSERT ends the whole test at the first mode whose patch fails, not just this case.
        ASSERT_EQ(game.Patch(c.mode), "");
        Bytes expected = original;
        for (const Run& run : c.runs)
            for (std::size_t p = run.first; p <= run.last; p += run.step) expected[p] = c.value;
        EXPECT_EQ(ReadBytes(game.CarPath()), expected);
    }
}

// The ticks rank LowSpeed over MediumSpeed over EngineSabotage: whichever higher box is ticked
// wins, and no tick at all gives None.
TEST(PatchTables, TheFirstTickedBoxDecides)
{
    struct Case { bool low, med, sab; PatchMode mode; };
    const Case cases[] = {
        {false, false, false, PatchMode::None},       {true, false, false, PatchMode::LowSpeed},
        {false, true, false, PatchMode::MediumSpeed}, {false, false, true, PatchMode::EngineSabotage},
        {true, true, false, PatchMode::LowSpeed},     {true, false, true, PatchMode::LowSpeed},
        {false, true, true, PatchMode::MediumSpeed},  {true, true, true, PatchMode::LowSpeed},
    };
    for (const Case& c : cases) EXPECT_EQ(PatchModeFromTicks(c.low, c.med, c.sab), c.mode);
}

TEST(Patcher, EachModeChangesExactlyItsPositionsAfterABackup)
{
    const PatchMode modes[] = {PatchMode::LowSpeed, PatchMode::MediumSpeed, PatchMode::EngineSabotage,
                               PatchMode::None};
    for (PatchMode mode : modes) {
        CarGame game;
        const Bytes original = Plain();
        game.AddCar(game.car, original);
        // The patch runs on a car whose time is an odd second.
        SetMTime(game.CarPath(), 1262350801);

        ASSERT_EQ(game.Patch(mode), "");
        const Bytes after = ReadBytes(game.CarPath());
        const PatchTable& table = PatchTableOf(mode);
        // ChangedPositions returns ascending unique indices, so this comparison holds only if the
        // table lists its positions in ascending order, each once. With Plain every table value
        // differs from 0xEE, so each position shows as changed.
        std::vector<std::size_t> expected(table.positions.begin(), table.positions.end());
        EXPECT_EQ(ChangedPositions(original, after), expected);
        for (std::uint32_t p : table.positions) EXPECT_EQ(after[p], table.value);
        // A 300-byte car already holds every position, so the size stays the same.
        EXPECT_EQ(after.size(), original.size());

        // The backup is made for every mode, None included, even though None changes no byte.
        EXPECT_EQ(ReadBytes(game.BackupPath()), original);
        // Here 1262350801 comes back as 1262350800 on the backup: the odd second is taken down to
        // the even second below it.
        EXPECT_EQ(MTimeSeconds(game.BackupPath()), 1262350800);
        EXPECT_TRUE(game.NoTemporaryLeft());
    }
}

TEST(Patcher, PatchesAccumulateAndTheBackupStaysTheFirstOne)
{
    CarGame game;
    const Bytes original = Plain();
    game.AddCar(game.car, original);
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    ASSERT_EQ(game.Patch(PatchMode::MediumSpeed), "");
    Bytes after = ReadBytes(game.CarPath());
    // MediumSpeed's ten positions hold its value 1 even where LowSpeed had written 16 (34 and 38).
    for (std::size_t p : {32, 33, 34, 36, 37, 38, 40, 41, 44, 45}) EXPECT_EQ(after[p], 1) << p;
    int sixteens = 0;
    for (std::uint32_t p : PatchTableOf(PatchMode::LowSpeed).positions) sixteens += after[p] == 16;
    // 61 = LowSpeed's 63 positions minus 34 and 38, which MediumSpeed overwrote.
    EXPECT_EQ(sixteens, 61);

    ASSERT_EQ(game.Patch(PatchMode::EngineSabotage), "");
    // LowSpeed and MediumSpeed share 34 and 38, so together they change 63+10-2 = 71 = 63+8
    // positions; EngineSabotage's 63 share none with them, for 134 in all.
    EXPECT_EQ(ChangedPositions(original, ReadBytes(game.CarPath())).size(), 63u + 63u + 8u);
    // The second and third updates find the backup already there and leave it holding the
    // unpatched car.
    EXPECT_EQ(ReadBytes(game.BackupPath()), original);
}

TEST(Patcher, ShortCarFilesGrowToTakeTheirPositions)
{
    // grown is one past the mode's last position: LowSpeed ends at 282, so 283 bytes; MediumSpeed
    // at 45, so 46; EngineSabotage at 283, so 284. A 283-byte car already holds 282, so LowSpeed
    // leaves its size alone.
    struct Case { std::size_t size; PatchMode mode; std::size_t grown; };
    const Case cases[] = {
        {30, PatchMode::LowSpeed, 283}, {30, PatchMode::MediumSpeed, 46},
        {30, PatchMode::EngineSabotage, 284}, {283, PatchMode::LowSpeed, 283},
        {283, PatchMode::EngineSabotage, 284},
    };
    for (const Case& c : cases) {
        CarGame game;
        game.AddCar(game.car, Plain(c.size));
        ASSERT_EQ(game.Patch(c.mode), "");
        const Bytes after = ReadBytes(game.CarPath());
        EXPECT_EQ(after.size(), c.grown) << c.size;
        const PatchTable& table = PatchTableOf(c.mode);
        // Bytes the growth added hold the table value at a table position and zero elsewhere.
        // Example: a 30-byte car under LowSpeed has 0 at bytes 30..33 and 16 at byte 34.
        for (std::size_t i = c.size; i < after.size(); ++i) {
            bool patched = std::find(table.positions.begin(), table.positions.end(), i) != table.positions.end();
            EXPECT_EQ(after[i], patched ? table.value : 0) << "byte " << i << " of a " << c.size << "-byte car";
        }
        // The backup holds the short car as it was before growing.
        EXPECT_EQ(ReadBytes(game.BackupPath()), Plain(c.size));
    }
}

// What writing the table's positions one by one leaves: a position past the
// end makes the file reach it, with zero bytes in between.
Bytes WrittenByteByByte(Bytes bytes, PatchMode mode)
{
    const PatchTable& table = PatchTableOf(mode);
    for (std::uint32_t p : table.positions) {
        // Growing to p+1 with zero fill is what makes a short car end just after the last position
        // written.
        if (p >= bytes.size()) bytes.resize(p + 1, 0);
        bytes[p] = table.value;
    }
    return bytes;
}

TEST(Patcher, AnUpdateLeavesExactlyTheBytesOfTheTablesSingleByteWrites)
{
    using M = PatchMode;
    // Cars that end before, inside and after each table's span, some with
    // patches of other modes standing where the span reads them back.
    struct Case { std::size_t size; std::vector<PatchMode> earlier; PatchMode mode; };
    // Sizes are chosen against each span: 33 and 39 end inside MediumSpeed's 32..45, 35 inside
    // LowSpeed's, 282 stops one short of LowSpeed's last position and 283 one short of
    // EngineSabotage's. The last case repeats a mode over its own earlier patch.
    const Case cases[] = {
        {30, {}, M::LowSpeed},          {30, {}, M::MediumSpeed},       {30, {}, M::EngineSabotage},
        {33, {}, M::MediumSpeed},       {35, {}, M::LowSpeed},          {39, {}, M::MediumSpeed},
        {100, {}, M::LowSpeed},         {100, {}, M::EngineSabotage},   {282, {}, M::LowSpeed},
        {283, {}, M::EngineSabotage},   {284, {}, M::LowSpeed},         {300, {}, M::MediumSpeed},
        {300, {}, M::None},             {30, {M::LowSpeed}, M::EngineSabotage},
        {100, {M::EngineSabotage}, M::LowSpeed},                        {40, {M::MediumSpeed}, M::LowSpeed},
        {300, {M::LowSpeed, M::EngineSabotage}, M::MediumSpeed},        {36, {M::MediumSpeed}, M::MediumSpeed},
    };
    for (const Case& c : cases) {
        CarGame game;
        const Bytes original = CarBytes("Porsche 911", c.size, static_cast<unsigned>(c.size));
        game.AddCar(game.car, original);
        Bytes expected = original;
        for (PatchMode earlier : c.earlier) {
            ASSERT_EQ(game.Patch(earlier), "");
            // The model follows each earlier patch, so the final comparison checks the bytes the
            // last update actually reads back.
            expected = WrittenByteByByte(expected, earlier);
        }
        ASSERT_EQ(game.Patch(c.mode), "");
        EXPECT_EQ(ReadBytes(game.CarPath()), WrittenByteByByte(expected, c.mode))
            << c.size << "-byte car, " << c.earlier.size() << " earlier patches";
        // However many updates ran, the backup is the car before the first of them.
        EXPECT_EQ(ReadBytes(game.BackupPath()), original);
    }
}

TEST(Patcher, TheDisplayNameNeverChanges)
{
    CarGame game;
    game.AddCar(game.car, CarBytes("Carrera RS", 300));
    for (PatchMode mode : {PatchMode::LowSpeed, PatchMode::MediumSpeed, PatchMode::EngineSabotage})
        ASSERT_EQ(game.Patch(mode), "");
    RecordingList list;
    CarFileTable files;
    int count = 0;
    // The list shows just one name although the car1.OLD backup now lies beside the car.
    ScanCarFiles(game.DialogFileName(), list, files, count);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"Carrera RS"}));
    const Bytes after = ReadBytes(game.CarPath());
    const Bytes before = CarBytes("Carrera RS", 300);
    // The lowest table position is 32, so the first 32 bytes, the 30-byte name among them, come
    // through all three modes untouched.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 32, after.begin()));
}

// The 30-byte foreign file is long enough to be a backup, so the patcher takes it as the car's
// backup and makes no backup of its own.
TEST(Patcher, AFileAtTheBackupNameThatCanBeABackupIsTheBackup)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    // Spelled otherwise than the name the backup rule forms.
    const fs::path foreign = game.Car("CAR1.old");
    const Bytes mine = CarBytes("mine", 30);
    WriteBytes(foreign, mine);
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    EXPECT_EQ(ReadBytes(foreign), mine);
    // No second backup beside it (a name test alone would find the foreign
    // file where letter case does not count).
    std::size_t entries = 0;
    // The count covers car1.ais and CAR1.old; a car1.OLD made as well would give 3.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(game.CarFolder())) ++entries;
    EXPECT_EQ(entries, 2u);
    // The car still takes LowSpeed's 63 positions, since a backup was found.
    EXPECT_EQ(ChangedPositions(Plain(), ReadBytes(game.CarPath())).size(), 63u);
}

// What lies at the backup name and cannot be a car's backup is neither taken
// for one nor copied back: update and restore name it and change nothing.
TEST(Patcher, JunkAtTheBackupNameIsRefusedByUpdateAndRestore)
{
    struct Case {
        const char* label;
        // make sets up the junk at the backup name, and says is the refusal text expected from
        // both update and restore.
        void (*make)(const CarGame&);
        std::string says;
    };
    const std::string kept = " car1.OLD was left as it is and nothing was changed";
    const Case cases[] = {
        {"empty file", [](const CarGame& g) { WriteBytes(g.BackupPath(), {}); },
         "car1.OLD is shorter than a car file's 30-byte name, so not a backup of the car;" + kept},
        {"29 bytes", [](const CarGame& g) { WriteBytes(g.BackupPath(), Bytes(29, 'x')); },
         "car1.OLD is shorter than a car file's 30-byte name, so not a backup of the car;" + kept},
        {"folder", [](const CarGame& g) { fs::create_directories(g.BackupPath()); },
         "car1.OLD is a folder, not a backup of the car;" + kept},
#ifndef _WIN32
        {"link to another file", [](const CarGame& g) {
             WriteBytes(g.root.Path() / "other", Plain(400));
             fs::create_symlink(g.root.Path() / "other", g.BackupPath());
         },
         "car1.OLD is a link, not a backup of the car;" + kept},
        {"link to nothing", [](const CarGame& g) { fs::create_symlink(g.root.Path() / "none", g.BackupPath()); },
         "car1.OLD is a link, not a backup of the car;" + kept},
        {"pipe", [](const CarGame& g) { mkfifo(g.BackupPath().c_str(), 0644); },
         "car1.OLD is no plain file, so not a backup of the car;" + kept},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CarGame game;
        game.AddCar(game.car, Plain());
        c.make(game);
        // symlink_status looks at a link itself, not at what it leads to, so a link that turned
        // into a file would show here.
        const auto before = fs::symlink_status(game.BackupPath()).type();
        // Only a plain file's contents are kept for comparison; a folder, link or pipe is checked
        // by type alone, and a pipe is never read.
        const Bytes junk = fs::is_regular_file(fs::symlink_status(game.BackupPath())) ? ReadBytes(game.BackupPath())
                                                                                      : Bytes{};
        // Update and restore give the same text for the same junk.
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), c.says);
        EXPECT_EQ(game.Restore(), c.says);
        EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
        EXPECT_EQ(fs::symlink_status(game.BackupPath()).type(), before);
        if (fs::is_regular_file(fs::symlink_status(game.BackupPath()))) {
            EXPECT_EQ(ReadBytes(game.BackupPath()), junk);
        }
        EXPECT_TRUE(game.NoTemporaryLeft());
    }
#ifndef _WIN32
    // The file a link led to is untouched too.
    CarGame game;
    game.AddCar(game.car, Plain());
    WriteBytes(game.root.Path() / "other", Plain(400));
    fs::create_symlink(game.root.Path() / "other", game.BackupPath());
    game.Restore();
    EXPECT_EQ(ReadBytes(game.root.Path() / "other"), Plain(400));
#endif
}

// Two cars whose names differ in letter case alone share one backup name:
// neither may use it, and the other car is named.
TEST(Patcher, CarsThatDifferInLetterCaseAloneAreRefused)
{
    CarGame game;
    game.AddCar("a.ais", Plain());
    // Adding a.ais made a.AIS visible, so the two cars cannot both exist here.
    if (fs::exists(game.Car("a.AIS"))) GTEST_SKIP() << "letter case does not count in this file system";
    game.AddCar("a.AIS", Plain(320));
    const std::string ofLower =
        "Its backup file name a.OLD is also that of the car a.AIS but for letter case; rename one of the two cars first";
    // Each car's refusal names the other one, and the same backup name a.OLD is given for both.
    EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "a.ais", PatchMode::LowSpeed); }), ofLower);
    EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "a.AIS", PatchMode::LowSpeed); }),
              "Its backup file name a.OLD is also that of the car a.ais but for letter case; rename one of the two "
              "cars first");
    // With a file at the shared backup name, restore is refused as well, and all three files keep
    // their bytes.
    WriteBytes(game.Car("a.OLD"), Plain(500));
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "a.ais"); }), ofLower);
    EXPECT_EQ(ReadBytes(game.Car("a.ais")), Plain());
    EXPECT_EQ(ReadBytes(game.Car("a.AIS")), Plain(320));
    EXPECT_EQ(ReadBytes(game.Car("a.OLD")), Plain(500));
}

// A refusal that names files names them printable (U+FFFD for a control
// character or a stray byte), so that it is one line in a box as on a terminal.
TEST(Patcher, ARefusalNamesItsFilesPrintable)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows name holds no control character and no byte that is not UTF-8";
#endif
    // In shown, the escape character, the newline and the 0xFF byte of raw each become the three
    // bytes of U+FFFD in UTF-8; printable characters stay.
    const std::string raw = "x\x1b[2J\ny\xff", shown = "x\xEF\xBF\xBD[2J\xEF\xBF\xBDy\xEF\xBF\xBD";
    {
        CarGame game;
        game.AddCar(raw + ".ais", Plain());
        // This car differs from the first only in the case of its first letter and extension, so
        // both map to the backup name raw.OLD.
        game.AddCar("X" + raw.substr(1) + ".AIS", Plain(320));
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), raw + ".ais", PatchMode::LowSpeed); }),
                  "Its backup file name " + shown + ".OLD is also that of the car X" + shown.substr(1) +
                      ".AIS but for letter case; rename one of the two cars first");
    }
    {
        CarGame game;
        game.AddCar(raw + ".ais", Plain());
        fs::create_directories(game.Car(raw + ".OLD"));
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), raw + ".ais", PatchMode::LowSpeed); }),
                  shown + ".OLD is a folder, not a backup of the car; " + shown +
                      ".OLD was left as it is and nothing was changed");
    }
    {
        CarGame game;
        game.AddCar(raw + ".ais", Plain());
        // Two files both able to be the backup, differing in letter case alone, make restore
        // refuse to choose between them.
        game.AddCar(raw + ".OLD", Plain());
        game.AddCar(raw + ".old", Plain(320));
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), raw + ".ais"); }),
                  shown + ".OLD and " + shown + ".old could both be the car's backup but for letter case; both were "
                          "left as they are and nothing was changed");
    }
}

// Where the car file itself is the problem, the bare I/O text comes back, with nothing added
// around it.
TEST(Patcher, ACarFileThatIsTheProblemKeepsItsText)
{
    {
        CarGame game;
        fs::create_directories(game.CarFolder());
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "File not found");
        EXPECT_TRUE(fs::is_empty(game.CarFolder()));
    }
    {
        CarGame game;
        // Without even a car folder the text differs, and nothing is created, the folder included.
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "Invalid filename");
        EXPECT_TRUE(fs::is_empty(game.root.Path()));
    }
    {
        CarGame game;
        game.AddCar(game.car, Plain());
        MakeReadOnly(game.CarPath());
        // Counting open descriptors before and after shows a failed update leaves no file open.
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "File access denied");
        EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
        // The backup is already made when writing the read-only car fails, and it holds the
        // unpatched car.
        EXPECT_EQ(ReadBytes(game.BackupPath()), Plain());
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

TEST(Patcher, ACarShorterThanItsNameFieldGetsNoBackupAndNoChange)
{
    // Its backup could never be told from junk, so none is made.
    CarGame game;
    game.AddCar(game.car, Plain(29));
    EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "Read beyond end of file");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain(29));
    EXPECT_FALSE(fs::exists(game.BackupPath()));
    EXPECT_TRUE(game.NoTemporaryLeft());
}

#ifndef _WIN32
// A file-size limit needs setrlimit and a child process.
// The update run in a child whose files may not grow past limit bytes (the
// limit and its signal stay in the child): the child's exit status is 0, or
// IoCode::FileTooLarge where it stopped with the file-too-large error, or 1
// for anything else.
int PatchUnderSizeLimit(const CarGame& game, PatchMode mode, rlim_t limit)
{
    // fork returning below zero means no child ran, and -1 is returned then.
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error in the child instead of
        // killing it.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit most {};
        most.rlim_cur = most.rlim_max = limit;
        setrlimit(RLIMIT_FSIZE, &most);
        int code = 0;
        try {
            PatchCarFile(game.Game(), game.car, mode);
        } catch (const EInOutError& e) {
            // The error text, not the exception type, tells the file-too-large failure from any
            // other.
            code = e.what() == IoErrorText(IoCode::FileTooLarge) ? IoCode::FileTooLarge : 1;
        } catch (...) {
            code = 1;
        }
        // _Exit ends the child without running the test framework's exit handlers, so only the
        // parent reports.
        std::_Exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Patcher, AWriteFailingPartWayKeepsTheBytesBeforeIt)
{
    CarGame game;
    game.AddCar(game.car, Plain(100));
    // A 100-byte car limited to 200 bytes: LowSpeed writes 34 through 198, then the write at 202
    // would need 203 bytes and fails.
    EXPECT_EQ(PatchUnderSizeLimit(game, PatchMode::LowSpeed, 200), IoCode::FileTooLarge);
    EXPECT_EQ(IoErrorText(IoCode::FileTooLarge), "I/O error 223: the file would be larger than this system allows");

    const Bytes after = ReadBytes(game.CarPath());
    // The failed write at 202 adds nothing, so the car ends at 199, just after position 198, not
    // at the 200-byte limit.
    ASSERT_EQ(after.size(), 199u);
    for (std::uint32_t p = 34; p <= 198; p += 4) EXPECT_EQ(after[p], 16) << p;
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain(100));
}

// For LowSpeed the limits lie around positions 34, 158 (positions[63/2]) and 282: 33 to 36, 157 to
// 160 and 281 to 284.
TEST(Patcher, AWriteStoppedAtAnyByteLeavesWhatTheSingleByteWritesBeforeItLeave)
{
    // The disk stops the write at the limit: just before, at and just after
    // a position, for the first, a middle and the last position of each
    // table, in cars that end before, inside and after the span. The car
    // then holds every position below the limit, and ends just after the
    // last of them where the write made it grow: not a byte longer.
    for (PatchMode mode : {PatchMode::LowSpeed, PatchMode::MediumSpeed, PatchMode::EngineSabotage}) {
        const std::vector<std::uint32_t>& positions = PatchTableOf(mode).positions;
        std::vector<rlim_t> limits;
        for (std::uint32_t p : {positions.front(), positions[positions.size() / 2], positions.back()})
            for (rlim_t limit : {p - 1u, p + 0u, p + 1u, p + 2u}) limits.push_back(limit);
        for (std::size_t size : {30u, 40u, 100u, 300u}) {
            for (rlim_t limit : limits) {
                SCOPED_TRACE(std::to_string(size) + "-byte car, " + std::to_string(positions.front()) +
                             "-based table, files limited to " + std::to_string(limit) + " bytes");
                CarGame game;
                const Bytes original = CarBytes("Porsche 911", size, static_cast<unsigned>(size + limit));
                game.AddCar(game.car, original);
                // With the backup already in place, the update uses it and makes no copy under the
                // limit, so only the car's writes meet the limit.
                WriteBytes(game.BackupPath(), original);

                Bytes expected = original;
                const PatchTable& table = PatchTableOf(mode);
                for (std::uint32_t p : table.positions) {
                    // Writing position p needs p+1 bytes, so the model stops at the first position
                    // at or past the limit, even in a car already longer than the limit. Example:
                    // limit 34 under LowSpeed leaves the car as it was.
                    if (p >= limit) break;
                    if (p >= expected.size()) expected.resize(p + 1, 0);
                    expected[p] = table.value;
                }
                const int status = PatchUnderSizeLimit(game, mode, limit);
                // Only when the last position lies below the limit do all writes fit and the child
                // exits with 0.
                EXPECT_EQ(status, positions.back() < limit ? 0 : IoCode::FileTooLarge);
                EXPECT_EQ(ReadBytes(game.CarPath()), expected);
                EXPECT_EQ(ReadBytes(game.BackupPath()), original);
            }
        }
    }
}
#endif

TEST(Restore, PutsTheCarBackAsItWasAndDropsTheBackup)
{
    CarGame game;
    const Bytes original = Plain(30);
    game.AddCar(game.car, original);
    SetMTime(game.CarPath(), 1262350801);
    ASSERT_EQ(game.Patch(PatchMode::EngineSabotage), "");
    // EngineSabotage grew the 30-byte car to 284 bytes, just after position 283.
    ASSERT_EQ(ReadBytes(game.CarPath()).size(), 284u);

    ASSERT_EQ(game.Restore(), "");
    // Restore gives the 30-byte car back, so the grown tail is gone as well.
    EXPECT_EQ(ReadBytes(game.CarPath()), original);
    // The restored car carries the backup's time, the even second below the one it had.
    EXPECT_EQ(MTimeSeconds(game.CarPath()), 1262350800);
    EXPECT_FALSE(fs::exists(game.BackupPath()));
    EXPECT_TRUE(game.NoTemporaryLeft());

    // The next update makes a fresh backup of the restored car.
    WriteBytes(game.CarPath(), Plain(40));
    ASSERT_EQ(game.Patch(PatchMode::MediumSpeed), "");
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain(40));
}

TEST(Restore, WithoutABackupNothingChanges)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    EXPECT_EQ(game.Restore(), "File not found");
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    ASSERT_EQ(game.Restore(), "");
    // A successful restore drops the backup, so a second restore finds none.
    EXPECT_EQ(game.Restore(), "File not found");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain());

    CarGame noFolder;
    // Without a car folder restore gives the filename text and creates nothing.
    EXPECT_EQ(noFolder.Restore(), "Invalid filename");
    EXPECT_TRUE(fs::is_empty(noFolder.root.Path()));
}

TEST(Restore, AMissingCarFileIsMadeAgainFromItsBackup)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    fs::remove(game.CarPath());
    // Restore needs only the backup; the car's name alone is enough to write it anew.
    ASSERT_EQ(game.Restore(), "");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
    EXPECT_FALSE(fs::exists(game.BackupPath()));
}

TEST(Restore, AReadOnlyBackupRestoresTheCarAndStays)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    MakeReadOnly(game.BackupPath());
    // The car is back as it was, yet restore reports the backup could not be dealt with, and the
    // backup stays beside it.
    EXPECT_EQ(game.Restore(), "File access denied");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain());
}

TEST(Restore, ACopyBackThatFailsKeepsTheBackup)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    const Bytes patched = ReadBytes(game.CarPath());
    MakeReadOnly(game.CarPath());
    const std::string error = game.Restore();
    // The text must begin with this phrase (rfind at 0) and mention the kept backup, while the I/O
    // detail between may vary.
    EXPECT_EQ(error.rfind("The car could not be restored", 0), 0u) << error;
    EXPECT_NE(error.find("backup was kept"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain());
    // The failed copy back leaves the patched car as it was.
    EXPECT_EQ(ReadBytes(game.CarPath()), patched);
    EXPECT_TRUE(game.NoTemporaryLeft());
}

#ifndef _WIN32
// A game folder whose car folder lies on a small tmpfs; skipped where none
// may be mounted.
class FullCarFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body.
        if (!disk_.Mounted()) GTEST_SKIP() << disk_.Why();
    }
    void Fill() { disk_.Fill(); }
    CarGame game_;
    // game_ is declared before disk_, and members are built in that order, so game_.CarFolder() is
    // ready when disk_ is constructed.
    SmallDisk disk_{game_.CarFolder()};
};

TEST_F(FullCarFolder, ABackupThatCannotBeWrittenLeavesTheCarAsItWas)
{
    game_.AddCar(game_.car, Plain());
    Fill();
    const std::string error = game_.Patch(PatchMode::LowSpeed);
    // The disk's I/O text sits inside the refusal, and the car, having no backup, is left alone.
    EXPECT_EQ(error, "No backup could be made (I/O error 112: the disk is full), so the car was not changed");
    EXPECT_EQ(ReadBytes(game_.CarPath()), Plain());
    EXPECT_FALSE(fs::exists(game_.BackupPath()));
    EXPECT_TRUE(game_.NoTemporaryLeft());
}

TEST_F(FullCarFolder, ARestoreThatCannotBeWrittenKeepsTheBackupAndTheCar)
{
    game_.AddCar(game_.car, Plain());
    // The patch runs before the disk fills, so a backup exists for restore to use.
    ASSERT_EQ(game_.Patch(PatchMode::LowSpeed), "");
    const Bytes patched = ReadBytes(game_.CarPath());
    Fill();
    const std::string error = game_.Restore();
    // The failed restore leaves both files as they were and no temporary file behind.
    EXPECT_EQ(error, "The car could not be restored (I/O error 112: the disk is full), so its backup was kept");
    EXPECT_EQ(ReadBytes(game_.BackupPath()), Plain());
    EXPECT_EQ(ReadBytes(game_.CarPath()), patched);
    EXPECT_TRUE(game_.NoTemporaryLeft());
}
#endif

}  // namespace
