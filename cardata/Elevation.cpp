#include "Elevation.h"

#include <utility>

#include "CarDataFiles.h"
#include "FileServices.h"
#include "IoError.h"
#include "ProtectedFolders.h"

namespace Elevation {

namespace {

ElevatedCheck& CheckInPlace()
{
    static ElevatedCheck check;
    return check;
}

FolderRule& RuleInPlace()
{
    static FolderRule rule;
    return rule;
}

Elevator& ElevatorInPlace()
{
    static Elevator elevator;
    return elevator;
}

}  // namespace

bool Offers(const Facts& facts)
{
    if (!facts.accessDenied || facts.readOnlyVolume) return false;
    if (!facts.systemElevates || facts.elevated) return false;
    return facts.belowProtectedRoot || facts.rightsDenyWriting;
}

bool OffersFor(const std::string& failure, const std::string& carFolder)
{
    Facts facts;
    facts.accessDenied = IsAccessDenied(failure);
    // The other facts cost a look at the token and a trial file in the
    // folder: only a denied access needs them.
    if (facts.accessDenied) {
        facts.systemElevates = SystemElevates();
        facts.elevated = CheckInPlace() ? CheckInPlace()() : IsElevated();
        const FolderFacts folder = RuleInPlace() ? RuleInPlace()(carFolder) : FolderFactsOf(carFolder);
        facts.belowProtectedRoot = folder.belowProtectedRoot;
        facts.rightsDenyWriting = folder.rightsDenyWriting;
        facts.readOnlyVolume = folder.readOnlyVolume;
    }
    return Offers(facts);
}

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

std::string AdviceFor(const std::string& failure, const std::string& carFolder, const std::string& shownFolder,
                      Reader reader)
{
    // Only a refused change costs the looks at the folder.
    if (!IsRefusedChange(failure)) return {};
    const FolderFacts folder = RuleInPlace() ? RuleInPlace()(carFolder) : FolderFactsOf(carFolder);
    return BarText(BarOf(folder), shownFolder, reader);
}

std::string Question(const std::string& folder)
{
    return "Quendrix may not change the cars in \"" + folder +
           "\": this user has no right to change that folder. Start Quendrix again as administrator?";
}

std::string QuotedArgument(const std::string& argument)
{
    // Backslashes are plain unless they come before a quote: there each one
    // is doubled and the quote escaped; the closing quote counts as one too.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

FolderFacts FolderFactsOf(const std::string& carFolder)
{
    FolderFacts facts = WritingFactsOf(carFolder);
    std::string full;
    if (FileServices::FullPath(carFolder, full) != 0) full = carFolder;
    facts.belowProtectedRoot = IsBelowProtectedRoot(WithoutLongPrefix(full), ProtectedRoots());
    return facts;
}

Result StartAgainAsAdministrator(const std::string& game)
{
    const std::string program = ThisProgram();
    const std::string parameters = QuotedArgument(game);
    return ElevatorInPlace() ? ElevatorInPlace()(program, parameters) : Elevate(program, parameters);
}

ElevatedCheck SetElevatedCheck(ElevatedCheck check)
{
    return std::exchange(CheckInPlace(), std::move(check));
}

FolderRule SetFolderRule(FolderRule rule)
{
    return std::exchange(RuleInPlace(), std::move(rule));
}

Elevator SetElevator(Elevator elevator)
{
    return std::exchange(ElevatorInPlace(), std::move(elevator));
}

}  // namespace Elevation
