/*
 * Supplies this system's texts for the help and failure lines, and a console guard that changes
 * nothing, since a terminal here takes UTF-8 bytes unchanged.
 */
#include "Console.h"

const SystemTexts ThisSystem = {
    "  the Wine prefixes: $WINEPREFIX, ~/.wine, ~/.local/share/wineprefixes/*,\n"
    "  ~/Games/* (Lutris), ~/.var/app/*/data/wineprefixes/*, the bottles of\n"
    "  Bottles and CrossOver, ~/.PlayOnLinux/wineprefix/* and Steam's Proton\n"
    "  prefixes.\n",
    "  quendrix-cli list \"$(quendrix-cli games | head -1)\"\n\n",
    "the Wine prefixes",
    "run it as a user who may, or give this user the right to write the folder",
};

// A terminal takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
