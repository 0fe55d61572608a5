/*
 * A check box with the shared hover colours and hand cursor.
 */
#pragma once

#include "Controls.h"
#include "HoverHighlight.h"

class THyperCheckBox : public THoverHighlight<platform::TCheckBox> {
public:
    using THoverHighlight::THoverHighlight;
};
