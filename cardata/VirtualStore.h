#pragma once
// Windows redirects the writes of a program without a manifest into a
// protected folder to the user's VirtualStore, and such programs, the game
// among them, then read those per-user copies in place of the real files.
// Quendrix has a manifest, so it sees the real files and looks for the copies
// itself (their folder: PerUserCopies.h).

#include <string>

#include "PerUserCopies.h"

// The game reads the per-user copy wherever there is one.
enum class Placing { None, Real, PerUser };
Placing PlacingOf(bool realFile, bool perUserCopy);

// " (per-user copy)", " (per-user copy; the real file has a backup too)",
// ...; empty when the game reads the real files alone.
std::string PerUserNote(Placing car, Placing backup, bool otherBackup = false);
