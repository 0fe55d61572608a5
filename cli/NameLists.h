#pragma once
// Lists of names as quendrix-cli's texts say them.

#include <string>
#include <vector>

#include "Commands.h"

std::string Joined(const std::vector<std::string>& names, const char* between);
// "a, b or c", with last between the last two.
std::string Listed(const std::vector<std::string>& names, const char* last = " or ");
std::vector<std::string> ModeNames();

// The names of the commands whose record passes the test, in the records' order.
template <class Test> std::vector<std::string> CommandNames(Test test)
{
    std::vector<std::string> names;
    for (const CommandRecord& record : CommandRecords())
        if (test(record)) names.push_back(record.name);
    return names;
}
