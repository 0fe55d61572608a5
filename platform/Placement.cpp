#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace platform {

QPoint DesktopCentrePosition(const QList<QRect>& monitors, QSize window)
{
    QRect desktop;
    for (const QRect& monitor : monitors) desktop = desktop.united(monitor);
    // C++ division truncates towards zero as div does; negatives go to 0 anyway.
    const int left = (desktop.width() - window.width()) / 2;
    const int top = (desktop.height() - window.height()) / 2;
    return QPoint(std::max(left, 0), std::max(top, 0));
}

QPoint DialogPosition(const QRect& firstMonitor, QSize dialog)
{
    return QPoint(firstMonitor.left() + (firstMonitor.width() - dialog.width()) / 2,
                  firstMonitor.top() + (firstMonitor.height() - dialog.height()) / 3);
}

QPoint DesktopCentrePosition(QSize window)
{
    QList<QRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) monitors.append(screen->geometry());
    return DesktopCentrePosition(monitors, window);
}

QPoint DialogPosition(QSize dialog)
{
    const QScreen* first = QGuiApplication::primaryScreen();
    return DialogPosition(first ? first->geometry() : QRect(), dialog);
}

}  // namespace platform
