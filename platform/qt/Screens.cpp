/*
 * Returns every screen's geometry as left, top, width and height, the primary screen first and the
 * others after it in Qt's order, so index 0 is the primary whenever Qt reports one.
 */
#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

std::vector<TRect> Monitors()
{
    std::vector<TRect> monitors;
    const QScreen* first = QGuiApplication::primaryScreen();
    auto add = [&](const QScreen* screen) {
        const QRect g = screen->geometry();
        monitors.push_back({g.left(), g.top(), g.width(), g.height()});
    };
    if (first) add(first);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != first) add(screen);
    return monitors;
}

}  // namespace platform
