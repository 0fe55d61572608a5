/*
 * Decides which file the game reads for a car and its backup, and builds the note saying so.
 */
#include "VirtualStore.h"

Placing PlacingOf(bool realFile, bool perUserCopy)
{
    if (perUserCopy) return Placing::PerUser;
    return realFile ? Placing::Real : Placing::None;
}

std::string PerUserNote(Placing car, Placing backup, bool otherBackup)
{
    std::string note;
    if (car == Placing::PerUser) note = "per-user copy";
    else if (backup == Placing::PerUser) note = "per-user copy of the backup";
    // With no earlier note the clause stands alone; otherwise it follows "; ".
    if (otherBackup) {
        if (!note.empty()) note += "; ";
        note += note.empty() ? "a per-user copy of a backup is there too" : "the real file has a backup too";
    }
    return note.empty() ? note : " (" + note + ")";
}
