#pragma once
// Windows' file virtualization: a program without a manifest that writes
// into a protected folder has its files put in the user's VirtualStore
// instead, and every such program, the game among them, then reads those
// per-user copies in place of the real files. Quendrix has a manifest, so it
// sees the real files and looks for the copies itself. The rules here ask
// nothing of the system; where this user's copies lie is asked of it
// (PerUserCopies.h).

#include <string>

#include "PerUserCopies.h"

// Where the file lies that the game reads for a name: the per-user copy
// wherever there is one, else the real file.
enum class Placing { None, Real, PerUser };
Placing PlacingOf(bool realFile, bool perUserCopy);

// What a state or a backup column adds where per-user copies stand in: "
// (per-user copy)" when the car is one, " (per-user copy of the backup)" for
// a car gone but for a per-user backup; with otherBackup, that the other file
// of the pair has a backup of its own, which is not this one's: "
// (per-user copy; the real file has a backup too)", " (a per-user copy of a
// backup is there too)". Empty when the game reads the real files alone.
std::string PerUserNote(Placing car, Placing backup, bool otherBackup = false);
