#pragma once
// Where the game's opponent car files lie and how their paths and backups
// are named.

#include <cstddef>
#include <string>

// The folders of the car folder's path below the game folder, outermost first.
inline constexpr const char* CarFolderNames[] = {"GAMEDATA", "Simulation", "AICarData"};

// Length of a car file's name field, from which its display name is made.
constexpr std::size_t NameFieldLength = 30;

// The game folder of the executable a dialog named: the path up to and
// including its last separator, as it stands.
std::string GameFolder(const std::string& dialogFileName);
// The game folder a typed path means: the folder itself where the path names
// one (with a separator added where it ends without), otherwise the folder of
// the executable it names, as GameFolder cuts it. A bare file name means the
// current folder, never the root that an empty game folder would lead to.
std::string GameFolderOfPath(const std::string& gameOrExecutable);
// A GAME typed on a command line (the game folder or its executable) made
// full as the system takes it (FullPath) into full: 0 when it names an
// existing folder or file, FilenameTooLong for a path over the system's
// limit, FileNotFound for one that names nothing; never the current folder.
int ResolveGame(const std::string& typed, std::string& full);
// What follows the quoted GAME in the error of a ResolveGame that failed.
const char* UnresolvedGameText(int code);
// The executable's path that an open dialog would have answered for a GAME
// that ResolveGame resolved: the Porsche.exe of a folder, a file as named,
// so that GameFolder cuts the same game folder that GameFolderOfPath gives.
std::string GameExecutablePath(const std::string& resolvedGame);
// Path texts joined as they stand, nothing is normalised.
std::string CarFolder(const std::string& gameFolder);
std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName);
std::string BackupFileName(const std::string& carFileName);
// Its inverse: the car file name whose backup is backupName ("ais" in place
// of "OLD"), for a name ending in ".OLD" in any letter case; empty otherwise.
std::string CarFileNameOfBackup(const std::string& backupName);
std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName);

bool FileExists(const std::string& path);

// True for a car file's name: one that ends in ".ais", letter case not
// counting.
bool IsCarFileName(const std::string& name);
// True for a name that ends in ".OLD", letter case not counting, as every
// backup's does.
bool IsBackupFileName(const std::string& name);
