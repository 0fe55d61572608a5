// The commands of quendrix-cli in the test's own process on Windows: names
// outside the ANSI code page as UTF-8 both ways, backslashes in GAME, and the
// help of this system (/?, the fixed drives, PowerShell).

#include <gtest/gtest.h>

#include <string>

#include "../cli/CommandRun.h"
#include "Console.h"
#include "ProgramArguments.h"

namespace {

using namespace clirun;

const std::string Ete = "\xC3\xA9t\xC3\xA9.ais";  // été.ais in UTF-8

TEST(WindowsCommands, NamesOutsideTheCodePageGoInAndOutAsUtf8)
{
    GameFolderFixture game;
    const Bytes alpha = CarBytes("Alpha"), ete = CarBytes("Ete \xE9t\xE9", 300, 3);  // é in the game's code page
    game.AddCar("alpha.ais", alpha);
    WriteBytes(game.root.Path() / "Porsche.exe", {});
    WriteBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais"), ete);
    std::string folder = game.root.Path().string();
    std::string backslashed = folder;
    for (char& c : backslashed)
        if (c == '/') c = '\\';

    const Result list = RunCommand({"list", backslashed + "\\Porsche.exe"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1\talpha.ais\tAlpha\tno\n2\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tno\n");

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
    EXPECT_EQ(restore.out, "-\t" + Ete + "\tEte \xC3\xA9t\xC3\xA9\tno\n");
    EXPECT_EQ(ReadBytes(game.CarFolder() / fs::path(u8"\u00e9t\u00e9.ais")), ete);
    EXPECT_EQ(Entries(game.CarFolder()).size(), 2u);
    EXPECT_EQ(ReadBytes(game.Car("alpha.ais")), alpha);
}

TEST(WindowsCommands, TheHelpIsThisSystems)
{
    ASSERT_TRUE(IsHelpArgument("/?"));
    const Result slash = RunCommand({"/?"});
    EXPECT_EQ(slash.status, 0);
    EXPECT_EQ(slash.out, RunCommand({"--help"}).out);
    EXPECT_EQ(RunCommand({"update", "/?"}).out, RunCommand({"help", "update"}).out);
    const std::string games = RunCommand({"help", "games"}).out;
    EXPECT_NE(games.find("Program Files folders of\n  every fixed drive.\nNo car file is read."), std::string::npos)
        << games;
    EXPECT_NE(games.find("  quendrix-cli list (quendrix-cli games | Select-Object -First 1)   (PowerShell)\n\n"
                         "Exit status: "),
              std::string::npos)
        << games;
}

}  // namespace
