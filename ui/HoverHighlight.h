#pragma once
// The hover rule that THyperListBox and THyperCheckBox share: the control's
// text takes ColorEnter while the mouse pointer is over it and ColorLeave
// while it is elsewhere, and the hand pointer shows over it. The pointer's
// enter and leave notifications end here; the form never hears of them.

#include "Colors.h"
#include "Events.h"
#include "PointerTracking.h"

template <class Control>
class THoverHighlight : public Control {
public:
    template <class Owner>
    explicit THoverHighlight(Owner* owner) : Control(owner)
    {
        this->SetCursor(platform::TCursor::crHandPoint);
    }

    TColor ColorLeave() const { return FColorLeave; }
    // Also puts the text into the colour at once.
    void SetColorLeave(TColor value)
    {
        FColorLeave = value;
        this->SetFontColor(value);
    }
    TColor ColorEnter() const { return FColorEnter; }
    // Shows from the next time the pointer comes over the control.
    void SetColorEnter(TColor value) { FColorEnter = value; }

    bool MouseNotification(platform::Notification notification) override
    {
        this->SetFontColor(notification == platform::Notification::MouseEnter ? FColorEnter : FColorLeave);
        return true;
    }

private:
    // No values of their own: black until the form description sets them.
    TColor FColorLeave = 0;
    TColor FColorEnter = 0;
};
