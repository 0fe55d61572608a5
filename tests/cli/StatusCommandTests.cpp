// The status command on the demo game, after updates and restores, against
// what the test itself knows of the patch tables.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <set>

#include "CommandRun.h"

namespace {

using namespace clirun;

struct DemoCar {
    const char* file;
    const char* name;
};
const DemoCar DemoCars[] = {
    {"boxster.ais", "Boxster \xC3\x89" "dition"}, {"carrera.ais", "Carrera 2.7 RS"},
    {"gt1.ais", "GT1 Stra\xC3\x9F" "enversion"},  {"speedster.ais", "356 Speedster"},
    {"spyder.ais", "550 Spyder"},                  {"turbo.ais", "911 Turbo 3.3"},
};
constexpr std::size_t CarCount = sizeof DemoCars / sizeof DemoCars[0];
const char* const ModeNames[] = {"low", "medium", "sabotage"};

// What the test knows of one car: its original bytes and the modes written
// since its last restore. Every mode leaves bytes that no other one writes,
// so each of them stands in the car, whatever the order.
struct Known {
    Bytes original;
    std::set<int> modes;
    std::string State() const
    {
        if (modes.empty()) return "original";
        std::string text;
        for (int mode : modes) text += (text.empty() ? "" : "+") + std::string(ModeNames[mode]);
        return text;
    }
};

class Status : public ::testing::Test {
protected:
    void SetUp() override
    {
        // make_demo_game, the build's own generator of the demo game.
        const std::string command = std::string(MAKE_DEMO_GAME) + " '" + Folder() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (std::size_t i = 0; i < CarCount; ++i) {
            known[i].original = ReadBytes(CarFile(i));
            replay[i] = known[i].original;
        }
    }
    fs::path CarFile(std::size_t i) const
    {
        return game.Path() / "GAMEDATA/Simulation/AICarData" / DemoCars[i].file;
    }
    std::string Line(std::size_t i, const std::string& state) const
    {
        return std::to_string(i + 1) + "\t" + DemoCars[i].file + "\t" + DemoCars[i].name + "\t" + state + "\n";
    }
    std::string Folder() const { return game.Path().string(); }

    TempFolder game;
    std::array<Known, CarCount> known;
    std::array<Bytes, CarCount> replay;  // the car files as the tables make them
};

TEST_F(Status, TellsEachCarsStateAfterUpdatesAndRestores)
{
    std::mt19937 random(13);
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::size_t car = random() % CarCount;
        const int action = static_cast<int>(random() % 4);  // 0..2 a mode, 3 a restore
        const std::string row = std::to_string(car + 1);
        if (action < 3) {
            ASSERT_EQ(RunCommand({"update", Folder(), "--mode", ModeNames[action], row}).status, 0);
            known[car].modes.insert(action);
            replay[car] = Patched(replay[car], ModeNames[action]);
        } else {
            const bool hadBackup = !known[car].modes.empty();
            ASSERT_EQ(RunCommand({"restore", Folder(), row}).status, hadBackup ? 0 : 1);
            known[car].modes.clear();
            replay[car] = known[car].original;
        }
        std::string expected;
        for (std::size_t i = 0; i < CarCount; ++i) {
            EXPECT_EQ(ReadBytes(CarFile(i)), replay[i]) << DemoCars[i].file;
            expected += Line(i, known[i].State());
        }
        Result r = RunCommand({"status", Folder()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(Status, TwoUpdatedOneRestoredNamedCarsAndAForeignChange)
{
    ASSERT_EQ(RunCommand({"update", Folder(), "--mode", "low", "carrera.ais", "turbo.ais"}).status, 0);
    ASSERT_EQ(RunCommand({"update", Folder(), "--mode", "sabotage", "turbo.ais"}).status, 0);
    ASSERT_EQ(RunCommand({"restore", Folder(), "carrera.ais"}).status, 0);
    ASSERT_EQ(RunCommand({"update", Folder(), "--mode", "medium", "spyder.ais"}).status, 0);
    // Something else writes into the spyder's file as well.
    Bytes spyder = ReadBytes(CarFile(4));
    spyder[200] ^= 0xFF;
    WriteBytes(CarFile(4), spyder);

    Result r = RunCommand({"status", Folder(), "6", "CARRERA.AIS", "spyder.ais", "6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Line(5, "low+sabotage") + Line(1, "original") + Line(4, "medium+other"));

    // A car no row names fails alone.
    Result missing = RunCommand({"status", Folder(), "nosuch.ais", "2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, Line(1, "original"));
    EXPECT_EQ(missing.err,
              "quendrix-cli: nosuch.ais: No car of that file name in the list; 'quendrix-cli list GAME' shows them.\n");
}

// What stands at the backup name and cannot be a backup is told as such.
TEST_F(Status, ABackupThatCannotBeOneIsToldAndTheOtherCarsAreShown)
{
    ASSERT_EQ(RunCommand({"update", Folder(), "--mode", "medium", "1"}).status, 0);
    fs::create_directories(game.Path() / "GAMEDATA/Simulation/AICarData/gt1.OLD");
    const auto before = ReadBytes(CarFile(2));

    Result r = RunCommand({"status", Folder()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Line(0, "medium") + Line(1, "original") + Line(2, "backup is not a plain file") +
                         Line(3, "original") + Line(4, "original") + Line(5, "original"));
    EXPECT_EQ(r.err, "quendrix-cli: gt1.ais: backup is not a plain file.\n");
    // status writes nothing.
    EXPECT_EQ(ReadBytes(CarFile(2)), before);
    EXPECT_EQ(ReadBytes(CarFile(0)), Patched(known[0].original, "medium"));
}

TEST_F(Status, WrongCallsExitWithTwo)
{
    const std::vector<std::vector<std::string>> calls = {
        {"status"},
        {"status", Folder(), "--all"},
        {"status", Folder(), "--mode", "low"},
        {"status", Folder(), ""},
        {"status", (game.Path() / "nowhere" / "Porsche.exe").string()},
    };
    for (const auto& call : calls) {
        Result r = RunCommand(call);
        EXPECT_EQ(r.status, 2) << call.size();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("quendrix-cli: ", 0), 0u) << r.err;
    }
    Result help = RunCommand({"help", "status"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quendrix-cli status GAME [CAR...]\n\n", 0), 0u) << help.out;
}

}  // namespace
