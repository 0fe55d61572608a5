#include "FolderBar.h"

#include <utility>

#include "CarFailure.h"
#include "FileServices.h"
#include "ProtectedFolders.h"

namespace Elevation {

namespace {

FolderRule& RuleInPlace()
{
    static FolderRule rule;
    return rule;
}

}  // namespace

Bar BarOf(const FolderFacts& folder)
{
    if (folder.readOnlyVolume) return Bar::ReadOnlyVolume;
    return folder.rightsDenyWriting ? Bar::Rights : Bar::None;
}

namespace {

// The facts that tell whether this user may write a folder at all.
FolderFacts WritingFactsOf(const std::string& folder)
{
    FolderFacts facts;
    // The volume first: on Windows the rights take a trial file, which a
    // read-only volume refuses as well.
    facts.readOnlyVolume = FileServices::OnReadOnlyVolume(folder);
    facts.rightsDenyWriting = !facts.readOnlyVolume && FileServices::DeniesWriting(folder);
    return facts;
}

}  // namespace

Bar BarOfFolder(const std::string& folder) { return BarOf(WritingFactsOf(folder)); }

std::string BarText(Bar bar, const std::string& folder, Reader reader)
{
    if (bar == Bar::None) return {};
    const char* who = reader == Reader::Window ? "This user" : "this user";
    return std::string(who) + " may not change the car folder \"" + folder + "\": " + Remedy(bar, reader);
}

std::string AdviceFor(int failureCode, const std::string& carFolder, const std::string& shownFolder, Reader reader)
{
    // Examining the folder costs system calls: only a refused change needs it.
    if (!IsRefusedChange(failureCode)) return {};
    return BarText(BarOf(FolderFactsAsSet(carFolder)), shownFolder, reader);
}

FolderFacts FolderFactsOf(const std::string& carFolder)
{
    FolderFacts facts = WritingFactsOf(carFolder);
    std::string full;
    if (FileServices::FullPath(carFolder, full) != 0) full = carFolder;
    facts.belowProtectedRoot = IsBelowProtectedRoot(WithoutLongPrefix(full), ProtectedRoots());
    return facts;
}

FolderFacts FolderFactsAsSet(const std::string& carFolder)
{
    return RuleInPlace() ? RuleInPlace()(carFolder) : FolderFactsOf(carFolder);
}

FolderRule SetFolderRule(FolderRule rule)
{
    return std::exchange(RuleInPlace(), std::move(rule));
}

}  // namespace Elevation
