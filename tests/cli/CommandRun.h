#pragma once
// The commands of quendrix-cli called in the test's own process, as main
// calls them, with standard output and standard error as two strings; and
// what the command tests and the runs of the built program share.

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "Commands.h"

namespace clirun {

using namespace testsupport;

struct Result {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// The call as typed, in folder cwd where given (as a user who typed it there).
inline Result RunCommand(const std::vector<std::string>& arguments, const fs::path& cwd = {})
{
    std::string before;
    if (!cwd.empty()) {
        before = fs::current_path().string();
        fs::current_path(cwd);
    }
    std::ostringstream out, err;
    Result result;
    result.status = RunCommandLine(arguments, out, err);
    if (!cwd.empty()) fs::current_path(before);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The bytes a mode ("low", "medium", "sabotage") writes, written down here
// apart from the program.
inline Bytes Patched(Bytes bytes, const std::string& mode)
{
    std::vector<std::size_t> positions;
    unsigned char value = 0;
    if (mode == "low") {
        value = 16;
        for (std::size_t p = 34; p <= 282; p += 4) positions.push_back(p);
    } else if (mode == "medium") {
        value = 1;
        positions = {32, 33, 34, 36, 37, 38, 40, 41, 44, 45};
    } else if (mode == "sabotage") {
        value = 122;
        for (std::size_t p = 35; p <= 283; p += 4) positions.push_back(p);
    }
    for (std::size_t p : positions) {
        if (p >= bytes.size()) bytes.resize(p + 1, 0);
        bytes[p] = value;
    }
    return bytes;
}

// A real game folder for the safety cases: one car and what the test adds.
struct OneCar : GameFolderFixture {
    OneCar() { AddCar("car1.ais", original); }
    std::string Folder() const { return root.Path().string(); }
    const Bytes original = CarBytes("Car one", 300, 9);
    // Nothing in the car folder but these names.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(CarFolder())) names.insert(entry.path().filename().string());
        return names;
    }
};


}  // namespace clirun
