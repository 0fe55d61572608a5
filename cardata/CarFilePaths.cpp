/*
 * Builds the game's paths by joining texts as they stand: the game folder from a dialog's answer
 * or a typed path, the car folder beneath it, and the names of car files and backups. It also
 * resolves a command-line GAME into a full path. Only the existence and kind looks that choose
 * between folder and file touch the disk.
 */
#include "CarFilePaths.h"

#include "FileServices.h"
#include "CarFailure.h"
#include "IoError.h"
#include "LetterCase.h"

namespace fsv = FileServices;

namespace {

std::string Sep() { return std::string(1, fsv::Separator); }

std::string CarFolderTail()
{
    std::string tail = Sep();
    // A separator follows each name, so the tail both starts and ends with one; a game folder that
    // already ends in a separator therefore gives a doubled one at the join.
    for (const char* name : CarFolderNames) tail += name + Sep();
    return tail;
}

}  // namespace

std::string GameFolder(const std::string& dialogFileName)
{
    return dialogFileName.substr(0, fsv::FolderPartLength(dialogFileName));
}

std::string GameFolderOfPath(const std::string& gameOrExecutable)
{
    if (fsv::FolderExists(gameOrExecutable)) {
        if (fsv::FolderPartLength(gameOrExecutable) == gameOrExecutable.size()) return gameOrExecutable;
        return gameOrExecutable + Sep();
    }
    std::string folder = GameFolder(gameOrExecutable);
    // An empty cut comes from a bare file name, which means the current folder ("." and a
    // separator) rather than an empty folder that would put the car folder at the root.
    return folder.empty() ? std::string(".") + fsv::Separator : folder;
}

int ResolveGame(const std::string& typed, std::string& full)
{
    int code = fsv::FullPath(typed, full);
    if (code == 0 && (fsv::FolderExists(full) || fsv::FileExists(full))) return 0;
    // The kind's look tells a path too long from one that names nothing.
    fsv::EntryKind kind;
    if (code == 0) code = fsv::KindOf(full, kind);
    // Every code but FilenameTooLong becomes FileNotFound, including a failure of FullPath itself
    // or a full path that names neither folder nor file.
    return code == IoCode::FilenameTooLong ? code : IoCode::FileNotFound;
}

const char* UnresolvedGameText(int code)
{
    return code == IoCode::FilenameTooLong ? "is a path too long for this system" : "does not exist";
}

std::string GameExecutablePath(const std::string& resolvedGame)
{
    const std::string folder = GameFolderOfPath(resolvedGame);
    if (fsv::FolderExists(resolvedGame)) return folder + "Porsche.exe";
    // A file keeps its own name after the folder GameFolderOfPath cut, so GameFolder of the answer
    // gives that same folder.
    return folder + resolvedGame.substr(fsv::FolderPartLength(resolvedGame));
}

std::string CarFolder(const std::string& gameFolder) { return gameFolder + CarFolderTail(); }

std::string CarFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + carFileName;
}

std::string BackupFileName(const std::string& carFileName)
{
    // The last three characters give way to "OLD", so "X.ais" becomes "X.OLD"; a name of three
    // characters or fewer becomes "OLD" alone.
    std::size_t keep = carFileName.size() > 3 ? carFileName.size() - 3 : 0;
    return carFileName.substr(0, keep) + "OLD";
}

std::string CarFileNameOfBackup(const std::string& backupName)
{
    if (!IsBackupFileName(backupName)) return {};
    // IsBackupFileName guarantees at least four characters, so cutting three keeps the dot:
    // "X.old" gives "X.ais", and the car name's own case of the extension is not restored.
    return backupName.substr(0, backupName.size() - 3) + "ais";
}

std::string BackupFilePath(const std::string& gameFolder, const std::string& carFileName)
{
    return CarFolder(gameFolder) + BackupFileName(carFileName);
}

bool FileExists(const std::string& path) { return fsv::FileExists(path); }

bool IsCarFileName(const std::string& name) { return EndsIgnoringCase(name, ".ais"); }

bool IsBackupFileName(const std::string& name) { return EndsIgnoringCase(name, ".OLD"); }
