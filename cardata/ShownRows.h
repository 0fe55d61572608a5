#pragma once
// What a car list control offers the scan, apart from the session that scans,
// so that a control needs nothing of the car data but this.

#include <string>

// One more row at the end, its text in UTF-8. A control that cannot take the
// row throws std::bad_alloc or a CarDataError; the scan then ends with
// "Unable to insert a line".
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual void AppendRow(const std::string& utf8Name) = 0;
};
