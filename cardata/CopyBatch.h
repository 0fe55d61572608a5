#pragma once
// The copies of several cars put on disk with one sync for all before any
// takes its name.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "CarFailure.h"
#include "SafeCopy.h"

// The copies of a batch of cars: each is written under its temporary name
// and handed to the batch, and none takes its name before the data of all of
// them is on disk, so that no name ever leads to bytes the disk may not hold.
class CopyBatch {
public:
    // The car of the batch that the copies handed on next belong to.
    void ForCar(std::size_t car) noexcept { car_ = car; }
    // A whole copy under its temporary name, to be moved to destination
    // (over it with replace) once the batch's data is on disk.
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

// Work on several cars of one held folder in two steps: first(i, batch) for
// every car, whose copies wait in the batch; then the data of all copies is
// put on disk, each copy takes its name, the names are put on disk, and only
// then second(i) runs for each car whose first step went well. One car alone
// goes without a batch (batch null), each copy synced as it is made.
// The answer holds each car's failure, none for a car that came through: a
// copy that could not take its name fails its car with notPlaced's text and
// the copy's code; where the batch cannot be synced, notOnDisk followed by
// the system's text in brackets and then tail, with the system's code, is the
// failure of every car still standing.
std::vector<CarFailure> CopyAllThenFinishEach(
    std::size_t count, const std::function<void(std::size_t, CopyBatch*)>& first,
    const std::function<void(std::size_t)>& second,
    const std::function<std::string(std::size_t, const CopyOutcome&)>& notPlaced, const std::string& notOnDisk,
    const std::string& tail);
