#include "Console.h"

const SystemTexts ThisSystem = {
    false,
    "  the Wine prefixes: $WINEPREFIX, ~/.wine, ~/.local/share/wineprefixes/*,\n"
    "  ~/Games/* (Lutris), ~/.var/app/*/data/wineprefixes/*, the bottles of\n"
    "  Bottles and CrossOver, ~/.PlayOnLinux/wineprefix/* and Steam's Proton\n"
    "  prefixes.\n",
    "  quendrix-cli list \"$(quendrix-cli games | head -1)\"\n\n",
    "the Wine prefixes",
};

// A terminal takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
