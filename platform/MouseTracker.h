#pragma once
// Tells our controls when the mouse pointer comes over them and when it
// leaves, by the rule of PointerTracking.h. Each toolkit looks for the
// pointer its own way: on Qt at each mouse event of our windows and each time
// the event queue runs empty, on Win32 each time the message queue has run
// empty. What a toolkit's controls need of it beyond this is in its
// QtMouseTracker.h or Win32MouseTracker.h.

namespace platform {

class MouseTracker {
public:
    // The one tracker, watching the application from its first use on.
    static MouseTracker& Instance();
    void Check();

private:
    MouseTracker();
};

}  // namespace platform
