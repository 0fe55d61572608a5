/*
 * Keeps one Tracker, a child of the application, that filters every event and also runs whenever
 * the event queue is about to block. Mouse, Enter and Leave events of our top-level windows record
 * the pointer's global position. Check then gives CheckPointer the recorded control, the control
 * now under the pointer and the captured one, and sends any enter or leave that results up the
 * widget chain. MouseTracker::Instance makes the Tracker on first use; before that, and once the
 * application is gone, Check does nothing and CaptureControl answers null.
 */
#include "QtMouseTracker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "PointerTracking.h"

namespace platform {

namespace {

// The property that MarkAsControl sets and that ControlOf looks for.
const char* const ControlProperty = "platformControl";

// The tracker's state, and its watch on every event of the application.
class Tracker : public QObject {
public:
    // The application is the parent, so the Tracker is deleted with it and the `tracker` pointer
    // turns null.
    Tracker() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
        // Checks again each time the queue runs empty, not only on mouse events.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Tracker::Check);
    }

    void Check();
    QWidget* Capture() const { return capture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ControlUnderPointer() const;

    QPointer<QWidget> recorded_;
    QPointer<QWidget> capture_;
    QPoint pointer_;
    bool pointerKnown_ = false;
};

// Made by the tracker's first use; goes with the application.
QPointer<Tracker> tracker;

}  // namespace

QEvent::Type MouseEnterNotification()
{
    // Registered on the first call only, so the type stays the same for the program's life and
    // differs from the leave type.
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
    // Climbs to the nearest marked widget but stops at the window; a null widget gives null.
    while (widget && !widget->isWindow() && !widget->property(ControlProperty).toBool())
        widget = widget->parentWidget();
    return widget;
}

void SendNotification(QWidget* control, QEvent::Type type)
{
    // Each widget gets a fresh event that starts out ignored. The walk stops at the first widget
    // that accepts it, or after the window.
    for (QWidget* widget = control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QEvent notification(type);
        notification.ignore();
        QCoreApplication::sendEvent(widget, &notification);
        if (notification.isAccepted()) return;
    }
}

MouseTracker& MouseTracker::Instance()
{
    // Made once and never deleted; the Tracker it creates goes with the application.
    static MouseTracker* instance = new MouseTracker();
    return *instance;
}

MouseTracker::MouseTracker()
{
    tracker = new Tracker();
}

void MouseTracker::Check()
{
    if (tracker) tracker->Check();
}

QWidget* CaptureControl()
{
    return tracker ? tracker->Capture() : nullptr;
}

QWidget* Tracker::ControlUnderPointer() const
{
    // After the pointer has left our windows, no control counts as being under it.
    if (!pointerKnown_) return nullptr;
    return ControlOf(QApplication::widgetAt(pointer_));
}

void Tracker::Check()
{
    CheckPointer(recorded_, ControlUnderPointer(), capture_.data(), [](QWidget* control, Notification notification) {
        SendNotification(control, notification == Notification::MouseEnter ? MouseEnterNotification()
                                                                             : MouseLeaveNotification());
    });
}

bool Tracker::eventFilter(QObject* watched, QEvent* event)
{
    // Our windows see every pointer event, whether or not a widget tracks the mouse.
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A global position, so widgetAt can find the widget in any of our windows.
        pointer_ = mouse->globalPosition().toPoint();
        pointerKnown_ = true;
        // Runs before the capture is changed, so this event's enter and leave are judged with the
        // capture as it was.
        Check();
        if (event->type() == QEvent::MouseButtonRelease) {
            // Ends only when the last held button is released; letting go of one of two buttons
            // keeps the capture.
            if (mouse->buttons() == Qt::NoButton) capture_ = nullptr;
        } else if (event->type() != QEvent::MouseMove && !capture_) {
            // Only the first press sets the capture; a second button pressed meanwhile keeps the
            // first control.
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
        // While a button is held, the pointer still counts as known. Otherwise it counts as gone
        // unless its last position is over a different window of ours, whose own Enter takes over.
        if (!capture_ && (!under || under->window()->windowHandle() == watched)) {
            pointerKnown_ = false;
            Check();
        }
        break;
    }
    default:
        break;
    }
    // Only watches, so every event still reaches its widget.
    return false;
}

}  // namespace platform
