#pragma once
// The copy of a car file that is complete or absent: block by block between
// two open files, then under a temporary name that takes its own only once
// the copy is whole and on disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "FileServices.h"

class CarFolderSession;
class CopyBatch;

// Size of the one block buffer a copy takes.
constexpr std::size_t CopyBlockSize = 16384;

// How a copy ended: which step stopped it, with the system's code.
struct CopyOutcome {
    enum class Stage { Done, OpenSource, CreateDestination, ReadSource, WriteDestination, PlaceDestination };
    Stage stage = Stage::Done;
    int code = 0;
    bool Succeeded() const noexcept { return stage == Stage::Done; }
};

// When the data of a copy that a later step depends on reaches the disk:
// before the copy answers, or with the batch it joins, which the caller ends
// with FileServices::SyncBatch before the copy takes its name.
enum class Durability { Now, InBatch };

// The copy between two open files, block by block from the start of from
// into to at its position (to invalid where its creation failed with
// createCode): the end cut where asked, the source's last-write time (even
// seconds), the data settled where durability is given, then to's close and
// from's. Raises no I/O error; an out-of-memory failure for the buffer
// passes on with both closed, after dropped, where given, has removed what
// the copy had made. facts: the look at from taken at its open, which also
// tells that it is at its start.
CopyOutcome CopyBetween(FileServices::Handle from, FileServices::Handle to, int createCode, bool cutAtEnd,
                        const std::function<void()>& dropped = {}, const Durability* durability = nullptr,
                        const FileServices::Facts* facts = nullptr);

// What the look at a car told of a copy's two entries, so that the copy asks
// the folder's index nothing again: the kind the listing gave the source
// (Unknown where it gave none), and whether an entry of exactly the
// destination's name is there, of which kind.
struct CopyEnds {
    FileServices::EntryKind source = FileServices::EntryKind::Unknown;
    bool destination = false;
    FileServices::EntryKind destinationKind = FileServices::EntryKind::Unknown;
};

// A copy that is complete or absent: written under a temporary file of the
// run's own beside the destination, which it takes only once it is whole and
// on disk; without replace only when no entry of that name has appeared, and
// as private as its source (its permissions, owner and attributes); with
// replace taking over the replaced file's (a read-only one is refused). A
// failed copy leaves no temporary file. A source shorter than minimumSize
// fails at its open with IoCode::ReadBeyondEnd. Both names are entries of
// the session's car folder. With a batch, the whole copy waits in it for its
// name (CopyBatch). ends: what the caller's look told of the two entries.
CopyOutcome CopyFileIntoPlace(CarFolderSession& folder, const std::string& sourceName,
                              const std::string& destinationName, bool replace, std::uint64_t minimumSize,
                              const CopyEnds& ends, CopyBatch* batch = nullptr);

// Copies source over destination as a whole new file (CopyFileIntoPlace with
// replace). A destination that is a link keeps its link, and one with other
// names (hard links) keeps them: the bytes go into the file they lead to,
// cut to the source's length, so every name of it gets them, and synced at
// once, batch or not, as that file may lie on another file system.
CopyOutcome CopyFileOver(CarFolderSession& folder, const std::string& sourceName,
                         const std::string& destinationName, const CopyEnds& ends, CopyBatch* batch = nullptr);

// A whole copy moved from its temporary name to its own; the temporary file
// stays where the move fails.
CopyOutcome PlaceCopy(CarFolderSession& folder, const std::string& temporary, const std::string& destination,
                      bool replace);
