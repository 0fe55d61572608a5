#pragma once
// Where windows go when they are first shown. The rules are the same on every
// system; only the list of monitors comes from the toolkit.

#include <vector>

namespace platform {

struct TPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TRect&) const = default;
};

// A form at the centre of the desktop, the rectangle spanning every monitor
// with its origin taken as (0, 0): each coordinate is (desktop - window) div 2,
// raised to 0 when negative.
TPoint DesktopCentrePosition(const std::vector<TRect>& monitors, int width, int height);

// A dialog on the first monitor: centred across, one third of the free
// height down.
TPoint DialogPosition(const TRect& firstMonitor, int width, int height);

// The monitors the toolkit knows of, the first one first.
std::vector<TRect> Monitors();

// The same rules on those monitors.
TPoint DesktopCentrePosition(int width, int height);
TPoint DialogPosition(int width, int height);

}  // namespace platform
