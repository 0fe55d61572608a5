/*
 * Turns the pointer's enter and leave notifications into font colour changes and accepts them, so
 * they stop here; every other event goes on to TCheckBox.
 */
#include "HyperCheckBox.h"

#include "MouseTracker.h"

THyperCheckBox::THyperCheckBox(QWidget* owner) : platform::TCheckBox(owner)
{
    setCursor(Qt::PointingHandCursor);
}

void THyperCheckBox::SetColorLeave(TColor value)
{
    FColorLeave = value;
    // The leave colour is the resting one, so it shows before any hover.
    SetFontColor(value);
}

void THyperCheckBox::SetColorEnter(TColor value)
{
    FColorEnter = value;
}

bool THyperCheckBox::event(QEvent* event)
{
    if (event->type() == platform::MouseEnterNotification()) {
        SetFontColor(FColorEnter);
        event->accept();
        return true;
    }
    if (event->type() == platform::MouseLeaveNotification()) {
        SetFontColor(FColorLeave);
        event->accept();
        return true;
    }
    return platform::TCheckBox::event(event);
}
