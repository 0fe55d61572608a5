/*
 * Trims spaces and tabs from both ends of a caption. An empty or all-padding caption gives an
 * empty name.
 */
#include "AccessibleName.h"

namespace platform {

std::string AccessibleNameOfCaption(const std::string& caption)
{
    const char* const padding = " \t";
    const std::size_t first = caption.find_first_not_of(padding);
    if (first == std::string::npos) return {};
    return caption.substr(first, caption.find_last_not_of(padding) - first + 1);
}

}  // namespace platform
