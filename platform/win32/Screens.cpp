/*
 * Lists the whole area of each monitor as left, top, width and height. EnumDisplayMonitors calls
 * AddMonitor once per monitor and hands it the vector through its LPARAM.
 */
#include "Placement.h"
#include "Win32.h"

namespace platform {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* monitors = reinterpret_cast<std::vector<TRect>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        // For example, an rcMonitor of 1920,0,3840,1080 becomes 1920,0,1920,1080.
        const TRect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // The primary monitor first.
        if (info.dwFlags & MONITORINFOF_PRIMARY) monitors->insert(monitors->begin(), rect);
        else monitors->push_back(rect);
    }
    // TRUE goes on to the next monitor; a monitor whose info cannot be read is left out.
    return TRUE;
}

}  // namespace

std::vector<TRect> Monitors()
{
    std::vector<TRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

}  // namespace platform
