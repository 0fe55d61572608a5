#pragma once
// Copies a car file so that the copy is either complete or absent: it is
// written under a temporary name and renamed only once it is on disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "FileServices.h"

class CarFolderSession;
class CopyBatch;

constexpr std::size_t CopyBlockSize = 16384;

// Which step stopped a copy, with the system's code.
struct CopyOutcome {
    enum class Stage { Done, OpenSource, CreateDestination, ReadSource, WriteDestination, PlaceDestination };
    Stage stage = Stage::Done;
    int code = 0;
    bool Succeeded() const noexcept { return stage == Stage::Done; }
};

// InBatch: the caller syncs the whole batch (FileServices::SyncBatch) before
// any copy is renamed, so that no name leads to data not yet on disk.
enum class Durability { Now, InBatch };

// Copies from its start into to at its position, copies the source's date
// and closes both. to is invalid where its creation failed with createCode.
// Raises no I/O error; if the buffer cannot be had, both are closed and
// dropped removes what was made. facts, taken at from's open, spares a seek
// and a date query.
CopyOutcome CopyBetween(FileServices::Handle from, FileServices::Handle to, int createCode, bool cutAtEnd,
                        const std::function<void()>& dropped = {}, const Durability* durability = nullptr,
                        const FileServices::Facts* facts = nullptr);

// What the car's look already told of both names, so that the copy does not
// ask the folder again.
struct CopyEnds {
    FileServices::EntryKind source = FileServices::EntryKind::Unknown;
    bool destination = false;
    FileServices::EntryKind destinationKind = FileServices::EntryKind::Unknown;
};

// A new copy is as private as its source, so a private car gets a private
// backup; with replace it takes over the replaced file's rights (a read-only
// one is refused). Without replace the rename fails if the name has appeared
// meanwhile. A failed copy leaves no temporary file. A source shorter than
// minimumSize fails with IoCode::ReadBeyondEnd. With a batch the rename waits
// in it (CopyBatch).
CopyOutcome CopyFileIntoPlace(CarFolderSession& folder, const std::string& sourceName,
                              const std::string& destinationName, bool replace, std::uint64_t minimumSize,
                              const CopyEnds& ends, CopyBatch* batch = nullptr);

// A destination that is a link or has hard links keeps them: the bytes are
// written into the file itself, and synced at once, batch or not, as that
// file may lie on another file system.
CopyOutcome CopyFileOver(CarFolderSession& folder, const std::string& sourceName,
                         const std::string& destinationName, const CopyEnds& ends, CopyBatch* batch = nullptr);

// The temporary file stays where the rename fails.
CopyOutcome PlaceCopy(CarFolderSession& folder, const std::string& temporary, const std::string& destination,
                      bool replace);
