#pragma once
// The Win32 part of the pointer tracking, for the Win32 controls. The control
// under the pointer is the innermost: a window of ours, or a control the form
// draws at the pointer's place.

#include "MouseTracker.h"

namespace platform {

class TControlBase;

// A control about to go: the tracker no longer records it.
void ForgetTrackedControl(TControlBase* control);

}  // namespace platform
