#pragma once
// Tells our controls when the mouse pointer comes over them and when it
// leaves, by the rule of PointerTracking.h, each time the message queue has
// run empty. The control under the pointer is the innermost: a window of
// ours, or a control the form draws at the pointer's place.

#include "Controls.h"

namespace platform {

class MouseTracker {
public:
    static MouseTracker& Instance();
    // The pointer lookup and the notifications.
    void Check();
    // A control about to go: it is no longer recorded.
    void Forget(TControlBase* control);
    TControlBase* ControlUnderPointer() const;
    TControlBase* CaptureControl() const;

private:
    TControlBase* recorded_ = nullptr;
};

}  // namespace platform
