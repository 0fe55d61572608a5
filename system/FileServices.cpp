/*
 * Builds LookAtReplaced's answer from separate looks: the kind with links not followed, then a
 * regular file's name count.
 */
#include "FileServices.h"

// What both systems ask alike.

namespace FileServices {

int LookAtReplacedInParts(const std::string& path, Replaced& replaced)
{
    const int code = KindOf(path, replaced.kind, false);
    if (replaced.kind == EntryKind::Link) return code;
    const int namesCode = replaced.kind == EntryKind::Regular ? NameCount(path, replaced.names) : 0;
    // A non-regular entry leaves names at its start value, 1 by default, so its kept facts are
    // read too.
    if (replaced.names <= 1) replaced.keptCode = ReadKept(path, replaced.kept);
    // KindOf's failure wins over NameCount's; ReadKept's answer goes only to keptCode.
    return code != 0 ? code : namesCode;
}

}  // namespace FileServices
