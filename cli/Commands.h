#pragma once
// The commands of quendrix-cli, each a function of its call and its two
// output streams: results go to out, one line per car (per game for games),
// every failure to err as one line, and the answer is the exit status.

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"

constexpr int ExitDone = 0;
constexpr int ExitCarFailed = 1;
constexpr int ExitWrongCall = 2;

int ListCommand(const Call& call, std::ostream& out, std::ostream& err);
int StatusCommand(const Call& call, std::ostream& out, std::ostream& err);
int UpdateCommand(const Call& call, std::ostream& out, std::ostream& err);
int RestoreCommand(const Call& call, std::ostream& out, std::ostream& err);
// Prints one game folder a line; a search cut short by its time bound, or
// one that found nothing, is told on err. 0 when a game was found, 1 when none was.
int GamesCommand(const Call& call, std::ostream& out, std::ostream& err);

// A whole call as typed (the arguments after the program's name, in UTF-8):
// help, version, a wrong call or one of the commands above.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
