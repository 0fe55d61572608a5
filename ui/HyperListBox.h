#pragma once
// THyperListBox: the car list, a list box with the hover colours of
// HoverHighlight.h. It takes one row per car from the car session.

#include <string>

#include "CarSession.h"
#include "Controls.h"
#include "HoverHighlight.h"

class THyperListBox : public THoverHighlight<platform::TListBox>, public ShownRows {
public:
    using THoverHighlight::THoverHighlight;
    void AppendRow(const std::string& utf8Name) override { AddItem(utf8Name); }
};
