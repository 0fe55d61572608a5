#pragma once
// Kept apart from the car data, so that a list control needs only this.

#include <string>

// A control that cannot take the row throws std::bad_alloc or a CarDataError;
// the scan then ends with "Unable to insert a line".
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual void AppendRow(const std::string& utf8Name) = 0;
};
