/*
 * Holds one process-wide tap in a function-local static; Tapped asks it when one is set and
 * answers 0 otherwise.
 */
#include "FileServices.h"

namespace FileServices {

namespace {

Tap& CurrentTap()
{
    static Tap tap;
    return tap;
}

}  // namespace

void SetTap(Tap tap) { CurrentTap() = std::move(tap); }

int Tapped(Step step, const std::string& path, Handle handle)
{
    const Tap& tap = CurrentTap();
    return tap ? tap(step, path, handle) : 0;
}

}  // namespace FileServices
