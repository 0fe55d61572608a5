#pragma once
// THyperCheckBox: a mode check box with the hover colours of HoverHighlight.h.

#include "Controls.h"
#include "HoverHighlight.h"

class THyperCheckBox : public THoverHighlight<platform::TCheckBox> {
public:
    using THoverHighlight::THoverHighlight;
};
