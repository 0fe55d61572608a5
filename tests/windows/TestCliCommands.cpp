// The commands of quendrix-cli in the test's own process on Windows: names
// outside the ANSI code page as UTF-8 both ways, backslashes in GAME, and the
// help of this system (/?, the fixed drives, PowerShell), and the games that
// the installed programs' registry entries name.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "../cli/CommandRun.h"
#include "Console.h"
#include "ProgramArguments.h"

namespace {

using namespace clirun;

const std::string Ete = "\xC3\xA9t\xC3\xA9.ais";  // été.ais in UTF-8

TEST(WindowsCommands, NamesOutsideTheCodePageGoInAndOutAsUtf8)
{
    GameFolderFixture game;
    // The name is stored in the game's code page, one byte per accented letter, and every command
    // must print it as the two-byte UTF-8 sequences in Ete.
    const Bytes alpha = CarBytes("Alpha"), ete = CarBytes("Ete \xE9t\xE9", 300, 3);  // é in the game's code page
    game.AddCar("alpha.ais", alpha);
    // An empty Porsche.exe is enough for the list command, which is given that executable's path
    // as GAME.
    WriteBytes(game.root.Path() / "Porsche.exe", {});
    WriteBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais"), ete);
    std::string folder = game.root.Path().string();
    // A copy of the folder path with every slash turned into a backslash, so that GAME is written
    // the way Windows users write it.
    std::string backslashed = folder;
    for (char& c : backslashed)
        if (c == '/') c = '\\';

    const Result list = RunCommand({"list", backslashed + "\\Porsche.exe"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Each line holds the car's number, file, shown name and a last column that turns from no to
    // yes once the car has a backup.
    EXPECT_EQ(list.out, "1\talpha.ais\tAlpha\tno\n2\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tno\n");

    // The car is named by its UTF-8 file name, and only that car is updated and printed.
    const Result update = RunCommand({"update", folder, "--mode", "low", Ete});
    EXPECT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, "2\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tyes\n");
    EXPECT_EQ(ReadBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.OLD")), ete);
    EXPECT_EQ(ReadBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais")), Patched(ete, "low"));

    const Result status = RunCommand({"status", folder});
    EXPECT_EQ(status.out, "1\talpha.ais\tAlpha\toriginal\n2\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tlow\n");

    // The restore brings a car whose file is gone back from its backup.
    fs::remove(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais"));
    const Result restore = RunCommand({"restore", folder, "--all"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    // The number column reads "-" for a car whose file is missing.
    EXPECT_EQ(restore.out, "-\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tno\n");
    EXPECT_EQ(ReadBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais")), ete);
    // Only alpha.ais and the restored car remain, since the restore used up the backup.
    EXPECT_EQ(Entries(game.CarFolder()).size(), 2u);
    EXPECT_EQ(ReadBytes(game.Car("alpha.ais")), alpha);
}

TEST(WindowsCommands, TheHelpIsThisSystems)
{
    ASSERT_TRUE(IsHelpArgument("/?"));
    const Result slash = RunCommand({"/?"});
    EXPECT_EQ(slash.status, 0);
    EXPECT_EQ(slash.out, RunCommand({"--help"}).out);
    // "/?" after a command gives the same text as "help" with that command.
    EXPECT_EQ(RunCommand({"update", "/?"}).out, RunCommand({"help", "update"}).out);
    const std::string games = RunCommand({"help", "games"}).out;
    EXPECT_NE(games.find("Program Files, Games and GOG Games folders of\n  every fixed drive, and the install folders that "
                         "the installed\n  programs name (InstallLocation in the registry's Uninstall keys).\n"
                         "No car file is read."), std::string::npos)
        << games;
    EXPECT_NE(games.find("  quendrix-cli list (quendrix-cli games | Select-Object -First 1)   (PowerShell)\n\n"
                         "Exit status: "),
              std::string::npos)
        << games;
}

// An Uninstall key of our own under one root and registry view, with the
// given InstallLocation; deleted again with the test.
class UninstallEntry {
public:
    // name_ is the full key path under the Uninstall key, and the same string is used again when
    // the key is deleted.
    UninstallEntry(HKEY root, REGSAM view, const std::wstring& name, DWORD type, const std::wstring& location)
        : root_(root), view_(view), name_(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name)
    {
        HKEY key = nullptr;
        // Adding the view to KEY_WRITE picks the 32-bit or 64-bit registry view the key is written
        // to.
        made_ = RegCreateKeyExW(root, name_.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) ==
                ERROR_SUCCESS;
        // When the key cannot be created, made_ stays false and no value is written.
        if (!made_) return;
        // The size is in bytes and counts the terminating null, so a 4-character location takes (4
        // + 1) * 2 = 10 bytes.
        made_ = RegSetValueExW(key, L"InstallLocation", 0, type, reinterpret_cast<const BYTE*>(location.c_str()),
                               static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    // The key is deleted through the same view it was made in, since a key in the 32-bit view can
    // only be found through that view.
    ~UninstallEntry() { RegDeleteKeyExW(root_, name_.c_str(), view_, 0); }
    // Copying is refused so that each key is deleted only once.
    UninstallEntry(const UninstallEntry&) = delete;
    UninstallEntry& operator=(const UninstallEntry&) = delete;
    bool Made() const { return made_; }

private:
    HKEY root_;
    REGSAM view_;
    std::wstring name_;
    bool made_ = false;
};

// Splits the text at each newline and drops any text after the last one: "x\ny\n" gives {"x",
// "y"}, and "a\nb" gives {"a"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// True only when some line equals the whole path, so a path that merely appears inside a longer
// line does not count.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

TEST(WindowsCommands, GamesFindsTheInstallFoldersThatTheUninstallEntriesName)
{
    // Outside every folder the drives are searched in, so that only the
    // registry leads there.
    TempFolder games;
    const fs::path user = games.Path() / "User Game", quoted = games.Path() / "Quoted Game",
                   machine = games.Path() / "Machine Game", expanded = games.Path() / "Expanded Game",
                   empty = games.Path() / "Not A Game";
    // The four folders the registry points to each hold the game's executable, and the fifth holds
    // none.
    for (const fs::path& game : {user, quoted, machine, expanded}) WriteBytes(game / "PORSCHE.EXE", {});
    fs::create_directories(empty);
    // The variable that the REG_EXPAND_SZ location names; it must still be set while the games
    // command runs.
    SetEnvironmentVariableW(L"QUENDRIX_GAMES", games.Path().wstring().c_str());

    // This location ends in a backslash, and the next one is wrapped in quotes; the expected
    // output has neither.
    UninstallEntry userEntry(HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"QuendrixTestUser", REG_SZ, user.wstring() + L"\\");
    UninstallEntry quotedEntry(HKEY_CURRENT_USER, KEY_WOW64_32KEY, L"QuendrixTestQuoted", REG_SZ,
                               L"\"" + quoted.wstring() + L"\"");
    UninstallEntry expandedEntry(HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"QuendrixTestExpanded", REG_EXPAND_SZ,
                                 L"%QUENDRIX_GAMES%\\Expanded Game");
    UninstallEntry emptyEntry(HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"QuendrixTestEmpty", REG_SZ, empty.wstring());
    // The machine's 32-bit view, where a 32-bit installer writes; only an
    // administrator may, as Wine's user is.
    UninstallEntry machineEntry(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"QuendrixTestMachine", REG_SZ, machine.wstring());
    // The machine entry is left out of the check because writing under HKEY_LOCAL_MACHINE needs an
    // administrator.
    ASSERT_TRUE(userEntry.Made() && quotedEntry.Made() && expandedEntry.Made() && emptyEntry.Made());

    const Result found = RunCommand({"games"});
    // Cleared straight after the run, so that the variable does not stay set for later tests.
    SetEnvironmentVariableW(L"QUENDRIX_GAMES", nullptr);
    EXPECT_EQ(found.status, 0) << found.err;
    const std::vector<std::string> lines = Lines(found.out);
    // Each folder must come out as a plain path, with its quotes and trailing backslash removed
    // and its variable expanded.
    for (const fs::path& game : {user, quoted, expanded}) EXPECT_TRUE(Holds(lines, game.string())) << found.out;
    if (machineEntry.Made())
        EXPECT_TRUE(Holds(lines, machine.string())) << found.out;
    else
        std::printf("the machine's Uninstall key could not be written: not tried\n");
    // A folder that an entry names but that holds no game executable is not reported.
    EXPECT_FALSE(Holds(lines, empty.string())) << found.out;
}

}  // namespace
