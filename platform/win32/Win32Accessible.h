#pragma once
// What a screen reader is told of a control's window where the system's own
// accessible object says otherwise or nothing (Wine's knows no control class:
// every window is a plain client there, its list rows unseen). The object is
// made when a screen reader first asks, with oleacc loaded then, so that a
// start without one costs nothing.

#include <string>

#include "Win32.h"

// The roles and states; oleacc itself is loaded when first needed.
#include <oleacc.h>

namespace platform {

// A control's own answers; each one left at its default keeps the system's.
// Rows count from 0 here and from 1 as the object's children.
class AccessibleAnswers {
public:
    // 0: the system's role.
    virtual long Role() const { return 0; }
    // Empty: the system's name (the window's text).
    virtual std::wstring SpokenName() const { return {}; }
    virtual long State(long system) const { return system; }
    // None: the system's.
    virtual const wchar_t* DefaultAction() const { return nullptr; }
    // Returns at once; what the action does follows from the message loop.
    virtual void DoDefaultAction() {}

    // -1: the window has no rows of its own answering.
    virtual int Rows() const { return -1; }
    virtual std::wstring RowName(int) const { return {}; }
    virtual std::wstring RowDescription(int) { return {}; }
    virtual long RowState(int) const { return 0; }
    // In the window's client pixels.
    virtual RECT RowBounds(int) const { return {}; }
    // -1 where there is none.
    virtual int RowAt(POINT) const { return -1; }
    virtual int FocusedRow() const { return -1; }
    virtual int SelectedRow() const { return -1; }
    // SELFLAG_TAKEFOCUS, SELFLAG_TAKESELECTION.
    virtual void SelectRow(int, long) {}

protected:
    ~AccessibleAnswers() = default;
};

// The answers of the control a window is, or is the stand-in of; none once
// the control has gone. Defined with the controls.
AccessibleAnswers* AccessibleAnswersOf(HWND window);

// The reply to WM_GETOBJECT for a window with answers of its own: its client
// object, made now; 0 (the system's reply) for any other object or where
// oleacc cannot be loaded.
LRESULT AccessibleObjectReply(HWND window, WPARAM wParam, LPARAM lParam);

// Windows' list box names its current row in its focus and selection
// events; Wine's names only the list, so there the list names the row itself
// after the focus and the keys move it (not after the mouse: events sent in
// the middle of Wine's mouse handling held the window's later clicks back).
bool SystemListNamesItsRows();

}  // namespace platform
