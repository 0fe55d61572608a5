#pragma once
// Where the opponent car files lie and how they and their backups are named.

#include <cstddef>
#include <string>

inline constexpr const char* CarFolderNames[] = {"GAMEDATA", "Simulation", "AICarData"};

// The bytes of a car file's name field.
constexpr std::size_t NameFieldLength = 30;

// The path up to and including its last separator, as it stands.
std::string GameFolder(const std::string& dialogFileName);
// A typed path may name the folder or its executable. A bare file name
// means the current folder, never the root an empty game folder would give.
std::string GameFolderOfPath(const std::string& gameOrExecutable);
// Makes a GAME typed on the command line full (FullPath). Fails with
// FilenameTooLong or FileNotFound; never falls back to the current folder.
int ResolveGame(const std::string& typed, std::string& full);
// The words after the quoted GAME in the error of a failed ResolveGame.
const char* UnresolvedGameText(int code);
// What an open dialog would have answered for the resolved GAME, so that the
// command line and the window reach the same game folder.
std::string GameExecutablePath(const std::string& resolvedGame);
// Paths joined as they stand: nothing is normalised.
std::string CarFolder(const std::string& gameFolder);
std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName);
std::string BackupFileName(const std::string& carFileName);
// Empty for a name that does not end in ".OLD" (any letter case).
std::string CarFileNameOfBackup(const std::string& backupName);
std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName);

bool FileExists(const std::string& path);

// Letter case does not count in either.
bool IsCarFileName(const std::string& name);
bool IsBackupFileName(const std::string& name);
