#pragma once
// The rule by which controls hear of the mouse pointer, the same on every
// system. Whenever the pointer may have moved, the toolkit's tracker finds the
// control under it and calls CheckPointer. If that is not the control
// recorded before:
//   1. the recorded control gets the leave notification, unless another
//      control holds the mouse capture;
//   2. the new control (or none) is recorded;
//   3. the new control gets the enter notification, unless another control
//      holds the capture.
// So the old control always hears of the leave before the new one of the
// enter, and while a button is down on a control only that control hears
// anything.

namespace platform {

enum class Notification { MouseEnter, MouseLeave };

// Control is the toolkit's handle of a control (a pointer, a window handle),
// false when there is none; Recorded holds one (a guarded pointer may).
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
