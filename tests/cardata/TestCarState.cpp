// The state of a car, told from real car files and backups on disk that the
// patcher and the restore made.

#include <gtest/gtest.h>

#include <functional>

#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// Short names keep each case in the tables below on one line.
constexpr PatchMode Low = PatchMode::LowSpeed;
constexpr PatchMode Medium = PatchMode::MediumSpeed;
constexpr PatchMode Sabotage = PatchMode::EngineSabotage;

// One scenario: a car of the given size, the updates applied to it in order, an optional edit to
// the car file after them, and the expected state text. Its what names the case in failure output,
// and in the tip test it is also the car's file name.
struct Case {
    const char* what;
    std::size_t size;                     // of the car before anything
    std::vector<PatchMode> updates;       // in this order
    std::function<void(const fs::path&)> afterwards;  // on the car file, may be empty
    // The expected CarStateText joins the modes as low, medium, sabotage, whatever order the
    // updates came in.
    const char* state;
};

// Reads the whole file, grows it with zero bytes when position lies past its end, sets the one
// byte and writes everything back. For a 30-byte car and position 100, the file becomes 101 bytes
// long and bytes 30 to 99 are zero.
void SetByte(const fs::path& car, std::size_t position, unsigned char value)
{
    Bytes bytes = ReadBytes(car);
    if (bytes.size() <= position) bytes.resize(position + 1, 0);
    bytes[position] = value;
    WriteBytes(car, bytes);
}

TEST(CarState, TheModesThatStandInTheCarJoinedInOneOrder)
{
    // Repeated modes count once, so medium, low, medium gives low+medium. A car shorter than a
    // mode's positions is grown by the patch, and the zero gap still reads as the mode alone. A
    // non-zero byte in that gap adds other.
    const Case cases[] = {
        {"never updated", 300, {}, {}, "original"},
        {"low", 300, {Low}, {}, "low"},
        {"medium", 300, {Medium}, {}, "medium"},
        {"sabotage", 300, {Sabotage}, {}, "sabotage"},
        {"low twice", 300, {Low, Low}, {}, "low"},
        {"low then medium", 300, {Low, Medium}, {}, "low+medium"},
        {"medium then low", 300, {Medium, Low}, {}, "low+medium"},
        {"low then sabotage", 300, {Low, Sabotage}, {}, "low+sabotage"},
        {"sabotage then low", 300, {Sabotage, Low}, {}, "low+sabotage"},
        {"medium then sabotage", 300, {Medium, Sabotage}, {}, "medium+sabotage"},
        {"sabotage then medium", 300, {Sabotage, Medium}, {}, "medium+sabotage"},
        {"low, medium, sabotage", 300, {Low, Medium, Sabotage}, {}, "low+medium+sabotage"},
        {"sabotage, medium, low", 300, {Sabotage, Medium, Low}, {}, "low+medium+sabotage"},
        {"medium, low, medium", 300, {Medium, Low, Medium}, {}, "low+medium"},
        {"no mode ticked: a backup equal to the car", 300, {PatchMode::None}, {}, "unchanged"},
        // Grown by the writes past the end: the bytes between are zero.
        {"30 bytes grown by low", 30, {Low}, {}, "low"},
        {"30 bytes grown by medium", 30, {Medium}, {}, "medium"},
        {"30 bytes grown by sabotage", 30, {Sabotage}, {}, "sabotage"},
        {"30 bytes grown by medium, then low", 30, {Medium, Low}, {}, "low+medium"},
        {"283 bytes grown by one under sabotage", 283, {Low, Sabotage}, {}, "low+sabotage"},
        {"40,000 bytes, low", 40000, {Low}, {}, "low"},
        // Changes that no mode explains.
        {"a byte outside every table", 300, {Low}, [](const fs::path& c) { SetByte(c, 100, 0xEE); }, "low+other"},
        {"a byte in the name field", 300, {Sabotage}, [](const fs::path& c) { SetByte(c, 3, '!'); },
         "sabotage+other"},
        {"a shared position with neither value", 300, {Low, Medium},
         [](const fs::path& c) { SetByte(c, 34, 99); }, "low+medium+other"},
        {"one low position put back", 300, {Low},
         [](const fs::path& c) { SetByte(c, 282, CarBytes("Carrera", 300)[282]); }, "other"},
        {"a byte far past the tables", 40000, {Medium},
         [](const fs::path& c) { SetByte(c, 30000, 0xEE); }, "medium+other"},
        {"a byte added at the end", 300, {Low}, [](const fs::path& c) { SetByte(c, 300, 0); }, "low+other"},
        {"grown past what the modes write", 30, {Low}, [](const fs::path& c) { SetByte(c, 283, 0); },
         "low+other"},
        {"a non-zero byte in the grown gap", 30, {Low}, [](const fs::path& c) { SetByte(c, 100, 5); },
         "low+other"},
        {"cut short", 300, {PatchMode::None}, [](const fs::path& c) {
             Bytes b = ReadBytes(c);
             // Cutting the car to 200 of its 300 bytes must read as other, even though no update
             // changed anything.
             b.resize(200);
             WriteBytes(c, b);
         },
         "other"},
        {"no mode, a foreign change", 300, {PatchMode::None}, [](const fs::path& c) { SetByte(c, 50, 0xEE); },
         "other"},
    };
    // SCOPED_TRACE adds the case's name to every failure in the loop body, so a failing row can be
    // found in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture, because a backup left by one case would otherwise change
        // the state of the next.
        GameFolderFixture game;
        game.AddCar("carrera.ais", CarBytes("Carrera", c.size));
        for (PatchMode mode : c.updates) PatchCarFile(game.Game(), "carrera.ais", mode);
        if (c.afterwards) c.afterwards(game.Car("carrera.ais"));
        // The count is taken after the setup, so the two counts differ only when CarStateOf opens
        // a file and fails to close it.
        const std::size_t open = OpenDescriptors();
        EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), c.state);
        EXPECT_EQ(OpenDescriptors(), open) << "a file was left open";
    }
}

// Low then sabotage, once restored, must read original. A medium update after that must read
// medium alone, with neither earlier mode counted into it.
TEST(CarState, ARestoreMakesTheCarOriginalAndTheNextUpdateCountsAlone)
{
    GameFolderFixture game;
    game.AddCar("carrera.ais", CarBytes("Carrera"));
    PatchCarFile(game.Game(), "carrera.ais", Low);
    PatchCarFile(game.Game(), "carrera.ais", Sabotage);
    RestoreCarFile(game.Game(), "carrera.ais");
    EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), "original");
    PatchCarFile(game.Game(), "carrera.ais", Medium);
    EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), "medium");
}

// A car that carries a mode's bytes while it has no backup (patched by a tool
// that kept none, or its backup deleted) is told apart from an original
// one: its next update would keep those bytes as its backup.
TEST(CarState, ACarWithAModesBytesAndNoBackupIsNotOriginal)
{
    // Each case below has its backup removed after the updates. A mode counts only when all of its
    // positions hold its bytes: zeroing one low position, or cutting a medium car to 45 bytes,
    // leaves a car that reads original.
    const Case cases[] = {
        {"low", 300, {Low}, {}, "low without backup"},
        {"sabotage then medium", 300, {Sabotage, Medium}, {}, "medium+sabotage without backup"},
        {"30 bytes grown by medium", 30, {Medium}, {}, "medium without backup"},
        {"low but for one position", 300, {Low}, [](const fs::path& c) { SetByte(c, 282, 0); }, "original"},
        {"medium on a car too short for its last byte", 300, {Medium},
         [](const fs::path& c) {
             Bytes b = ReadBytes(c);
             b.resize(45);
             WriteBytes(c, b);
         },
         "original"},
        {"no mode", 300, {PatchMode::None}, {}, "original"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        game.AddCar("carrera.ais", CarBytes("Carrera", c.size));
        for (PatchMode mode : c.updates) PatchCarFile(game.Game(), "carrera.ais", mode);
        // Even PatchMode::None leaves a backup here. ASSERT_TRUE ends the test if none was made,
        // because the case would then check nothing.
        ASSERT_TRUE(fs::remove(game.Car("carrera.OLD")));
        if (c.afterwards) c.afterwards(game.Car("carrera.ais"));
        const std::size_t open = OpenDescriptors();
        EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), c.state);
        EXPECT_EQ(OpenDescriptors(), open) << "a file was left open";
    }
    // The tip says it in words; what stands at the backup name instead of a
    // backup is told before it.
    GameFolderFixture game;
    game.AddCar("carrera.ais", CarBytes("Carrera"));
    PatchCarFile(game.Game(), "carrera.ais", Low);
    fs::remove(game.Car("carrera.OLD"));
    // The missing backup is added to the mode's words rather than being named as a separate state.
    EXPECT_EQ(CarTipText(game.Game(), "carrera.ais"), "carrera.ais: low speed driving, with no backup of its original");
    fs::create_directories(game.Car("carrera.OLD"));
    EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), "backup is not a plain file");
}

// The state is that of the car file against a plain file at the backup's
// name; what the update and the restore would refuse as a backup is told as
// what it is, with and without the run's listing.
TEST(CarState, AFileAtTheBackupsNameIsTheBackupWhereItCanBeOne)
{
    // Here a case only builds whatever stands at the backup's name; the car itself is an unpatched
    // Carrera in every case.
    struct Case {
        const char* what;
        std::function<void(const GameFolderFixture&)> make;
        const char* state;
    };
    const Case cases[] = {
        {"a copy of the car", [](const GameFolderFixture& g) { g.AddCar("carrera.OLD", CarBytes("Carrera")); },
         "unchanged"},
        {"another car's bytes",
         [](const GameFolderFixture& g) { g.AddCar("carrera.OLD", CarBytes("Carrera", 300, 9)); }, "other"},
        {"a file shorter than a name field",
         [](const GameFolderFixture& g) { g.AddCar("carrera.OLD", {1, 2, 3}); }, "backup too short"},
        {"a folder", [](const GameFolderFixture& g) { fs::create_directories(g.Car("carrera.OLD")); },
         "backup is not a plain file"},
#ifndef _WIN32
        {"a link to a copy of the car",
         [](const GameFolderFixture& g) {
             // A link to a good copy of the car is still refused, because only a plain file can be
             // the backup.
             g.AddCar("copy.bin", CarBytes("Carrera"));
             // The link's target is relative, so it is resolved from the car folder where the link
             // stands.
             fs::create_symlink("copy.bin", g.Car("carrera.OLD"));
         },
         "backup is not a plain file"},
        {"a link that leads nowhere",
         [](const GameFolderFixture& g) { fs::create_symlink("gone.bin", g.Car("carrera.OLD")); },
         "backup is not a plain file"},
        {"a pipe", [](const GameFolderFixture& g) { mkfifo(g.Car("carrera.OLD").c_str(), 0644); },
         "backup is not a plain file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        game.AddCar("carrera.ais", CarBytes("Carrera"));
        c.make(game);
        EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "carrera.ais")), c.state);
        // The session lists the folder once for the run, and the state read through it must match
        // the one read from the game path alone.
        const CarFolderSession folder(game.Game());
        EXPECT_EQ(CarStateText(CarStateOf(folder, "carrera.ais")), c.state);
    }
}

// Two backups whose names differ in letter case only: neither is taken.
TEST(CarState, TwinBackupsAreNamedAsSuch)
{
    GameFolderFixture game;
    game.AddCar("carrera.ais", CarBytes("Carrera"));
    game.AddCar("carrera.OLD", CarBytes("Carrera"));
    game.AddCar("Carrera.old", CarBytes("Carrera", 300, 9));
    // On a file system that ignores letter case, the two backup names are one file, so fewer than
    // three entries remain and the test is skipped.
    if (Entries(game.CarFolder()).size() < 3) GTEST_SKIP() << "this file system keeps one name for both";
    const CarFolderSession folder(game.Game());
    // Neither backup is chosen over the other; the state names the clash instead.
    EXPECT_EQ(CarStateText(CarStateOf(folder, "carrera.ais")), "two backups differ in letter case only");
}

TEST(CarState, AFileThatCannotBeReadIsNamedWithTheReason)
{
    struct Unreadable {
        const char* what;
        std::function<void(const GameFolderFixture&)> make;
        const char* state;
        const char* words;
    };
    // Both the short state text and the longer words carry the reason the read failed, as each
    // case gives it.
    const Unreadable cases[] = {
        {"the car file gone, its backup left",
         [](const GameFolderFixture& g) {
             g.AddCar("carrera.OLD", CarBytes("Carrera"));
             fs::remove(g.Car("carrera.ais"));
         },
         "car unreadable (File not found)", "car file cannot be read (File not found)"},
        {"a folder at the car's name",
         [](const GameFolderFixture& g) {
             fs::remove(g.Car("carrera.ais"));
             fs::create_directories(g.Car("carrera.ais"));
         },
         "car unreadable (File access denied)", "car file cannot be read (File access denied)"},
        {"the car folder gone",
         [](const GameFolderFixture& g) { fs::remove_all(g.CarFolder()); },
         "car unreadable (Invalid filename)", "car file cannot be read (Invalid filename)"},
    };
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        game.AddCar("carrera.ais", CarBytes("Carrera"));
        // A second car, patched low, shows that one unreadable car leaves the other cars' states
        // intact.
        game.AddCar("boxster.ais", CarBytes("Boxster"));
        PatchCarFile(game.Game(), "boxster.ais", Low);
        c.make(game);
        // The count is taken after the setup and before the state is read, so a file left open on
        // the failing read shows up.
        const std::size_t open = OpenDescriptors();
        const CarState state = CarStateOf(game.Game(), "carrera.ais");
        EXPECT_EQ(OpenDescriptors(), open) << "a file was left open";
        EXPECT_EQ(CarStateText(state), c.state);
        EXPECT_EQ(CarStateWords(state), c.words);
        // The other cars are told all the same.
        if (fs::exists(game.CarFolder())) {
            // This check is skipped when the case removed the whole car folder, since there is
            // then no boxster to read.
            EXPECT_EQ(CarStateText(CarStateOf(game.Game(), "boxster.ais")), "low");
        }
    }
}

// One fixture holds all six cars. Each case's what is both the file name and the name passed to
// CarBytes, so the cars sit side by side and each tip starts with its own file name.
TEST(CarState, TheWindowsTipTellsTheFileAndTheStateInWords)
{
    GameFolderFixture game;
    const Case cases[] = {
        {"spyder.ais", 300, {}, {}, "spyder.ais: not changed"},
        {"boxster.ais", 300, {PatchMode::None}, {}, "boxster.ais: not changed since its backup"},
        {"carrera.ais", 300, {Low}, {}, "carrera.ais: low speed driving"},
        {"turbo.ais", 300, {Sabotage, Medium}, {},
         "turbo.ais: medium speed driving + engine sabotage"},
        {"gt1.ais", 300, {Low, Medium, Sabotage}, [](const fs::path& c) { SetByte(c, 299, 0xEE); },
         "gt1.ais: low speed driving + medium speed driving + engine sabotage + other changes"},
        {"speedster.ais", 300, {PatchMode::None}, [](const fs::path& c) { SetByte(c, 299, 0xEE); },
         "speedster.ais: changed by something else"},
    };
    for (const Case& c : cases) {
        game.AddCar(c.what, CarBytes(c.what, c.size));
        for (PatchMode mode : c.updates) PatchCarFile(game.Game(), c.what, mode);
        if (c.afterwards) c.afterwards(game.Car(c.what));
        // Spyder, never updated, reads not changed. Boxster, with a backup from PatchMode::None,
        // reads not changed since its backup. Setting the last of 300 bytes adds other changes to
        // the named modes, or reads changed by something else when no mode stands.
        EXPECT_EQ(CarTipText(game.Game(), c.what), c.state);
    }
}

}  // namespace
