#pragma once
// The hover colours THyperListBox and THyperCheckBox share. The pointer's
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
    void SetColorLeave(TColor value)
    {
        FColorLeave = value;
        this->SetFontColor(value);
    }
    TColor ColorEnter() const { return FColorEnter; }
    void SetColorEnter(TColor value) { FColorEnter = value; }

    bool MouseNotification(platform::Notification notification) override
    {
        this->SetFontColor(notification == platform::Notification::MouseEnter ? FColorEnter : FColorLeave);
        return true;
    }

private:
    // Black until the form description sets them.
    TColor FColorLeave = 0;
    TColor FColorEnter = 0;
};
