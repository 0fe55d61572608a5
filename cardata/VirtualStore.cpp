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

RestorePlan PlanRestore(Placing car, Placing backup)
{
    RestorePlan plan;
    plan.intoPerUser = backup == Placing::PerUser;
    plan.erasePerUserCar = backup == Placing::Real && car == Placing::PerUser;
    return plan;
}

std::string PerUserNote(Placing car, Placing backup)
{
    if (car == Placing::PerUser) return backup == Placing::Real ? " (per-user copy of the car)" : " (per-user copy)";
    if (backup == Placing::PerUser) return " (per-user copy of the backup)";
    return {};
}
