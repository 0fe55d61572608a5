#pragma once
// Where windows go when they are first shown.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// A form at the centre of the desktop, the rectangle spanning every monitor
// with its origin taken as (0, 0): each coordinate is (desktop - window) div 2,
// raised to 0 when negative.
QPoint DesktopCentrePosition(const QList<QRect>& monitors, QSize window);

// A dialog on the first monitor: centred across, one third of the free
// height down.
QPoint DialogPosition(const QRect& firstMonitor, QSize dialog);

// The same rules on the screens Qt knows of.
QPoint DesktopCentrePosition(QSize window);
QPoint DialogPosition(QSize dialog);

}  // namespace platform
