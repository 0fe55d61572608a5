#pragma once
// Tells our controls when the mouse pointer comes over them and when it
// leaves, by the rule of PointerTracking.h: each mouse event of our windows,
// and each time the event queue runs empty, the pointer may have moved. A
// control that does not take a notification (accept it) hands it on to its
// parent.

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace platform {

QEvent::Type MouseEnterNotification();
QEvent::Type MouseLeaveNotification();

// Marks a widget as a control of its own; a widget that is not marked (a
// viewport, a scroll bar) counts as part of the nearest marked ancestor, or
// of its window.
void MarkAsControl(QWidget* widget);
QWidget* ControlOf(QWidget* widget);

class MouseTracker : public QObject {
    Q_OBJECT
public:
    // The one tracker, watching the application from its first use on.
    static MouseTracker& Instance();

    // The pointer lookup and the notifications.
    void Check();

    // The control a mouse button was pressed on, while one is held.
    QWidget* CaptureControl() const { return capture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MouseTracker();
    QWidget* ControlUnderPointer() const;

    QPointer<QWidget> recorded_;
    QPointer<QWidget> capture_;
    QPoint pointer_;
    bool pointerKnown_ = false;
};

// Sends a notification to control; one it does not accept goes on up to the
// parents, as far as the window.
void SendNotification(QWidget* control, QEvent::Type type);

}  // namespace platform
