/*
 * Maps a local drive's path to its per-user copy under localAppData's VirtualStore, keeping
 * everything after the drive's colon.
 */
#include "PerUserCopies.h"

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
