#include "VirtualStore.h"

#include "ProtectedFolders.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string VirtualStoreFolder(const std::string& localAppData, const std::string& fullPath)
{
    const std::string path = WithoutLongPrefix(fullPath);
    // Only a local drive's folder is redirected: "X:" and a separator.
    if (path.size() < 3 || !IsLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2])) return {};
    std::string store = localAppData;
    while (!store.empty() && IsSeparator(store.back())) store.pop_back();
    if (store.empty()) return {};
    return store + "\\VirtualStore" + path.substr(2);
}

Placing PlacingOf(bool realFile, bool perUserCopy)
{
    if (perUserCopy) return Placing::PerUser;
    return realFile ? Placing::Real : Placing::None;
}

std::string PerUserNote(Placing car, Placing backup, bool otherBackup)
{
    std::string note;
    if (car == Placing::PerUser) note = "per-user copy";
    else if (backup == Placing::PerUser) note = "per-user copy of the backup";
    if (otherBackup) {
        if (!note.empty()) note += "; ";
        note += note.empty() ? "a per-user copy of a backup is there too" : "the real file has a backup too";
    }
    return note.empty() ? note : " (" + note + ")";
}
