/*
 * Joins name lists into the words quendrix-cli's texts use, and gives the mode names in the mode
 * table's order.
 */
#include "NameLists.h"

#include <cstddef>

#include "CarModes.h"

std::string Joined(const std::vector<std::string>& names, const char* between)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : between) + name;
    return text;
}

std::string Listed(const std::vector<std::string>& names, const char* last)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return text;
}

std::vector<std::string> ModeNames()
{
    std::vector<std::string> names;
    for (const CarMode& mode : CarModes) names.push_back(mode.name);
    return names;
}
