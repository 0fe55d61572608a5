#include "Elevation.h"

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

}  // namespace Elevation
