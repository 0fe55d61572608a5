#include "AdministratorOffer.h"

#include <utility>

#include "CarFailure.h"
#include "FolderBar.h"

namespace Elevation {

namespace {

ElevatedCheck& CheckInPlace()
{
    static ElevatedCheck check;
    return check;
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

bool OffersFor(int failureCode, const std::string& carFolder)
{
    Facts facts;
    facts.accessDenied = IsAccessDenied(failureCode);
    // The other facts cost a look at the token and a trial file in the
    // folder: only a denied access needs them.
    if (facts.accessDenied) {
        facts.systemElevates = SystemElevates();
        facts.elevated = CheckInPlace() ? CheckInPlace()() : IsElevated();
        const FolderFacts folder = FolderFactsAsSet(carFolder);
        facts.belowProtectedRoot = folder.belowProtectedRoot;
        facts.rightsDenyWriting = folder.rightsDenyWriting;
        facts.readOnlyVolume = folder.readOnlyVolume;
    }
    return Offers(facts);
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

Elevator SetElevator(Elevator elevator)
{
    return std::exchange(ElevatorInPlace(), std::move(elevator));
}

}  // namespace Elevation
