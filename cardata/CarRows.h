#pragma once

#include <string>
#include <vector>

#include "ShownRows.h"

// The rows a scan lists, in slot order: row r (from 0) is slot r + 1 of the
// scan's CarFileTable. Each row also goes to control, where there is one, as
// it is read, so that a window fills while the scan runs.
struct CarRows {
    // As the list shows them: up to the name field's first zero byte, in UTF-8.
    std::vector<std::string> names;
    ShownRows* control = nullptr;
};
