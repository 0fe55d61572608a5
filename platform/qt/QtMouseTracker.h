#pragma once
// The Qt part of the pointer tracking, for the Qt controls and their tests.
// The notifications are events of their own; a control that does not take
// one (accept it) hands it on to its parent.

#include <QEvent>

#include "MouseTracker.h"

class QWidget;

namespace platform {

QEvent::Type MouseEnterNotification();
QEvent::Type MouseLeaveNotification();

// Marks a widget as a control of its own; a widget that is not marked (a
// viewport, a scroll bar) counts as part of the nearest marked ancestor, or
// of its window.
void MarkAsControl(QWidget* widget);
QWidget* ControlOf(QWidget* widget);

// Sends a notification to control; one it does not accept goes on up to the
// parents, as far as the window.
void SendNotification(QWidget* control, QEvent::Type type);

// The control a mouse button was pressed on, while it is still down.
QWidget* CaptureControl();

}  // namespace platform
