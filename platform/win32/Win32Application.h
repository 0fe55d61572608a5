#pragma once
// The Win32 part of TApplication, for the Win32 controls and tests.

#include "Application.h"
#include "Win32.h"

namespace platform {

// Handles the messages waiting, tracking the pointer when the queue has run
// empty; false once the main window has closed, or with no application.
bool ProcessMessages();

// The program's icon: made from the XPM lines given to SetIcon; none before.
HICON ApplicationIcon();
// An icon from XPM lines of one character a pixel; none when they cannot be read.
HICON IconFromXpm(const char* const* xpm);

}  // namespace platform
