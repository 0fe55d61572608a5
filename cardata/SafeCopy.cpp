/*
 * Copies a file's bytes between two handles, and offers two ways of replacing a car file on top of
 * that. CopyBlocks moves the data, and CopyBetween adds truncation, the date, syncing and closing,
 * so the first failing step decides the CopyOutcome. CopyIntoPlace writes into a temporary file
 * made by the CarFolderSession, then renames it at once or leaves the rename to a CopyBatch, and
 * erases the temporary on failure. CopyFileOver takes that path too, unless the destination is a
 * link or has several names; then it writes into the existing file.
 */
#include "SafeCopy.h"

#include <memory>

#include "CarFolder.h"
#include "CopyBatch.h"
#include "CarFailure.h"
#include "IoError.h"

namespace fsv = FileServices;

namespace {

// Neither file is closed. A failed creation shows as the first write's
// failure. fresh: from was just opened, so no seek is needed.
CopyOutcome CopyBlocks(fsv::Handle from, fsv::Handle to, int createCode, bool fresh)
{
    using Stage = CopyOutcome::Stage;
    CopyOutcome outcome;
    std::unique_ptr<char[]> buffer(new char[CopyBlockSize]);

    // Without fresh the handle may stand anywhere, so it is rewound; a failed seek counts as a
    // read failure.
    if (int code = fresh ? 0 : fsv::Seek(from, 0)) {
        outcome = {Stage::ReadSource, code};
    } else {
        // Example: a 40000-byte source takes reads of 16384, 16384 and 7232 bytes; a 32768-byte
        // one ends with a read of 0, which writes nothing and stops the loop.
        for (;;) {
            std::size_t got = 0;
            // The source is read before to is checked, so an unreadable source is reported as
            // ReadSource even when the destination could not be created.
            if (int code = fsv::Read(from, buffer.get(), CopyBlockSize, got)) {
                // Nothing more is written than the reads gave.
                outcome = {Stage::ReadSource, code};
                break;
            }
            std::size_t written = 0;
            if (to == fsv::InvalidHandle) {
                outcome = {Stage::CreateDestination, createCode};
                break;
            }
            if (int code = fsv::Write(to, buffer.get(), got, written)) {
                outcome = {Stage::WriteDestination, code};
                break;
            }
            // A write that reports success but takes fewer bytes counts as a full disk.
            if (written != got) {
                outcome = {Stage::WriteDestination, IoCode::DiskFull};
                break;
            }
            // A read stops short of its block only at the end of the file.
            if (got < CopyBlockSize) break;
        }
    }
    buffer.reset();
    return outcome;
}

// With facts, the date known at open is used, and none is set where the source had none; without
// facts it is asked of from, and a failed query leaves to's date alone. The result of setting it
// is not looked at.
void CopyDate(fsv::Handle from, fsv::Handle to, const fsv::Facts* facts)
{
    std::uint32_t stamp;
    if (facts) {
        if (facts->dated) fsv::SetDosDateTime(to, facts->dosDateTime);
    } else if (fsv::GetDosDateTime(from, stamp) == 0) {
        fsv::SetDosDateTime(to, stamp);
    }
}

// A failed close fails a copy that had gone well: the data may not be written.
void CloseDestination(fsv::Handle to, CopyOutcome& outcome)
{
    // to is closed whatever happened; only a copy that had succeeded takes the close's code, so an
    // earlier failure keeps its stage.
    if (int code = fsv::Close(to); code != 0 && outcome.Succeeded())
        outcome = {CopyOutcome::Stage::WriteDestination, code};
}

int Settle(fsv::Handle to, Durability durability)
{
    // Now syncs this file alone; InBatch hands it to FileServices::JoinBatch and leaves the sync
    // to the batch's caller.
    return durability == Durability::Now ? fsv::Sync(to) : fsv::JoinBatch(to);
}

}  // namespace

CopyOutcome CopyBetween(fsv::Handle from, fsv::Handle to, int createCode, bool cutAtEnd,
                        const std::function<void()>& dropped, const Durability* durability, const fsv::Facts* facts)
{
    CopyOutcome outcome;
    try {
        // The presence of facts is taken as the sign that from was just opened and stands at its
        // start.
        outcome = CopyBlocks(from, to, createCode, facts != nullptr);
    } catch (...) {
        if (to != fsv::InvalidHandle) {
            fsv::Close(to);
            if (dropped) dropped();
        }
        fsv::Close(from);
        throw;
    }
    if (to != fsv::InvalidHandle) {
        // cutAtEnd cuts off whatever an older, longer file had beyond the copied bytes, and only
        // after a full copy.
        if (cutAtEnd && outcome.Succeeded()) {
            if (int code = fsv::SetEnd(to)) outcome = {CopyOutcome::Stage::WriteDestination, code};
        }
        // The date is copied even after a failed copy, before the destination closes.
        CopyDate(from, to, facts);
        // Each later step replaces only a succeeded outcome, so the first failure is the one
        // returned.
        if (durability && outcome.Succeeded()) {
            if (int code = Settle(to, *durability)) outcome = {CopyOutcome::Stage::WriteDestination, code};
        }
        CloseDestination(to, outcome);
    }
    fsv::Close(from);
    return outcome;
}

CopyOutcome PlaceCopy(CarFolderSession& folder, const std::string& temporary, const std::string& destination,
                      bool replace)
{
    // replace chooses a move that may overwrite; otherwise the move fails where the destination
    // exists. A success is recorded in the session as a regular file.
    const std::string from = folder.PathOf(temporary);
    const std::string to = folder.PathOf(destination);
    if (int code = replace ? fsv::MoveOver(from, to) : fsv::MoveNew(from, to))
        return {CopyOutcome::Stage::PlaceDestination, code};
    folder.Added(destination, fsv::EntryKind::Regular);
    return {};
}

namespace {

CopyOutcome CopyIntoPlace(CarFolderSession& folder, const std::string& sourceName, const std::string& destinationName,
                          bool replace, std::uint64_t minimumSize, CopyBatch* batch, const CopyEnds& ends,
                          const fsv::Replaced* replaced)
{
    const Durability durability = batch ? Durability::InBatch : Durability::Now;
    using Stage = CopyOutcome::Stage;
    const fsv::EntryKind kind = ends.source;
    // Folders and other non-regular entries are refused before anything is opened.
    if (kind == fsv::EntryKind::Folder || kind == fsv::EntryKind::Other) return {Stage::OpenSource, IoCode::AccessDenied};
    fsv::Handle from;
    fsv::Facts facts;
    if (int code = fsv::OpenRead(folder.PathOf(sourceName), from, kind, &facts)) return {Stage::OpenSource, code};
    // Example: with minimumSize 100, a 60-byte source is closed and refused.
    if (facts.size < minimumSize) {
        fsv::Close(from);
        return {Stage::OpenSource, IoCode::ReadBeyondEnd};
    }

    // kept holds the rights the new file is made with: the source's without replace. With replace
    // it takes those of the file being replaced, from replaced or read from the destination, and
    // stays default where neither is known.
    fsv::Kept kept = replace ? fsv::Kept{} : facts.kept;
    if (replace && (replaced || ends.destination)) {
        if (replaced) kept = replaced->kept;
        // Failing to learn the replaced file's rights stops the copy before any temporary is made.
        if (int code = replaced ? replaced->keptCode : fsv::ReadKept(folder.PathOf(destinationName), kept)) {
            fsv::Close(from);
            return {Stage::CreateDestination, code};
        }
    }

    std::string temporary;
    fsv::Handle to = fsv::InvalidHandle;
    // Only known rights are passed on; a failed creation leaves to invalid, with its code in
    // createCode.
    const int createCode = folder.CreateTemporary(temporary, to, kept.known ? &kept : nullptr);
    CopyOutcome outcome = CopyBetween(
        from, to, createCode, false, [&] { fsv::EraseExact(folder.PathOf(temporary)); }, &durability, &facts);
    // With no temporary there is nothing to erase; CopyBetween has already closed the source.
    if (to == fsv::InvalidHandle) return outcome;

    // In a batch the rename waits for the batch, so the temporary stays.
    if (outcome.Succeeded() && batch) {
        batch->Defer(folder, temporary, destinationName, replace);
        return outcome;
    }
    if (outcome.Succeeded()) {
        outcome = PlaceCopy(folder, temporary, destinationName, replace);
        if (outcome.Succeeded()) {
            // The folder is synced so that the rename itself reaches the disk; if that fails, the
            // copy is already in place, yet PlaceDestination is reported.
            if (int code = fsv::SyncFolder(folder.Folder())) outcome = {Stage::PlaceDestination, code};
            return outcome;
        }
    }
    // Reached after a failed copy or a failed PlaceCopy, whose temporary would otherwise stay.
    fsv::EraseExact(folder.PathOf(temporary));
    return outcome;
}

}  // namespace

CopyOutcome CopyFileIntoPlace(CarFolderSession& folder, const std::string& sourceName,
                              const std::string& destinationName, bool replace, std::uint64_t minimumSize,
                              const CopyEnds& ends, CopyBatch* batch)
{
    return CopyIntoPlace(folder, sourceName, destinationName, replace, minimumSize, batch, ends, nullptr);
}

CopyOutcome CopyFileOver(CarFolderSession& folder, const std::string& sourceName,
                         const std::string& destinationName, const CopyEnds& ends, CopyBatch* batch)
{
    using Stage = CopyOutcome::Stage;
    fsv::Replaced replaced;
    replaced.kind = ends.destinationKind;
    const bool exists = ends.destination;
    // The listing may not tell a link (Windows does not always mark one).
    const bool looked = exists && replaced.kind != fsv::EntryKind::Folder && replaced.kind != fsv::EntryKind::Other;
    // Only a looked-at replaced is passed on; otherwise CopyIntoPlace reads the destination's
    // rights itself.
    if (looked) fsv::LookAtReplaced(folder.PathOf(destinationName), replaced);
    // A plain file with at most one name is replaced by a temporary and a rename, with no minimum
    // size.
    if (replaced.kind != fsv::EntryKind::Link && replaced.names <= 1)
        return CopyIntoPlace(folder, sourceName, destinationName, true, 0, batch, ends, looked ? &replaced : nullptr);

    // Written in place, so nothing waits for a rename; the target may lie
    // beyond the batch's file system, so it is synced here.
    const Durability durability = Durability::Now;
    fsv::Handle from;
    // Opened without facts, so CopyBetween rewinds the source and asks for its date.
    if (int code = fsv::OpenRead(folder.PathOf(sourceName), from, ends.source)) return {Stage::OpenSource, code};
    fsv::Handle to = fsv::InvalidHandle;
    const int createCode = fsv::OpenExclusive(folder.PathOf(destinationName), to);
    // cutAtEnd drops the old file's tail past the new bytes; no dropped is given, since the
    // destination is the existing file and is not to be erased.
    return CopyBetween(from, to, createCode, true, {}, &durability);
}
