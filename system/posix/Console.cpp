/*
 * Fills SystemTexts with this system's wording and command examples for the shared console
 * messages; the UTF-8 console has nothing to set up or restore.
 */
#include "Console.h"

const SystemTexts ThisSystem = {
    "the Wine prefixes: %s;",
    " and ",
    73,
    "  there also in every other folder of drive_c but windows, or one below it.\n",
    "  quendrix-cli list \"$(quendrix-cli games | head -1)\"\n\n",
    "the Wine prefixes",
    "  quendrix-cli list \"$HOME/.wine/drive_c/GOG Games/Porsche\"\n",
};

// A terminal takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
