// Patching a car file after its one-time backup, and putting the backup back.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// A car whose every byte differs from every patch value.
Bytes Plain(std::size_t size = 300) { return Bytes(size, 0xEE); }

std::vector<std::size_t> ChangedPositions(const Bytes& before, const Bytes& after)
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i]) changed.push_back(i);
    return changed;
}

std::string ErrorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const CarDataError& e) {
        return e.what();
    }
    return "";
}

struct CarGame : GameFolderFixture {
    const std::string car = "car1.ais";
    fs::path CarPath() const { return Car(car); }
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
        for (const auto& entry : fs::directory_iterator(CarFolder()))
            if (entry.path().extension() == ".tmp") return false;
        return true;
    }
};

TEST(PatchTables, AreTheModesFixedBytes)
{
    std::vector<std::uint32_t> low, sabotage;
    for (std::uint32_t k = 0; k <= 62; ++k) {
        low.push_back(34 + 4 * k);
        sabotage.push_back(35 + 4 * k);
    }
    EXPECT_EQ(PatchTableOf(PatchMode::LowSpeed).value, 16);
    EXPECT_EQ(PatchTableOf(PatchMode::LowSpeed).positions, low);
    EXPECT_EQ(PatchTableOf(PatchMode::MediumSpeed).value, 1);
    EXPECT_EQ(PatchTableOf(PatchMode::MediumSpeed).positions,
              (std::vector<std::uint32_t>{32, 33, 34, 36, 37, 38, 40, 41, 44, 45}));
    EXPECT_EQ(PatchTableOf(PatchMode::EngineSabotage).value, 122);
    EXPECT_EQ(PatchTableOf(PatchMode::EngineSabotage).positions, sabotage);
    EXPECT_TRUE(PatchTableOf(PatchMode::None).positions.empty());
}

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
        SetMTime(game.CarPath(), 1262350801);

        ASSERT_EQ(game.Patch(mode), "");
        const Bytes after = ReadBytes(game.CarPath());
        const PatchTable& table = PatchTableOf(mode);
        std::vector<std::size_t> expected(table.positions.begin(), table.positions.end());
        EXPECT_EQ(ChangedPositions(original, after), expected);
        for (std::uint32_t p : table.positions) EXPECT_EQ(after[p], table.value);
        EXPECT_EQ(after.size(), original.size());

        EXPECT_EQ(ReadBytes(game.BackupPath()), original);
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
    for (std::size_t p : {32, 33, 34, 36, 37, 38, 40, 41, 44, 45}) EXPECT_EQ(after[p], 1) << p;
    int sixteens = 0;
    for (std::uint32_t p : PatchTableOf(PatchMode::LowSpeed).positions) sixteens += after[p] == 16;
    EXPECT_EQ(sixteens, 61);

    ASSERT_EQ(game.Patch(PatchMode::EngineSabotage), "");
    EXPECT_EQ(ChangedPositions(original, ReadBytes(game.CarPath())).size(), 63u + 63u + 8u);
    EXPECT_EQ(ReadBytes(game.BackupPath()), original);
}

TEST(Patcher, LowSpeedThenSabotageChangesBothTables)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    ASSERT_EQ(game.Patch(PatchMode::EngineSabotage), "");
    EXPECT_EQ(ChangedPositions(Plain(), ReadBytes(game.CarPath())).size(), 126u);
}

TEST(Patcher, ShortCarFilesGrowToTakeTheirPositions)
{
    struct Case { std::size_t size; PatchMode mode; std::size_t grown; };
    const Case cases[] = {
        {20, PatchMode::LowSpeed, 283}, {20, PatchMode::MediumSpeed, 46},
        {20, PatchMode::EngineSabotage, 284}, {283, PatchMode::LowSpeed, 283},
        {283, PatchMode::EngineSabotage, 284},
    };
    for (const Case& c : cases) {
        CarGame game;
        game.AddCar(game.car, Plain(c.size));
        ASSERT_EQ(game.Patch(c.mode), "");
        const Bytes after = ReadBytes(game.CarPath());
        EXPECT_EQ(after.size(), c.grown) << c.size;
        const PatchTable& table = PatchTableOf(c.mode);
        for (std::size_t i = c.size; i < after.size(); ++i) {
            bool patched = std::find(table.positions.begin(), table.positions.end(), i) != table.positions.end();
            EXPECT_EQ(after[i], patched ? table.value : 0) << "byte " << i << " of a " << c.size << "-byte car";
        }
        EXPECT_EQ(ReadBytes(game.BackupPath()), Plain(c.size));
    }
}

TEST(Patcher, TheDisplayNameNeverChanges)
{
    CarGame game;
    game.AddCar(game.car, CarBytes("Carrera RS", 300));
    for (PatchMode mode : {PatchMode::LowSpeed, PatchMode::MediumSpeed, PatchMode::EngineSabotage})
        ASSERT_EQ(game.Patch(mode), "");
    struct Rows : CarList {
        std::vector<std::string> rows;
        void Append(const std::string& name) override { rows.push_back(ShownName(name)); }
    } list;
    CarFileTable files;
    int count = 0;
    ScanCarFiles(game.DialogFileName(), list, files, count);
    EXPECT_EQ(list.rows, (std::vector<std::string>{"Carrera RS"}));
    const Bytes after = ReadBytes(game.CarPath());
    const Bytes before = CarBytes("Carrera RS", 300);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 32, after.begin()));
}

TEST(Patcher, AFileAtTheBackupNameIsTheBackupWhateverItHolds)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    // Spelled otherwise than the name the backup rule forms.
    const fs::path foreign = game.Car("CAR1.old");
    WriteBytes(foreign, Bytes{'m', 'i', 'n', 'e'});
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    EXPECT_EQ(ReadBytes(foreign), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(game.BackupPath()));
    EXPECT_EQ(ChangedPositions(Plain(), ReadBytes(game.CarPath())).size(), 63u);
}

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
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "Invalid filename");
        EXPECT_TRUE(fs::is_empty(game.root.Path()));
    }
    {
        CarGame game;
        game.AddCar(game.car, Plain());
        MakeReadOnly(game.CarPath());
        const std::size_t descriptors = OpenDescriptors();
        EXPECT_EQ(game.Patch(PatchMode::LowSpeed), "File access denied");
        EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
        EXPECT_EQ(ReadBytes(game.BackupPath()), Plain());
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

TEST(Patcher, NoBackupMeansNoChange)
{
    // A folder in the backup's place: no backup can be made.
    CarGame game;
    game.AddCar(game.car, Plain());
    fs::create_directories(game.BackupPath());
    EXPECT_EQ(game.Patch(PatchMode::LowSpeed),
              "No backup could be made (File access denied), so the car was not changed");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain());
    EXPECT_TRUE(game.NoTemporaryLeft());
}

TEST(Patcher, AWriteFailingPartWayKeepsTheBytesBeforeIt)
{
    CarGame game;
    game.AddCar(game.car, Plain(100));
    // The size limit and its signal stay in the child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 200;
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        try {
            PatchCarFile(game.Game(), game.car, PatchMode::LowSpeed);
        } catch (const EInOutError& e) {
            code = e.ErrorCode() & 0xFF;
        } catch (...) {
            code = 1;
        }
        std::_Exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 223) << "the file-too-large error";
    EXPECT_EQ(IoErrorText(223), "I/O error 223");

    const Bytes after = ReadBytes(game.CarPath());
    ASSERT_EQ(after.size(), 199u);
    for (std::uint32_t p = 34; p <= 198; p += 4) EXPECT_EQ(after[p], 16) << p;
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain(100));
}

TEST(Restore, PutsTheCarBackAsItWasAndDropsTheBackup)
{
    CarGame game;
    const Bytes original = Plain(20);
    game.AddCar(game.car, original);
    SetMTime(game.CarPath(), 1262350801);
    ASSERT_EQ(game.Patch(PatchMode::EngineSabotage), "");
    ASSERT_EQ(ReadBytes(game.CarPath()).size(), 284u);

    ASSERT_EQ(game.Restore(), "");
    EXPECT_EQ(ReadBytes(game.CarPath()), original);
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
    EXPECT_EQ(game.Restore(), "File not found");
    EXPECT_EQ(ReadBytes(game.CarPath()), Plain());

    CarGame noFolder;
    EXPECT_EQ(noFolder.Restore(), "Invalid filename");
    EXPECT_TRUE(fs::is_empty(noFolder.root.Path()));
}

TEST(Restore, AMissingCarFileIsMadeAgainFromItsBackup)
{
    CarGame game;
    game.AddCar(game.car, Plain());
    ASSERT_EQ(game.Patch(PatchMode::LowSpeed), "");
    fs::remove(game.CarPath());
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
    EXPECT_EQ(error.rfind("The car could not be restored", 0), 0u) << error;
    EXPECT_NE(error.find("backup was kept"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(game.BackupPath()), Plain());
    EXPECT_EQ(ReadBytes(game.CarPath()), patched);
    EXPECT_TRUE(game.NoTemporaryLeft());
}

// A game folder whose car folder lies on a small tmpfs; skipped where none
// may be mounted.
class FullCarFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(game_.CarFolder());
        if (mount("quendrix-test", game_.CarFolder().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                         << "), so the full disk is not tested";
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_) umount2(game_.CarFolder().c_str(), MNT_DETACH);
    }
    void Fill()
    {
        std::ofstream out(game_.CarFolder() / "filler", std::ios::binary);
        const std::string block(1024, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
        out.close();
    }
    CarGame game_;
    bool mounted_ = false;
};

TEST_F(FullCarFolder, ABackupThatCannotBeWrittenLeavesTheCarAsItWas)
{
    game_.AddCar(game_.car, Plain());
    Fill();
    const std::string error = game_.Patch(PatchMode::LowSpeed);
    EXPECT_EQ(error, "No backup could be made (I/O error 112), so the car was not changed");
    EXPECT_EQ(ReadBytes(game_.CarPath()), Plain());
    EXPECT_FALSE(fs::exists(game_.BackupPath()));
    EXPECT_TRUE(game_.NoTemporaryLeft());
}

TEST_F(FullCarFolder, ARestoreThatCannotBeWrittenKeepsTheBackupAndTheCar)
{
    game_.AddCar(game_.car, Plain());
    ASSERT_EQ(game_.Patch(PatchMode::LowSpeed), "");
    const Bytes patched = ReadBytes(game_.CarPath());
    Fill();
    const std::string error = game_.Restore();
    EXPECT_EQ(error, "The car could not be restored (I/O error 112), so its backup was kept");
    EXPECT_EQ(ReadBytes(game_.BackupPath()), Plain());
    EXPECT_EQ(ReadBytes(game_.CarPath()), patched);
    EXPECT_TRUE(game_.NoTemporaryLeft());
}

}  // namespace
