// Per-user copies in the VirtualStore of the Wine prefix's user, as Windows
// makes them for a program it redirects: a game below C:\Program Files (x86)
// (which the tests' user may write, the prefix being theirs) with copies in
// AppData\Local\VirtualStore, seen through the commands and the window's
// session.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../cli/CommandRun.h"
#include "CarFilePaths.h"
#include "FileServices.h"
#include "GameCars.h"

#include <sddl.h>

namespace {

using namespace clirun;

fs::path FromEnvironment(const wchar_t* name, const fs::path& otherwise)
{
    const wchar_t* value = _wgetenv(name);
    return value && *value ? fs::path(value) : otherwise;
}

fs::path LocalAppData()
{
    return FromEnvironment(L"LOCALAPPDATA", FromEnvironment(L"USERPROFILE", "C:\\users\\nobody") / "AppData" / "Local");
}

fs::path ProgramFilesX86() { return FromEnvironment(L"ProgramFiles(x86)", "C:\\Program Files (x86)"); }

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// A game folder of its own below root, and the folder where the VirtualStore
// keeps the copies of its car folder (its path spelled in small letters where
// asked: the system finds it all the same).
struct StoredGame {
    explicit StoredGame(const fs::path& root, bool smallLetters = false) : lowerCase(smallLetters)
    {
        static unsigned counter = 0;
        game = root / ("Quendrix VirtualStore " + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++counter));
        fs::create_directories(CarFolder());
        WriteBytes(game / "Porsche.exe", {});
        // The full path without its drive ("C:").
        const std::wstring below = game.wstring().substr(3);
        store = LocalAppData() / (smallLetters ? L"virtualstore" : L"VirtualStore") /
                (smallLetters ? Lower(below) : below);
    }
    ~StoredGame()
    {
        std::error_code ignored;
        fs::remove_all(game, ignored);
        fs::remove_all(store, ignored);
    }
    fs::path CarFolder() const { return game / "GAMEDATA" / "Simulation" / "AICarData"; }
    fs::path Copies() const
    {
        return store / (lowerCase ? L"gamedata\\simulation\\aicardata" : L"GAMEDATA\\Simulation\\AICarData");
    }
    fs::path Car(const std::string& name) const { return CarFolder() / name; }
    fs::path Copy(const std::string& name) const { return Copies() / name; }
    void AddCar(const std::string& name, const Bytes& bytes) const { WriteBytes(Car(name), bytes); }
    void AddCopy(const std::string& name, const Bytes& bytes) const { WriteBytes(Copy(name), bytes); }
    std::string Game() const { return game.string(); }

    bool lowerCase;
    fs::path game;
    fs::path store;
};

const Bytes Alpha = CarBytes("Alpha", 300, 1), Beta = CarBytes("Beta", 300, 2),
            BetaCopy = CarBytes("Beta copy", 300, 3), Gamma = CarBytes("Gamma", 300, 4),
            Delta = CarBytes("Delta", 300, 5), Epsilon = CarBytes("Epsilon", 300, 6),
            Zeta = CarBytes("Zeta", 300, 7);

// alpha.ais real alone; beta.ais real with a copy; delta.ais a copy alone;
// gamma.ais real and patched, a backup among the copies; epsilon.ais gone,
// its backup a copy alone; zeta.ais real with its real backup, a patched copy
// in front of it.
void FillMixed(const StoredGame& game)
{
    game.AddCar("alpha.ais", Alpha);
    game.AddCar("beta.ais", Beta);
    game.AddCopy("beta.ais", BetaCopy);
    game.AddCopy("delta.ais", Delta);
    game.AddCar("gamma.ais", Patched(Gamma, "low"));
    game.AddCopy("gamma.OLD", Gamma);
    game.AddCopy("epsilon.OLD", Epsilon);
    game.AddCar("zeta.ais", Zeta);
    game.AddCar("zeta.OLD", Zeta);
    game.AddCopy("zeta.ais", Patched(Zeta, "sabotage"));
}

TEST(VirtualStoreCommands, ListStatusUpdateAndRestoreWorkOnTheFilesTheGameReads)
{
    const StoredGame game(ProgramFilesX86());
    FillMixed(game);

    const Result list = RunCommand({"list", game.Game()});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "1\talpha.ais\tAlpha\tno\n"
              "2\tbeta.ais\tBeta copy\tno (per-user copy)\n"
              "3\tdelta.ais\tDelta\tno (per-user copy)\n"
              "4\tgamma.ais\tGamma\tno (a per-user copy of a backup is there too)\n"
              "5\tzeta.ais\tZeta\tno (per-user copy; the real file has a backup too)\n");
    const Result status = RunCommand({"status", game.Game()});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out,
              "1\talpha.ais\tAlpha\toriginal\n"
              "2\tbeta.ais\tBeta copy\toriginal (per-user copy)\n"
              "3\tdelta.ais\tDelta\toriginal (per-user copy)\n"
              "4\tgamma.ais\tGamma\tlow without backup (a per-user copy of a backup is there too)\n"
              "5\tzeta.ais\tZeta\tsabotage without backup (per-user copy; the real file has a backup too)\n");

    // The copy is changed, its backup beside it; the real car stays.
    const Result update = RunCommand({"update", game.Game(), "--mode", "sabotage", "BETA.AIS"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, "2\tbeta.ais\tBeta copy\tyes (per-user copy)\n");
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), Patched(BetaCopy, "sabotage"));
    EXPECT_EQ(ReadBytes(game.Copy("beta.OLD")), BetaCopy);
    EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Beta);

    // Each backup goes back into the file it was made from, beside it: among
    // the copies (the gone car's too), and in the car folder for a real
    // backup, where the copy in front of it, which has no backup, stays.
    const Result restore = RunCommand({"restore", game.Game(), "--all"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    // Every backup restored held its car's original.
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(restore.out,
              "2\tbeta.ais\tBeta copy\tno (per-user copy)\n"
              "4\tgamma.ais\tGamma\tno (per-user copy)\n"
              "5\tzeta.ais\tZeta\tno (per-user copy)\n"
              "-\tepsilon.ais\tEpsilon\tno (per-user copy)\n");
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), BetaCopy);
    EXPECT_EQ(ReadBytes(game.Copy("gamma.ais")), Gamma);
    EXPECT_EQ(ReadBytes(game.Copy("epsilon.ais")), Epsilon);
    EXPECT_EQ(ReadBytes(game.Car("zeta.ais")), Zeta);
    EXPECT_EQ(ReadBytes(game.Copy("zeta.ais")), Patched(Zeta, "sabotage"));
    EXPECT_EQ(ReadBytes(game.Car("gamma.ais")), Patched(Gamma, "low"));
    EXPECT_EQ(Entries(game.Copies()),
              (std::set<std::string>{"beta.ais", "delta.ais", "epsilon.ais", "gamma.ais", "zeta.ais"}));
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"alpha.ais", "beta.ais", "gamma.ais", "zeta.ais"}));

    const Result after = RunCommand({"status", game.Game()});
    EXPECT_EQ(after.out,
              "1\talpha.ais\tAlpha\toriginal\n"
              "2\tbeta.ais\tBeta copy\toriginal (per-user copy)\n"
              "3\tdelta.ais\tDelta\toriginal (per-user copy)\n"
              "4\tepsilon.ais\tEpsilon\toriginal (per-user copy)\n"
              "5\tgamma.ais\tGamma\toriginal (per-user copy)\n"
              "6\tzeta.ais\tZeta\tsabotage without backup (per-user copy)\n");
}

// A folder that every user may only read and enter, by its security (which
// Wine keeps as the folder's permission bits), until the end of the scope.
class OnlyReadable {
public:
    explicit OnlyReadable(const fs::path& folder) : folder_(folder) { Secure(L"D:P(A;OICI;FRFX;;;WD)"); }
    ~OnlyReadable() { Secure(L"D:(A;OICI;FA;;;WD)"); }
    OnlyReadable(const OnlyReadable&) = delete;
    OnlyReadable& operator=(const OnlyReadable&) = delete;

private:
    void Secure(const wchar_t* descriptor)
    {
        PSECURITY_DESCRIPTOR security = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor, SDDL_REVISION_1, &security,
                                                                         nullptr));
        const BOOL set = SetFileSecurityW(folder_.c_str(), DACL_SECURITY_INFORMATION, security);
        LocalFree(security);
        ASSERT_TRUE(set) << GetLastError();
    }
    fs::path folder_;
};

// The scan reads a car it may not open for writing only in a folder this user
// may not change, and that is asked of the folder the car lies in: of the
// per-user copies for a copy, whatever the real car folder allows.
TEST(VirtualStoreCommands, AReadOnlyCopyIsReadOnlyWhereItsOwnFolderBarsThisUser)
{
    struct Case {
        const char* what;
        bool copiesBarred;  // else the real car folder is
        int status;
        const char* out;
    };
    const Case cases[] = {
        // The copies' folder is the player's: the read-only copy stops the
        // scan, as a read-only car in a folder of one's own does.
        {"a read-only copy beside a car folder this user may not change", false, 1, nullptr},
        {"a copy in a folder of copies this user may not change", true, 0,
         "1\talpha.ais\tAlpha\tno\n2\tbeta.ais\tBeta copy\tno (per-user copy)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredGame game(ProgramFilesX86());
        game.AddCar("alpha.ais", Alpha);
        game.AddCar("beta.ais", Beta);
        game.AddCopy("beta.ais", BetaCopy);
        const std::wstring copy = game.Copy("beta.ais").wstring();
        ASSERT_TRUE(SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
        Result list;
        {
            const OnlyReadable barred(c.copiesBarred ? game.Copies() : game.CarFolder());
            const std::string barredFolder = (c.copiesBarred ? game.Copies() : game.CarFolder()).string();
            const std::string freeFolder = (c.copiesBarred ? game.CarFolder() : game.Copies()).string();
            if (!FileServices::DeniesWriting(barredFolder)) GTEST_SKIP() << "this user may write any folder";
            ASSERT_FALSE(FileServices::DeniesWriting(freeFolder));
            list = RunCommand({"list", game.Game()});
        }
        SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(list.status, c.status) << list.err;
        if (c.status == 0) EXPECT_EQ(list.out, c.out);
        else EXPECT_NE(list.err.find("beta.ais: File access denied"), std::string::npos) << list.err;
    }
}

TEST(VirtualStoreCommands, AGoneCarWhoseBackupIsOnlyACopyIsRestoredByName)
{
    const StoredGame game(ProgramFilesX86());
    game.AddCar("alpha.ais", Alpha);
    game.AddCopy("epsilon.OLD", Epsilon);
    const Result restore = RunCommand({"restore", game.Game(), "Epsilon.ais"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out, "-\tEpsilon.ais\tEpsilon\tno (per-user copy)\n");
    EXPECT_EQ(ReadBytes(game.Copy("Epsilon.ais")), Epsilon);
    EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"Epsilon.ais"}));
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"alpha.ais"}));
}

// A car gone from both sides with a backup on each: restore --all takes it
// once, from the backup the game would read (the copy's), and the real
// file's backup waits for the next restore, which takes it in turn.
TEST(VirtualStoreCommands, ACarGoneFromBothSidesWithABackupOnEachIsRestoredOnceARun)
{
    const StoredGame game(ProgramFilesX86());
    game.AddCar("alpha.ais", Alpha);
    game.AddCar("eta.OLD", Zeta);
    game.AddCopy("eta.OLD", Epsilon);
    const Result first = RunCommand({"restore", game.Game(), "--all"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, "-\teta.ais\tEpsilon\tno (per-user copy; the real file has a backup too)\n");
    EXPECT_EQ(ReadBytes(game.Copy("eta.ais")), Epsilon);
    EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"eta.ais"}));
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"alpha.ais", "eta.OLD"}));

    const Result second = RunCommand({"restore", game.Game(), "--all"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadBytes(game.Car("eta.ais")), Zeta);
    EXPECT_EQ(ReadBytes(game.Copy("eta.ais")), Epsilon);
    EXPECT_EQ(Entries(game.CarFolder()), (std::set<std::string>{"alpha.ais", "eta.ais"}));
}

TEST(VirtualStoreCommands, TheCopiesAreFoundWhateverTheLetterCaseOfTheirPath)
{
    const StoredGame game(ProgramFilesX86(), true);
    game.AddCar("beta.ais", Beta);
    game.AddCopy("beta.ais", BetaCopy);
    const Result update = RunCommand({"update", game.Game(), "--mode", "low", "1"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, "1\tbeta.ais\tBeta copy\tyes (per-user copy)\n");
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), Patched(BetaCopy, "low"));
    EXPECT_EQ(ReadBytes(game.Copy("beta.OLD")), BetaCopy);
    EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Beta);
}

TEST(VirtualStoreCommands, TheCopiesOfAFolderBelowNoProtectedRootAreNeverUsed)
{
    const StoredGame game(fs::temp_directory_path());
    game.AddCar("beta.ais", Beta);
    game.AddCopy("beta.ais", BetaCopy);
    game.AddCopy("gone.OLD", Epsilon);
    EXPECT_EQ(RunCommand({"list", game.Game()}).out, "1\tbeta.ais\tBeta\tno\n");
    const Result update = RunCommand({"update", game.Game(), "--mode", "low", "beta.ais"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Patched(Beta, "low"));
    EXPECT_EQ(ReadBytes(game.Car("beta.OLD")), Beta);
    const Result restore = RunCommand({"restore", game.Game(), "--all"});
    EXPECT_EQ(restore.out, "1\tbeta.ais\tBeta\tno\n");
    EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"beta.ais", "gone.OLD"}));
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), BetaCopy);
}

TEST(VirtualStoreCommands, AGameNamedByItsShortNamesSeesItsCopies)
{
    const StoredGame game(ProgramFilesX86());
    game.AddCar("beta.ais", Beta);
    game.AddCopy("beta.ais", BetaCopy);
    game.AddCopy("gone.OLD", Epsilon);
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(game.game.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::string spelled = fs::path(shortPath).string();
    // C:\PROGRA~2\QUENDR~1: no name of the long path is left in it.
    ASSERT_EQ(spelled.find("Program Files"), std::string::npos) << spelled;
    ASSERT_EQ(spelled.find("VirtualStore"), std::string::npos) << spelled;

    const Result list = RunCommand({"list", spelled});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1\tbeta.ais\tBeta copy\tno (per-user copy)\n");
    const Result update = RunCommand({"update", spelled, "--mode", "low", "beta.ais"});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), Patched(BetaCopy, "low"));
    EXPECT_EQ(ReadBytes(game.Copy("beta.OLD")), BetaCopy);
    EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Beta);
    const Result restore = RunCommand({"restore", spelled + "\\Porsche.exe", "--all"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), BetaCopy);
    EXPECT_EQ(ReadBytes(game.Copy("gone.ais")), Epsilon);
    EXPECT_EQ(Entries(game.Copies()), (std::set<std::string>{"beta.ais", "gone.ais"}));
}

// A 32-bit run is told C:\Program Files (x86) for both Program Files folders;
// the 64-bit one is named to it only by the environment's ProgramW6432. This
// 64-bit program meets that view in a child of its own, started with
// ProgramW6432 naming a folder that no known folder names: the protected roots
// are asked once a run, so only a new process asks them again.
constexpr wchar_t NativeRootVariable[] = L"QUENDRIX_TEST_NATIVE_ROOT";

TEST(VirtualStoreCommands, TheNativeProgramFilesOfA32BitRunIsProtected)
{
    if (const wchar_t* root = _wgetenv(NativeRootVariable); root && *root) {
        // The child: a game below that root has its copies seen and used.
        ASSERT_EQ(fs::path(_wgetenv(L"ProgramW6432")), fs::path(root));
        const StoredGame game{fs::path(root)};
        game.AddCar("beta.ais", Beta);
        game.AddCopy("beta.ais", BetaCopy);
        const Result list = RunCommand({"list", game.Game()});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, "1\tbeta.ais\tBeta copy\tno (per-user copy)\n");
        const Result update = RunCommand({"update", game.Game(), "--mode", "medium", "beta.ais"});
        EXPECT_EQ(update.status, 0) << update.err;
        EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), Patched(BetaCopy, "medium"));
        EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Beta);
        return;
    }
    const fs::path root = fs::path(L"C:\\") / ("Quendrix Programs " + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root);
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=VirtualStoreCommands.TheNativeProgramFilesOfA32BitRunIsProtected";
    wchar_t before[MAX_PATH] = L"";
    const DWORD had = GetEnvironmentVariableW(L"ProgramW6432", before, MAX_PATH);
    SetEnvironmentVariableW(L"ProgramW6432", root.c_str());
    SetEnvironmentVariableW(NativeRootVariable, root.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(NativeRootVariable, nullptr);
    SetEnvironmentVariableW(L"ProgramW6432", had > 0 && had < MAX_PATH ? before : nullptr);
    ASSERT_TRUE(started) << GetLastError();
    const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child did not end within a minute";
    EXPECT_EQ(status, 0u) << "the child's checks failed (its output is above)";
}

TEST(VirtualStoreWindow, TheRowTipsAndTheButtonsWorkOnTheFilesTheGameReads)
{
    const StoredGame game(ProgramFilesX86());
    FillMixed(game);
    // As the window works: each step holds the folder for itself.
    GameCars session;
    session.Scan(GameFolder((game.game / "Porsche.exe").string()));
    ASSERT_EQ(session.CarCount, 5);
    EXPECT_EQ(session.Rows()[1], "Beta copy");
    EXPECT_EQ(session.TipOfRow(0), "alpha.ais: not changed");
    EXPECT_EQ(session.TipOfRow(1), "beta.ais: not changed (per-user copy)");
    // Each carries a mode's bytes without a backup of its own.
    EXPECT_EQ(session.TipOfRow(3),
              "gamma.ais: low speed driving, with no backup of its original (a per-user copy of a backup is there too)");
    EXPECT_EQ(session.TipOfRow(4), "zeta.ais: engine sabotage, with no backup of its original (per-user copy; the "
                                   "real file has a backup too)");

    session.Update(1, PatchMode::MediumSpeed);
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), Patched(BetaCopy, "medium"));
    EXPECT_EQ(session.TipOfRow(1), "beta.ais: medium speed driving (per-user copy)");
    EXPECT_TRUE(session.HasBackup(1));
    session.Restore(1);
    EXPECT_EQ(ReadBytes(game.Copy("beta.ais")), BetaCopy);
    EXPECT_FALSE(fs::exists(game.Copy("beta.OLD")));
    session.Restore(3);
    EXPECT_EQ(ReadBytes(game.Copy("gamma.ais")), Gamma);
    EXPECT_EQ(session.TipOfRow(3), "gamma.ais: not changed (per-user copy)");
    EXPECT_EQ(ReadBytes(game.Car("beta.ais")), Beta);
}

}  // namespace
