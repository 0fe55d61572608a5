// What reaches the disk and in which order (seen through the file services'
// tap), how private a backup is, and how far a car's links may lead.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <map>

#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;
using FileServices::Step;

// Records every step the file services are asked for, with the path that a
// handle was opened under; fails the steps that fail() picks.
class Recording {
public:
    struct Call {
        Step step;
        std::string path;  // the name alone, without folder
    };
    std::function<int(Step, const std::string&)> fail;

    Recording()
    {
        FileServices::SetTap([this](Step step, const std::string& path, FileServices::Handle handle) {
            std::string name = path.empty() ? opened_[handle] : path;
            if (step == Step::Opened) opened_[handle] = name;
            name = name.substr(FileServices::FolderPartLength(name));
            calls.push_back({step, name});
            return fail ? fail(step, name) : 0;
        });
    }
    ~Recording() { FileServices::SetTap({}); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Where the first call of that step on a name that passes the test lies;
    // calls.size() when there is none.
    std::size_t First(Step step, const std::function<bool(const std::string&)>& name) const
    {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].step == step && name(calls[i].path)) return i;
        return calls.size();
    }
    std::size_t Last(Step step, const std::function<bool(const std::string&)>& name) const
    {
        for (std::size_t i = calls.size(); i-- > 0;)
            if (calls[i].step == step && name(calls[i].path)) return i;
        return calls.size();
    }
    std::size_t First(Step step, const std::string& name) const
    {
        return First(step, [&](const std::string& n) { return n == name; });
    }
    std::size_t Count(Step step) const
    {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.step == step; }));
    }

    std::vector<Call> calls;

private:
    std::map<FileServices::Handle, std::string> opened_;
};

bool IsTemporary(const std::string& name) { return IsPrivateTemporaryName(name); }
bool IsCar(const std::string& name) { return IsCarFileName(name); }
bool IsBackup(const std::string& name) { return IsBackupFileName(name); }

struct Cars : GameFolderFixture {
    std::vector<std::string> names;
    explicit Cars(int count)
    {
        for (int i = 1; i <= count; ++i) {
            names.push_back("car" + std::to_string(i) + ".ais");
            AddCar(names.back(), CarBytes("Car " + std::to_string(i), 300, static_cast<unsigned>(i)));
        }
    }
    bool NoTemporaryLeft() const
    {
        for (const auto& entry : fs::directory_iterator(CarFolder()))
            if (IsTemporary(entry.path().filename().string())) return false;
        return true;
    }
};

// One car: its backup's data, then its name, reach the disk before the first
// byte of the car is written; the restored car is on disk before its backup goes.
TEST(OnDisk, OneCarsBackupIsOnDiskBeforeTheCarChanges)
{
    Cars game(1);
    {
        Recording log;
        PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed);
        const std::size_t synced = log.First(Step::Sync, IsTemporary);
        const std::size_t named = log.First(Step::MoveNew, "car1.OLD");
        const std::size_t folder = log.First(Step::SyncFolder, [](const std::string&) { return true; });
        const std::size_t written = log.First(Step::Write, "car1.ais");
        ASSERT_LT(written, log.calls.size()) << "the car was never written";
        EXPECT_LT(log.Last(Step::Write, IsTemporary), synced);
        EXPECT_LT(synced, named);
        EXPECT_LT(named, folder);
        EXPECT_LT(folder, written);
    }
    {
        Recording log;
        RestoreCarFile(game.Game(), "car1.ais");
        const std::size_t synced = log.First(Step::Sync, IsTemporary);
        const std::size_t placed = log.First(Step::MoveOver, "car1.ais");
        const std::size_t folder = log.First(Step::SyncFolder, [](const std::string&) { return true; });
        const std::size_t erased = log.First(Step::Erase, "car1.OLD");
        ASSERT_LT(erased, log.calls.size()) << "the backup was never erased";
        EXPECT_LT(synced, placed);
        EXPECT_LT(placed, folder);
        EXPECT_LT(folder, erased);
    }
}

// Many cars: every backup is written under its temporary name, one sync puts
// the data of all on disk, and only then does each take its name, then one
// sync of the folder's names, then the patches; likewise every car copied
// back, one sync, the moves over the cars, the folder's sync, then the erases.
// No name ever leads to bytes that are not on disk, whenever the power fails.
TEST(OnDisk, ABatchPutsItsDataOnDiskBeforeItsNamesAndItsNamesBeforeItsChanges)
{
    Cars game(4);
    CarFolderSession folder(game.Game());
    const auto any = [](const std::string&) { return true; };
    {
        Recording log;
        const std::vector<std::string> failures =
            TextsOf(PatchCarFiles(folder, game.names, PatchMode::EngineSabotage));
        EXPECT_EQ(failures, std::vector<std::string>(4));
        EXPECT_EQ(log.Count(Step::SyncBatch), 1u);
        EXPECT_EQ(log.Count(Step::JoinBatch), 4u);
        EXPECT_EQ(log.Count(Step::SyncFolder), 1u);
        EXPECT_EQ(log.Count(Step::Sync), 0u) << "one sync per car is what a batch spares";
        const std::size_t batch = log.First(Step::SyncBatch, any);
        const std::size_t names = log.First(Step::SyncFolder, any);
        EXPECT_LT(log.Last(Step::JoinBatch, IsTemporary), batch);
        EXPECT_LT(log.Last(Step::Write, IsTemporary), batch);
        EXPECT_LT(batch, log.First(Step::MoveNew, IsBackup));
        EXPECT_LT(log.Last(Step::MoveNew, IsBackup), names);
        EXPECT_LT(names, log.First(Step::Write, IsCar));
    }
    for (const std::string& car : game.names) EXPECT_TRUE(fs::exists(game.Car(BackupFileName(car))));
    EXPECT_TRUE(game.NoTemporaryLeft());
    {
        Recording log;
        const std::vector<std::string> failures = TextsOf(RestoreCarFiles(folder, game.names));
        EXPECT_EQ(failures, std::vector<std::string>(4));
        EXPECT_EQ(log.Count(Step::SyncBatch), 1u);
        EXPECT_EQ(log.Count(Step::SyncFolder), 1u);
        const std::size_t batch = log.First(Step::SyncBatch, any);
        const std::size_t names = log.First(Step::SyncFolder, any);
        EXPECT_LT(log.Last(Step::Write, IsTemporary), batch);
        EXPECT_LT(batch, log.First(Step::MoveOver, IsCar));
        EXPECT_LT(log.Last(Step::MoveOver, IsCar), names);
        EXPECT_LT(names, log.First(Step::Erase, IsBackup));
    }
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ReadBytes(game.Car(game.names[static_cast<std::size_t>(i - 1)])),
                  CarBytes("Car " + std::to_string(i), 300, static_cast<unsigned>(i)));
    EXPECT_TRUE(game.NoTemporaryLeft());
}

// A copy of the batch that cannot take its name fails its own car alone, in
// the words the car's own update or restore would use; the others go on.
TEST(OnDisk, ACopyOfTheBatchThatCannotTakeItsNameFailsItsCarAlone)
{
    Cars game(3);
    CarFolderSession folder(game.Game());
    std::vector<CarFailure> failures;
    {
        Recording log;
        log.fail = [](Step step, const std::string& name) {
            return step == Step::MoveNew && name == "car2.OLD" ? 183 : 0;
        };
        failures = PatchCarFiles(folder, game.names, PatchMode::LowSpeed);
    }
    EXPECT_EQ(failures[1].code, IoCode::AlreadyExists);
    EXPECT_EQ(TextsOf(failures), (std::vector<std::string>{
                            "", "No backup could be made (something appeared at car2.OLD), so the car was not changed", ""}));
    EXPECT_EQ(ReadBytes(game.Car("car2.ais")), CarBytes("Car 2", 300, 2));
    EXPECT_FALSE(fs::exists(game.Car("car2.OLD")));
    EXPECT_NE(ReadBytes(game.Car("car1.ais")), CarBytes("Car 1", 300, 1));
    EXPECT_TRUE(game.NoTemporaryLeft());
    {
        Recording log;
        log.fail = [](Step step, const std::string& name) { return step == Step::MoveOver && name == "car3.ais" ? 1117 : 0; };
        failures = RestoreCarFiles(folder, {"car1.ais", "car3.ais"});
    }
    EXPECT_EQ(failures[1].code, IoCode::IoDevice);
    EXPECT_EQ(TextsOf(failures), (std::vector<std::string>{
                            "", "The car could not be restored (I/O error 1117: the device failed to read or write), so "
                                "its backup was kept"}));
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), CarBytes("Car 1", 300, 1));
    EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
    EXPECT_EQ(ReadBytes(game.Car("car3.OLD")), CarBytes("Car 3", 300, 3));
    EXPECT_TRUE(game.NoTemporaryLeft());
}

// A lone car's copy that cannot take its name (its backup, or the car copied
// back) fails its update or restore, and takes its temporary file with it.
TEST(OnDisk, ALoneCopyThatCannotTakeItsNameLeavesNoTemporaryFile)
{
    Cars game(1);
    {
        Recording log;
        log.fail = [](Step step, const std::string& name) {
            return step == Step::MoveNew && name == "car1.OLD" ? 183 : 0;
        };
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }),
                  "No backup could be made (something appeared at car1.OLD), so the car was not changed");
    }
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), CarBytes("Car 1", 300, 1));
    EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
    EXPECT_TRUE(game.NoTemporaryLeft());

    PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed);
    const Bytes patched = ReadBytes(game.Car("car1.ais"));
    ASSERT_NE(patched, CarBytes("Car 1", 300, 1));
    {
        Recording log;
        log.fail = [](Step step, const std::string& name) { return step == Step::MoveOver && name == "car1.ais" ? 1117 : 0; };
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }),
                  "The car could not be restored (I/O error 1117: the device failed to read or write), so its backup "
                  "was kept");
    }
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), patched);
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), CarBytes("Car 1", 300, 1));
    EXPECT_TRUE(game.NoTemporaryLeft());
}

// The temporary names this run takes next, already taken: a folder planted
// before the run and a file planted after its listing (as the leftover of a
// killed run goes). The run passes over both and leaves them as they are.
TEST(OnDisk, TemporaryNamesAlreadyTakenArePassedOver)
{
    Cars game(1);
    // The name the run took last tells the ones it takes next.
    std::string last;
    {
        Recording log;
        PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed);
        RestoreCarFile(game.Game(), "car1.ais");
        for (const Recording::Call& call : log.calls)
            if (call.step == Step::Opened && IsTemporary(call.path)) last = call.path;
    }
    ASSERT_FALSE(last.empty());
    const std::size_t dash = last.rfind('-');
    const std::string head = last.substr(0, dash + 1);
    const unsigned long counter = std::stoul(last.substr(dash + 1));
    const auto taken = [&](unsigned long n) { return game.Car(head + std::to_string(counter + n) + ".tmp"); };
    fs::create_directories(taken(1) / "inside");
    WriteBytes(game.Car(".quendrix-99999-1.tmp"), Bytes(10, 'k'));  // a killed run's
    const Bytes planted(40, 'p');
    {
        Recording log;
        log.fail = [&](Step step, const std::string& name) {
            if (step == Step::Erase && name == ".quendrix-99999-1.tmp") WriteBytes(taken(2), planted);
            return 0;
        };
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "");
    }
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), CarBytes("Car 1", 300, 1));
    EXPECT_TRUE(fs::is_directory(taken(1) / "inside"));
    EXPECT_EQ(ReadBytes(taken(2)), planted);
    EXPECT_EQ(Entries(game.CarFolder()),
              (std::set<std::string>{"car1.ais", "car1.OLD", taken(1).filename().string(),
                                     taken(2).filename().string()}));
}

// A full disk (faked where the tests may not mount one), a failed sync, a
// failed batch sync: the car is never changed and no temporary file is left.
TEST(OnDisk, ABackupThatCannotReachTheDiskStopsTheUpdate)
{
    struct Case {
        const char* what;
        Step step;
        bool onTemporary;
        int count;
        std::string says;
    };
    const Case cases[] = {
        {"the disk full for the backup", Step::Write, true, 1,
         "No backup could be made (I/O error 112: the disk is full), so the car was not changed"},
        {"the backup's data not synced", Step::Sync, true, 1,
         "No backup could be made (I/O error 1117: the device failed to read or write), so the car was not changed"},
        {"the folder not synced", Step::SyncFolder, false, 1,
         "No backup could be made (I/O error 1117: the device failed to read or write), so the car was not changed"},
        {"the batch not synced", Step::SyncBatch, false, 3,
         "The backups could not be put on disk (I/O error 1117: the device failed to read or write), so the car "
         "was not changed"},
        {"the batch's names not synced", Step::SyncFolder, false, 3,
         "The backups could not be put on disk (I/O error 1117: the device failed to read or write), so the car "
         "was not changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cars game(c.count);
        std::vector<CarFailure> failures;
        const int code = c.step == Step::Write ? IoCode::SystemDiskFull : IoCode::IoDevice;
        {
            Recording log;
            log.fail = [&](Step step, const std::string& name) {
                if (step != c.step || (c.onTemporary && !IsTemporary(name))) return 0;
                return code;
            };
            CarFolderSession folder(game.Game());
            failures = PatchCarFiles(folder, game.names, PatchMode::LowSpeed);
        }
        for (int i = 1; i <= c.count; ++i) {
            EXPECT_EQ(failures[static_cast<std::size_t>(i - 1)].text, c.says);
            EXPECT_EQ(failures[static_cast<std::size_t>(i - 1)].code, code);
            EXPECT_EQ(ReadBytes(game.Car("car" + std::to_string(i) + ".ais")),
                      CarBytes("Car " + std::to_string(i), 300, static_cast<unsigned>(i)));
        }
        EXPECT_TRUE(game.NoTemporaryLeft());
    }
}

// A restore whose car cannot reach the disk keeps the backup.
TEST(OnDisk, ARestoredCarThatCannotReachTheDiskKeepsItsBackup)
{
    Cars game(1);
    PatchCarFile(game.Game(), "car1.ais", PatchMode::MediumSpeed);
    Recording log;
    log.fail = [](Step step, const std::string& name) { return step == Step::Sync && IsTemporary(name) ? 1117 : 0; };
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }),
              "The car could not be restored (I/O error 1117: the device failed to read or write), so its backup "
              "was kept");
    EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), CarBytes("Car 1", 300, 1));
    EXPECT_TRUE(game.NoTemporaryLeft());
}

#ifndef _WIN32

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A backup is as private as its car, whatever the umask.
TEST(Private, ABackupTakesItsCarsPermissionsAndOwner)
{
    const mode_t mask = umask(022);
    for (mode_t mode : {0600, 0640, 0644, 0444}) {
        SCOPED_TRACE(mode);
        Cars game(1);
        chmod(game.Car("car1.ais").c_str(), mode);
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(game.Car("car1.ais").c_str(), 65534, 65534), 0);
        }
        const std::string error = ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); });
        EXPECT_EQ(error, mode == 0444 ? "File access denied" : "");
        // The owner keeps the right to write, so that the restore can remove it.
        EXPECT_EQ(ModeOf(game.Car("car1.OLD")), mode | 0200);
        struct stat st {};
        stat(game.Car("car1.OLD").c_str(), &st);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
    umask(mask);
}

// A new file takes its folder's group where the folder has the set-group-id
// bit: the backup still ends in its car's group, whichever group that is.
// Giving files to other groups needs root.
TEST(Private, ABackupKeepsItsCarsGroupWhateverItsFolders)
{
    if (geteuid() != 0) GTEST_SKIP() << "changing groups needs root";
    struct Case {
        gid_t folderGroup;
        bool setGroupId;
        gid_t carGroup;
    };
    for (const Case& c : {Case{0, false, 0}, Case{65534, true, 0}, Case{65534, true, 65534}, Case{0, false, 65534}}) {
        SCOPED_TRACE(testing::Message() << c.folderGroup << (c.setGroupId ? " g+s " : " ") << c.carGroup);
        Cars game(1);
        ASSERT_EQ(chown(game.CarFolder().c_str(), 0, c.folderGroup), 0);
        ASSERT_EQ(chmod(game.CarFolder().c_str(), c.setGroupId ? 02755 : 0755), 0);
        ASSERT_EQ(chown(game.Car("car1.ais").c_str(), 0, c.carGroup), 0);
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "");
        struct stat st {};
        ASSERT_EQ(stat(game.Car("car1.OLD").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_gid, c.carGroup);
    }
}

// Links planted in a car folder that others may write: a run follows a car's
// link only to a regular file, and only where the link is its own or its
// target's owner's; what it will not follow is refused by name, unread and
// unwritten. Changing a link's owner needs root.
TEST(Private, ACarLinkLeadsOnlyWhereItsOwnerCouldReach)
{
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    struct Case {
        const char* what;
        uid_t linkOwner;
        uid_t targetOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to root's file", 65534, 0, false},
        {"another user's link to that user's own file", 65534, 65534, true},
        {"root's own link to another user's file", 0, 65534, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cars game(0);
        const fs::path outside = game.root.Path() / "outside";
        const Bytes secret = CarBytes("Secret", 300, 5);
        WriteBytes(outside, secret);
        chmod(outside.c_str(), 0600);
        ASSERT_EQ(chown(outside.c_str(), c.targetOwner, c.targetOwner), 0);
        fs::create_directories(game.CarFolder());
        // The car folder is another user's, who may plant what they like in it.
        ASSERT_EQ(chown(game.CarFolder().c_str(), 65534, 65534), 0);
        fs::create_symlink(outside, game.Car("v.ais"));
        ASSERT_EQ(lchown(game.Car("v.ais").c_str(), c.linkOwner, c.linkOwner), 0);

        const std::string update = ErrorOf([&] { PatchCarFile(game.Game(), "v.ais", PatchMode::LowSpeed); });
        if (c.followed) {
            EXPECT_EQ(update, "");
            EXPECT_EQ(ReadBytes(game.Car("v.OLD")), secret);
            EXPECT_EQ(ModeOf(game.Car("v.OLD")), 0600u);
            EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "v.ais"); }), "");
        } else {
            EXPECT_EQ(update, "File access denied");
            EXPECT_FALSE(fs::exists(game.Car("v.OLD")));
            // A planted backup is not written through the link either.
            WriteBytes(game.Car("v.OLD"), CarBytes("Planted"));
            EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "v.ais"); }),
                      "The car could not be restored (File access denied), so its backup was kept");
            EXPECT_EQ(ReadBytes(game.Car("v.OLD")), CarBytes("Planted"));
        }
        EXPECT_EQ(ReadBytes(outside), secret);
        EXPECT_TRUE(fs::is_symlink(game.Car("v.ais")));
    }
}

// A link to a device or a pipe is refused before anything opens what it
// leads to: opening some devices does things (a terminal without one gives
// an error of its own).
TEST(Private, ACarLinkToAnythingButARegularFileIsNeverOpened)
{
    Cars game(0);
    fs::create_directories(game.CarFolder());
    mkfifo((game.root.Path() / "pipe").c_str(), 0600);
    const std::pair<const char*, fs::path> targets[] = {
        {"a terminal", "/dev/tty"}, {"a device", "/dev/zero"}, {"a pipe", game.root.Path() / "pipe"},
        {"nothing", game.root.Path() / "gone"}, {"a folder", game.root.Path()}};
    for (const auto& [what, target] : targets) {
        SCOPED_TRACE(what);
        fs::remove(game.Car("b.ais"));
        fs::create_symlink(target, game.Car("b.ais"));
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "b.ais", PatchMode::LowSpeed); }), "File access denied");
        EXPECT_FALSE(fs::exists(fs::symlink_status(game.Car("b.OLD"))));
    }
}

// A batch restore of a car that is a link, or has other names, writes the
// original into the file itself, which may lie beyond the file system that
// the batch's one sync covers: that file is synced on its own before its
// backup goes.
TEST(Private, ABatchRestoreSyncsALinkedCarItselfBeforeItsBackupGoes)
{
    Cars game(2);
    const fs::path target = game.root.Path() / "elsewhere.ais";
    WriteBytes(target, CarBytes("Linked", 300, 7));
    fs::create_symlink(target, game.Car("linked.ais"));
    const std::vector<std::string> cars{"car1.ais", "linked.ais", "car2.ais"};
    CarFolderSession folder(game.Game());
    ASSERT_EQ(TextsOf(PatchCarFiles(folder, cars, PatchMode::LowSpeed)), std::vector<std::string>(3));
    Recording log;
    EXPECT_EQ(TextsOf(RestoreCarFiles(folder, cars)), std::vector<std::string>(3));
    const std::size_t synced = log.First(Step::Sync, "linked.ais");
    ASSERT_LT(synced, log.calls.size()) << "the linked car's file was never synced";
    EXPECT_LT(log.Last(Step::Write, [](const std::string& n) { return n == "linked.ais"; }), synced);
    EXPECT_LT(synced, log.First(Step::Erase, "linked.OLD"));
    EXPECT_EQ(ReadBytes(target), CarBytes("Linked", 300, 7));
    EXPECT_TRUE(fs::is_symlink(game.Car("linked.ais")));
}

// A car with other names gets its original back under all of them; a linked
// car that an update made longer comes back to its old length.
TEST(Private, ARestoreReachesEveryNameOfTheCar)
{
    {
        Cars game(1);
        const fs::path other = game.root.Path() / "other-name.ais";
        fs::create_hard_link(game.Car("car1.ais"), other);
        PatchCarFile(game.Game(), "car1.ais", PatchMode::EngineSabotage);
        EXPECT_NE(ReadBytes(other), CarBytes("Car 1", 300, 1));
        RestoreCarFile(game.Game(), "car1.ais");
        EXPECT_EQ(ReadBytes(other), CarBytes("Car 1", 300, 1));
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), CarBytes("Car 1", 300, 1));
        EXPECT_EQ(fs::hard_link_count(other), 2u);
        EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
    }
    {
        Cars game(0);
        const fs::path target = game.root.Path() / "short.bin";
        WriteBytes(target, CarBytes("Short", 30));
        fs::create_directories(game.CarFolder());
        fs::create_symlink(target, game.Car("s.ais"));
        PatchCarFile(game.Game(), "s.ais", PatchMode::EngineSabotage);
        EXPECT_EQ(fs::file_size(target), 284u);
        RestoreCarFile(game.Game(), "s.ais");
        EXPECT_EQ(ReadBytes(target), CarBytes("Short", 30));
        EXPECT_TRUE(fs::is_symlink(game.Car("s.ais")));
    }
}

// A car whose file is a backup, its own or another car's, through a link or
// as a second name of one file: update and restore, alone and in a batch,
// refuse it by name and change nothing, the other cars of the batch are done,
// and its look and state never tell of a backup it has.
TEST(Private, ACarThatIsABackupIsNeverWrittenOrRestoredThrough)
{
    struct Case {
        const char* label;
        bool hard;        // a second name, else a link
        const char* car;  // the car that is a backup
        const char* backup;
        const char* words;
    };
    const Case cases[] = {
        {"link to its own backup", false, "car1.ais", "car1.OLD", "leads to car1.OLD, its own backup"},
        {"second name of its own backup", true, "car1.ais", "car1.OLD", "leads to car1.OLD, its own backup"},
        {"link to another car's backup", false, "a.ais", "car1.OLD", "leads to car1.OLD, the backup of car1.ais"},
        {"second name of another car's backup", true, "a.ais", "car1.OLD",
         "leads to car1.OLD, the backup of car1.ais"},
    };
    const Bytes original = CarBytes("Car 1", 300, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string says = std::string(c.car) + " " + c.words + "; nothing was changed";
        Cars game(2);
        // car1 was updated: its backup holds the only copy of its original.
        PatchCarFile(game.Game(), "car1.ais", PatchMode::MediumSpeed);
        const Bytes patched = ReadBytes(game.Car("car1.ais"));
        if (std::string(c.car) == "car1.ais") fs::remove(game.Car("car1.ais"));
        if (c.hard) fs::create_hard_link(game.Car(c.backup), game.Car(c.car));
        else fs::create_symlink(c.backup, game.Car(c.car));
        const std::set<std::string> names = Entries(game.CarFolder());

        EXPECT_THROW(PatchCarFile(game.Game(), c.car, PatchMode::LowSpeed), CarIsBackupError);
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), c.car, PatchMode::LowSpeed); }), says);
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), c.car); }), says);
        {
            CarFolderSession folder(game.Game());
            const std::vector<std::string> batch{"car2.ais", c.car};
            std::vector<CarLook> looks;
            EXPECT_EQ(TextsOf(PatchCarFiles(folder, batch, PatchMode::LowSpeed, &looks)),
                      (std::vector<std::string>{"", says}));
            EXPECT_EQ(looks[1].leadsTo, c.backup);
            EXPECT_TRUE(looks[0].leadsTo.empty());
            EXPECT_EQ(TextsOf(RestoreCarFiles(folder, batch, &looks)), (std::vector<std::string>{"", says}));
            EXPECT_EQ(looks[1].leadsTo, c.backup);
            const CarState state = CarStateOf(folder, c.car);
            EXPECT_EQ(state.kind, CarState::Kind::IsBackup);
            EXPECT_EQ(CarStateText(state), std::string("is a backup (") + c.backup + ")");
        }
        EXPECT_EQ(CarTipText(game.Game(), c.car), std::string(c.car) + ": " + c.words);
        EXPECT_EQ(ReadBytes(game.Car(c.backup)), original);
        std::error_code gone;
        EXPECT_EQ(c.hard, fs::hard_link_count(game.Car(c.backup), gone) == 2u);
        EXPECT_EQ(c.hard, !fs::is_symlink(game.Car(c.car)));
        EXPECT_EQ(Entries(game.CarFolder()), names);
        // The backup's own car is still restored through its own name.
        if (std::string(c.car) != "car1.ais") {
            EXPECT_EQ(ReadBytes(game.Car("car1.ais")), patched);
            RestoreCarFile(game.Game(), "car1.ais");
            EXPECT_EQ(ReadBytes(game.Car("car1.ais")), original);
        }
    }
}

// A car whose file is also another car's, through a link or as a second name:
// where either has a backup, that backup keeps the one file's original, so the
// other is neither updated nor restored, alone or in a batch, and the car
// that holds the backup is restored by its own name. Without a backup on
// either, the linked car is updated as any car.
TEST(Private, ACarOfAnotherCarsFileIsNotChangedWhileThatOneHasABackup)
{
    struct Case {
        const char* label;
        bool hard;                 // a second name of car1's file, else a link to it
        const char* updatedFirst;  // the car whose update made the one backup
        const char* refused;       // the car then refused
        const char* words;
    };
    const Case cases[] = {
        {"link, the car it leads to has a backup", false, "car1.ais", "a.ais",
         "a.ais leads to car1.ais, another car with its own backup car1.OLD; change car1.ais by its own name"},
        {"second name, the other name has a backup", true, "car1.ais", "a.ais",
         "a.ais is one file with car1.ais, another car with its own backup car1.OLD; change car1.ais by its own "
         "name"},
        {"link with a backup, the car it leads to", false, "a.ais", "car1.ais",
         "car1.ais is one file with a.ais, another car with its own backup a.OLD; change a.ais by its own name"},
        {"second name with a backup, the other name", true, "a.ais", "car1.ais",
         "car1.ais is one file with a.ais, another car with its own backup a.OLD; change a.ais by its own name"},
    };
    const Bytes original = CarBytes("Car 1", 300, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string says = std::string(c.words) + "; nothing was changed";
        Cars game(2);
        if (c.hard) fs::create_hard_link(game.Car("car1.ais"), game.Car("a.ais"));
        else fs::create_symlink("car1.ais", game.Car("a.ais"));
        // No backup on either yet: the update by any name is harmless.
        PatchCarFile(game.Game(), c.updatedFirst, PatchMode::MediumSpeed);
        const Bytes patched = ReadBytes(game.Car("car1.ais"));
        ASSERT_NE(patched, original);
        const std::string kept = BackupFileName(c.updatedFirst);
        const std::set<std::string> names = Entries(game.CarFolder());

        EXPECT_THROW(PatchCarFile(game.Game(), c.refused, PatchMode::LowSpeed), CarSharesFileError);
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), c.refused, PatchMode::LowSpeed); }), says);
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), c.refused); }), says);
        {
            CarFolderSession folder(game.Game());
            const std::vector<std::string> batch{"car2.ais", c.refused};
            std::vector<CarLook> looks;
            EXPECT_EQ(TextsOf(PatchCarFiles(folder, batch, PatchMode::LowSpeed, &looks)), (std::vector<std::string>{"", says}));
            EXPECT_EQ(looks[1].sharesWith, c.updatedFirst);
            EXPECT_EQ(looks[1].sharesBackup, kept);
            EXPECT_TRUE(looks[0].sharesWith.empty());
            EXPECT_EQ(TextsOf(RestoreCarFiles(folder, batch)), (std::vector<std::string>{"", says}));
        }
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), patched);
        EXPECT_EQ(ReadBytes(game.Car(kept)), original);
        EXPECT_EQ(Entries(game.CarFolder()), names);
        // The car that holds the backup gets the original back by its own name.
        RestoreCarFile(game.Game(), c.updatedFirst);
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), original);
        EXPECT_EQ(c.hard, !fs::is_symlink(game.Car("a.ais")));
        EXPECT_FALSE(fs::exists(game.Car(kept)));
    }
    // One batch of both names: the first one's backup, placed at the batch's
    // end, keeps the original, and the second name is refused.
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "one batch, second name" : "one batch, link");
        Cars game(1);
        if (hard) fs::create_hard_link(game.Car("car1.ais"), game.Car("a.ais"));
        else fs::create_symlink("car1.ais", game.Car("a.ais"));
        {
            CarFolderSession folder(game.Game());
            EXPECT_EQ(TextsOf(PatchCarFiles(folder, {"car1.ais", "a.ais"}, PatchMode::MediumSpeed)),
                      (std::vector<std::string>{"", std::string("a.ais ") + (hard ? "is one file with" : "leads to") +
                                                        " car1.ais, another car with its own backup car1.OLD; change "
                                                        "car1.ais by its own name; nothing was changed"}));
        }
        EXPECT_FALSE(fs::exists(game.Car("a.OLD")));
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), original);
        RestoreCarFile(game.Game(), "car1.ais");
        EXPECT_EQ(ReadBytes(game.Car("a.ais")), original);
    }
    // One held folder for a step on each name in turn: each step counts the
    // backups that the steps before it made or removed.
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "one hold, second name" : "one hold, link");
        Cars game(1);
        if (hard) fs::create_hard_link(game.Car("car1.ais"), game.Car("a.ais"));
        else fs::create_symlink("car1.ais", game.Car("a.ais"));
        CarFolderSession folder(game.Game());
        PatchCarFile(folder, "car1.ais", PatchMode::MediumSpeed);
        EXPECT_THROW(PatchCarFile(folder, "a.ais", PatchMode::LowSpeed), CarSharesFileError);
        EXPECT_FALSE(fs::exists(game.Car("a.OLD")));
        RestoreCarFile(folder, "car1.ais");
        EXPECT_EQ(ReadBytes(game.Car("a.ais")), original);
        PatchCarFile(folder, "a.ais", PatchMode::LowSpeed);
        EXPECT_EQ(ReadBytes(game.Car("a.OLD")), original);
        EXPECT_THROW(RestoreCarFile(folder, "car1.ais"), CarSharesFileError);
        EXPECT_THROW(PatchCarFile(folder, "car1.ais", PatchMode::LowSpeed), CarSharesFileError);
        EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
    }
    // Two backups of one file, left by an earlier run: neither can be told to
    // hold the original, so neither name is changed or restored.
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "two backups, second name" : "two backups, link");
        Cars game(1);
        if (hard) fs::create_hard_link(game.Car("car1.ais"), game.Car("a.ais"));
        else fs::create_symlink("car1.ais", game.Car("a.ais"));
        WriteBytes(game.Car("car1.OLD"), original);
        WriteBytes(game.Car("a.OLD"), CarBytes("Patched", 300, 2));
        const Bytes car = ReadBytes(game.Car("car1.ais"));
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }),
                  "car1.ais is one file with a.ais, another car with its own backup a.OLD; its own backup car1.OLD is "
                  "of that file too; keep the one that holds the original, remove the other by hand; nothing was "
                  "changed");
        EXPECT_THROW(RestoreCarFile(game.Game(), "a.ais"), CarSharesFileError);
        CarFolderSession folder(game.Game());
        const std::vector<std::string> failures = TextsOf(RestoreCarFiles(folder, {"a.ais", "car1.ais"}));
        EXPECT_FALSE(failures[0].empty());
        EXPECT_FALSE(failures[1].empty());
        EXPECT_EQ(ReadBytes(game.Car("car1.ais")), car);
        EXPECT_EQ(ReadBytes(game.Car("car1.OLD")), original);
        EXPECT_TRUE(fs::exists(game.Car("a.OLD")));
    }
}

#endif

// Two backups whose names differ in letter case only: either could be the
// car's, so the car is neither updated nor restored, and both are named.
TEST(Private, TwinBackupsAreRefusedByName)
{
    Cars game(1);
    WriteBytes(game.Car("car1.OLD"), CarBytes("Car 1", 300, 1));
    WriteBytes(game.Car("CAR1.old"), CarBytes("Other", 300, 2));
    if (Entries(game.CarFolder()).size() < 3) GTEST_SKIP() << "letter case does not count in this file system";
    const Bytes car = ReadBytes(game.Car("car1.ais"));
    const std::string says =
        "car1.OLD and CAR1.old could both be the car's backup but for letter case; both were left as they are and "
        "nothing was changed";
    EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), says);
    EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }), says);
    CarFolderSession folder(game.Game());
    EXPECT_EQ(TextsOf(RestoreCarFiles(folder, {"car1.ais"})), std::vector<std::string>{says});
    EXPECT_EQ(ReadBytes(game.Car("car1.ais")), car);
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"car1.ais", "car1.OLD", "CAR1.old"}));
}

// The folder's index answers for names as they are now, whatever was asked of
// it before: a name looked up while missing, in any letter case, is found once
// added, and one removed is no more found.
TEST(OnDisk, TheIndexAnswersForNamesAddedAndRemovedSinceTheyWereAskedFor)
{
    using Kind = FileServices::EntryKind;
    Cars game(1);
    CarFolderSession folder(game.Game());
    Kind kind = Kind::Unknown;
    EXPECT_EQ(folder.Find("CAR1.OLD"), "");
    EXPECT_EQ(folder.Find("car1.old"), "");
    EXPECT_FALSE(folder.Exact("car1.OLD", kind));
    folder.Added("car1.OLD", Kind::Regular);
    for (const char* asked : {"car1.OLD", "car1.old", "CAR1.OLD"}) EXPECT_EQ(folder.Find(asked), "car1.OLD") << asked;
    EXPECT_TRUE(folder.Exact("car1.OLD", kind));
    EXPECT_EQ(kind, Kind::Regular);

    folder.Added("CAR1.OLD", Kind::Regular);
    EXPECT_EQ(folder.Find("CAR1.OLD"), "CAR1.OLD");
    EXPECT_EQ(folder.LookUp("car1.OLD").twins, std::vector<std::string>{"CAR1.OLD"});
    folder.Removed("car1.OLD");
    EXPECT_EQ(folder.Find("car1.OLD"), "CAR1.OLD");
    EXPECT_TRUE(folder.LookUp("CAR1.OLD").twins.empty());
    folder.Removed("CAR1.OLD");
    EXPECT_EQ(folder.Find("Car1.Old"), "");
    EXPECT_EQ(folder.Find("car1.ais"), "car1.ais");
}

#ifndef _WIN32
// A run on a game and a run named by the path of its per-user copies meet one
// hold on the copies, whichever comes first. Two open descriptions of one
// folder meet here as two processes would (on Windows a thread's own mutex
// lets it in again, which the Wine tests' races cover).
TEST(Hold, TheCopiesAreHeldByEveryRunThatWorksOnThem)
{
    Cars game(1);
    GameFolderFixture store;
    store.AddCar("car1.ais", CarBytes("Copy", 300, 7));
    const std::string copies = store.CarFolder().string() + "/";
    const std::string refused =
        "Another run of Quendrix is working on these cars; nothing was done, try again when it has finished";
    {
        CarFolderSession real(game.Game(), copies);
        ASSERT_NE(real.Copies(), nullptr);
        EXPECT_EQ(ErrorOf([&] { CarFolderSession byCopies(store.Game()); }), refused);
    }
    {
        CarFolderSession byCopies(store.Game());
        EXPECT_EQ(ErrorOf([&] { CarFolderSession real(game.Game(), copies); }), refused);
        // The real folder is let go again with the copies refused.
        EXPECT_EQ(ErrorOf([&] { CarFolderSession alone(game.Game()); }), "");
    }
    EXPECT_EQ(ErrorOf([&] { CarFolderSession real(game.Game(), copies); }), "");
}

// The lock that the Windows build under Wine takes on the game's executable
// is a classic POSIX record lock of the wineserver's: a write lock where Wine
// may write the file, else a read lock. A run holds it off and is held off by
// it, in whatever letter case the executable is named; no other close of the
// file in this process lets go of the hold; a game without an executable, or
// with a pipe at its name, is held all the same.
TEST(Hold, TheGamesExecutableCarriesTheHoldThatWineMeets)
{
    const std::string refused =
        "Another run of Quendrix is working on these cars; nothing was done, try again when it has finished";
    auto wineLock = [](int fd, short type) {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(FileServices::SharedHoldOffset);
        range.l_len = 1;
        return fcntl(fd, F_SETLK, &range) == 0;
    };
    const struct {
        const char* name;
        short type;
    } cases[] = {{"Porsche.exe", F_WRLCK}, {"PORSCHE.EXE", F_RDLCK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cars game(1);
        const fs::path executable = game.root.Path() / c.name;
        WriteBytes(executable, {});
        {
            const int fd = open(executable.c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(wineLock(fd, c.type));
            EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), refused);
            close(fd);
            EXPECT_FALSE(fs::exists(game.Car("car1.OLD")));
        }
        {
            CarFolderSession held(game.Game());
            close(open(executable.c_str(), O_RDONLY));
            for (short type : {short(F_WRLCK), short(F_RDLCK)}) {
                const int fd = open(executable.c_str(), O_RDWR);
                ASSERT_GE(fd, 0);
                EXPECT_FALSE(wineLock(fd, type)) << (type == F_WRLCK ? "write lock" : "read lock");
                close(fd);
            }
        }
        const int fd = open(executable.c_str(), O_RDWR);
        EXPECT_TRUE(wineLock(fd, F_WRLCK)) << "the hold was not let go";
        close(fd);
    }
    Cars game(1);
    for (bool pipe : {false, true}) {
        if (pipe) {
            ASSERT_EQ(mkfifo((game.root.Path() / "Porsche.exe").c_str(), 0600), 0);
        }
        EXPECT_EQ(ErrorOf([&] { PatchCarFile(game.Game(), "car1.ais", PatchMode::LowSpeed); }), "");
        EXPECT_EQ(ErrorOf([&] { RestoreCarFile(game.Game(), "car1.ais"); }), "");
    }
}
#endif

}  // namespace
