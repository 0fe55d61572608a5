#pragma once
// THyperListBox: the car list, a list box with the hover colours of
// HoverHighlight.h. It takes one row per car from the scan.

#include <string>

#include "Controls.h"
#include "HoverHighlight.h"
#include "ShownRows.h"

class THyperListBox : public THoverHighlight<platform::TListBox>, public ShownRows {
public:
    using THoverHighlight::THoverHighlight;
    void AppendRow(const std::string& utf8Name) override { AddItem(utf8Name); }
};
