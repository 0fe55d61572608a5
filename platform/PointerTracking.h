#pragma once
// The rule by which controls hear of the mouse pointer, the same on every
// system: whenever the pointer may have moved, the toolkit's tracker calls
// CheckPointer with the control under it. The old control hears of the leave
// before the new one of the enter, and while a button is down on a control
// (it has the capture) only that control hears anything.

namespace platform {

enum class Notification { MouseEnter, MouseLeave };

// Control is the toolkit's handle of a control (a pointer, a window handle),
// false for none; Recorded holds one (a guarded pointer may).
template <class Recorded, class Control, class Notify>
void CheckPointer(Recorded& recorded, Control found, Control capture, Notify notify)
{
    if (found == recorded) return;
    const Control previous = recorded;
    if (previous && (!capture || previous == capture)) notify(previous, Notification::MouseLeave);
    recorded = found;
    if (found && (!capture || found == capture)) notify(found, Notification::MouseEnter);
}

}  // namespace platform
