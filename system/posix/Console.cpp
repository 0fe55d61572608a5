#include "Console.h"

const SystemTexts ThisSystem = {
    "  the Wine prefixes: $WINEPREFIX, ~/.wine, ~/.local/share/wineprefixes/*,\n"
    "  ~/Games/* (Lutris), Heroic's (~/Games/Heroic/Prefixes/default/* and\n"
    "  those its settings name), ~/.var/app/*/data/wineprefixes/*, the bottles\n"
    "  of Bottles and CrossOver, ~/.PlayOnLinux/wineprefix/* and the Proton\n"
    "  prefixes of every Steam library that Steam lists (Flatpak Steam too);\n"
    "  there also in every other folder of drive_c but windows, or one below it.\n",
    "  quendrix-cli list \"$(quendrix-cli games | head -1)\"\n\n",
    "the Wine prefixes",
    "  quendrix-cli list \"$HOME/.wine/drive_c/GOG Games/Porsche\"\n",
};

// A terminal takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;
