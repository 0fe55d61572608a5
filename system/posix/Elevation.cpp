#include "ElevationSteps.h"

// No system of ours elevates a running user's program: root is another user,
// and the command line names the folder and what to do.
namespace Elevation {

bool SystemElevates() { return false; }

bool IsElevated() { return false; }

Result Elevate(const std::string&, const std::string&)
{
    return {Outcome::Failed, FailureText(0, "this system starts no program as administrator")};
}

std::string ThisProgram() { return {}; }

std::string Remedy(Bar bar, Reader reader)
{
    if (bar == Bar::ReadOnlyVolume)
        return "it lies on a read-only file system; mount that file system for writing, or copy the game to a "
               "folder this user may change";
    return std::string(reader == Reader::Window ? "run Quendrix" : "run it") +
           " as a user who may, or give this user the right to write the folder";
}

}  // namespace Elevation
