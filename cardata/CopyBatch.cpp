#include "CopyBatch.h"

#include <algorithm>

#include "CarFolder.h"
#include "CarFailure.h"
#include "IoError.h"

namespace fsv = FileServices;

void CopyBatch::Defer(CarFolderSession& folder, std::string temporary, std::string destination, bool replace)
{
    pending_.push_back({&folder, std::move(temporary), std::move(destination), replace, car_});
}

namespace {

// The folders of a batch's copies, each once (the car folder and its
// per-user copies' may lie on different file systems).
std::vector<CarFolderSession*> FoldersOf(const std::vector<CarFolderSession*>& folders)
{
    std::vector<CarFolderSession*> distinct;
    for (CarFolderSession* folder : folders)
        if (std::find(distinct.begin(), distinct.end(), folder) == distinct.end()) distinct.push_back(folder);
    return distinct;
}

}  // namespace

std::vector<CarFailure> CopyAllThenFinishEach(
    std::size_t count, const std::function<void(std::size_t, CopyBatch*)>& first,
    const std::function<void(std::size_t)>& second,
    const std::function<std::string(std::size_t, const CopyOutcome&)>& notPlaced, const std::string& notOnDisk,
    const std::string& tail)
{
    std::vector<CarFailure> failures(count);
    CopyBatch batch;
    CopyBatch* const batched = count > 1 ? &batch : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            batch.ForCar(i);
            first(i, batched);
        } catch (const std::exception& error) {
            failures[i] = FailureOf(error);
        }
    }
    std::vector<CopyBatch::Pending>& pending = batch.pending_;
    const auto failStanding = [&](int code, const std::vector<CarFolderSession*>* only) {
        for (const CopyBatch::Pending& copy : pending) {
            if (only && std::find(only->begin(), only->end(), copy.folder) == only->end()) continue;
            if (!failures[copy.car].Failed())
                failures[copy.car] = {code, notOnDisk + " (" + IoErrorText(code) + ")" + tail};
        }
    };
    if (!pending.empty()) {
        std::vector<CarFolderSession*> written;
        for (const CopyBatch::Pending& copy : pending) written.push_back(copy.folder);
        written = FoldersOf(written);
        // The data of every copy first: a name may only lead to bytes on disk.
        for (CarFolderSession* side : written) {
            if (int code = fsv::SyncBatch(side->Folder())) {
                for (const CopyBatch::Pending& copy : pending) fsv::EraseExact(copy.folder->PathOf(copy.temporary));
                failStanding(code, nullptr);
                return failures;
            }
        }
        std::vector<CarFolderSession*> placed;
        for (const CopyBatch::Pending& copy : pending) {
            const CopyOutcome outcome = PlaceCopy(*copy.folder, copy.temporary, copy.destination, copy.replace);
            if (outcome.Succeeded()) {
                placed.push_back(copy.folder);
                continue;
            }
            fsv::EraseExact(copy.folder->PathOf(copy.temporary));
            if (!failures[copy.car].Failed()) failures[copy.car] = {outcome.code, notPlaced(copy.car, outcome)};
        }
        // Then the names, before any step that depends on them.
        for (CarFolderSession* side : FoldersOf(placed)) {
            if (int code = fsv::SyncFolder(side->Folder())) {
                const std::vector<CarFolderSession*> unsynced{side};
                failStanding(code, &unsynced);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (failures[i].Failed()) continue;
        try {
            second(i);
        } catch (const std::exception& error) {
            failures[i] = FailureOf(error);
        }
    }
    return failures;
}
