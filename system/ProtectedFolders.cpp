#include "ProtectedFolders.h"

#include "LetterCase.h"

namespace {

// Full paths on Windows have backslashes only: the system turns slashes.
bool IsSeparator(char c) { return c == '\\'; }

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
    return path;
}

}  // namespace

std::string WithoutLongPrefix(const std::string& path)
{
    // The UNC form is tested first, as its prefix begins with the shorter one: "\\?\UNC\srv\x"
    // gives "\\srv\x".
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + path.substr(8);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

bool IsBelowProtectedRoot(const std::string& fullPath, const std::vector<std::string>& roots)
{
    const std::string path = WithoutTrailingSeparators(fullPath);
    for (const std::string& spelled : roots) {
        const std::string root = WithoutTrailingSeparators(spelled);
        if (root.empty() || !StartsIgnoringCase(path, root)) continue;
        // A root of "\" alone keeps its separator through the trim, so it covers every path
        // starting with it.
        if (path.size() == root.size() || IsSeparator(path[root.size()]) || IsSeparator(root.back())) return true;
    }
    return false;
}
