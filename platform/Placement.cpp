/*
 * Works out first positions from monitor rectangles; the overloads without a list take theirs from
 * Monitors().
 */
#include "Placement.h"

#include <algorithm>

namespace platform {

TPoint DesktopCentrePosition(const std::vector<TRect>& monitors, int width, int height)
{
    if (monitors.empty()) return {};
    int left = monitors.front().left;
    int top = monitors.front().top;
    int right = left + monitors.front().width;
    int bottom = top + monitors.front().height;
    // Example: monitors 1920x1080 at (0,0) and 1280x1024 at (1920,0) span 3200x1080, so a 400x300
    // form goes to (1400, 390).
    for (const TRect& monitor : monitors) {
        left = std::min(left, monitor.left);
        top = std::min(top, monitor.top);
        right = std::max(right, monitor.left + monitor.width);
        bottom = std::max(bottom, monitor.top + monitor.height);
    }
    // C++ division truncates towards zero as div does; negatives go to 0 anyway.
    return {std::max((right - left - width) / 2, 0), std::max((bottom - top - height) / 2, 0)};
}

TPoint DialogPosition(const TRect& firstMonitor, int width, int height)
{
    // Example: a 1920x1080 monitor at the origin and a 400x300 dialog give (760, 260).
    return {firstMonitor.left + (firstMonitor.width - width) / 2,
            firstMonitor.top + (firstMonitor.height - height) / 3};
}

TPoint DesktopCentrePosition(int width, int height)
{
    return DesktopCentrePosition(Monitors(), width, height);
}

TPoint DialogPosition(int width, int height)
{
    const std::vector<TRect> monitors = Monitors();
    // With no monitors an empty rectangle at the origin is used.
    return DialogPosition(monitors.empty() ? TRect() : monitors.front(), width, height);
}

}  // namespace platform
