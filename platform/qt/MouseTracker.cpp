#include "MouseTracker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "PointerTracking.h"

namespace platform {

namespace {

const char* const ControlProperty = "platformControl";

}  // namespace

QEvent::Type MouseEnterNotification()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type MouseLeaveNotification()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MarkAsControl(QWidget* widget)
{
    widget->setProperty(ControlProperty, true);
}

QWidget* ControlOf(QWidget* widget)
{
    while (widget && !widget->isWindow() && !widget->property(ControlProperty).toBool())
        widget = widget->parentWidget();
    return widget;
}

void SendNotification(QWidget* control, QEvent::Type type)
{
    for (QWidget* widget = control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QEvent notification(type);
        notification.ignore();
        QCoreApplication::sendEvent(widget, &notification);
        if (notification.isAccepted()) return;
    }
}

MouseTracker& MouseTracker::Instance()
{
    static MouseTracker* tracker = new MouseTracker();
    return *tracker;
}

MouseTracker::MouseTracker() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MouseTracker::Check);
}

QWidget* MouseTracker::ControlUnderPointer() const
{
    if (!pointerKnown_) return nullptr;
    return ControlOf(QApplication::widgetAt(pointer_));
}

void MouseTracker::Check()
{
    CheckPointer(recorded_, ControlUnderPointer(), capture_.data(), [](QWidget* control, Notification notification) {
        SendNotification(control, notification == Notification::MouseEnter ? MouseEnterNotification()
                                                                             : MouseLeaveNotification());
    });
}

bool MouseTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Our windows see every pointer event, whether or not a widget tracks the mouse.
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pointer_ = mouse->globalPosition().toPoint();
        pointerKnown_ = true;
        Check();
        if (event->type() == QEvent::MouseButtonRelease) {
            if (mouse->buttons() == Qt::NoButton) capture_ = nullptr;
        } else if (event->type() != QEvent::MouseMove && !capture_) {
            capture_ = ControlUnderPointer();
        }
        break;
    }
    case QEvent::Enter:
        pointer_ = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        pointerKnown_ = true;
        Check();
        break;
    case QEvent::Leave: {
        // Only when the pointer is not now over another of our windows.
        QWidget* under = pointerKnown_ ? QApplication::widgetAt(pointer_) : nullptr;
        if (!capture_ && (!under || under->window()->windowHandle() == watched)) {
            pointerKnown_ = false;
            Check();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace platform
