#pragma once
// Several cars' copies synced once for all before any is renamed.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "CarFailure.h"
#include "SafeCopy.h"

// No copy is renamed before the data of all of them is on disk, so that no
// name ever leads to bytes the disk may not hold.
class CopyBatch {
public:
    // The car the copies deferred next belong to.
    void ForCar(std::size_t car) noexcept { car_ = car; }
    void Defer(CarFolderSession& folder, std::string temporary, std::string destination, bool replace);

private:
    friend std::vector<CarFailure> CopyAllThenFinishEach(
        std::size_t, const std::function<void(std::size_t, CopyBatch*)>&, const std::function<void(std::size_t)>&,
        const std::function<std::string(std::size_t, const CopyOutcome&)>&, const std::string&, const std::string&);
    struct Pending {
        CarFolderSession* folder;
        std::string temporary;
        std::string destination;
        bool replace;
        std::size_t car;
    };
    std::vector<Pending> pending_;
    std::size_t car_ = 0;
};

// first(i, batch) runs for every car; then all data is synced, the copies
// are renamed, the folder is synced, and only then second(i) runs for each
// car whose first step went well, so that a run cut short loses no car. One
// car alone goes without a batch (null).
// A failed sync fails every car still standing with notOnDisk, the system's
// text in brackets, then tail.
std::vector<CarFailure> CopyAllThenFinishEach(
    std::size_t count, const std::function<void(std::size_t, CopyBatch*)>& first,
    const std::function<void(std::size_t)>& second,
    const std::function<std::string(std::size_t, const CopyOutcome&)>& notPlaced, const std::string& notOnDisk,
    const std::string& tail);
