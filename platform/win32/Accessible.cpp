/*
 * Serves screen readers a client IAccessible object for windows that have AccessibleAnswers.
 * AccessibleObjectReply answers WM_GETOBJECT by wrapping the system's standard object for the
 * window in an AccessibleObject and handing it out through LresultFromObject. The wrapper looks
 * its answers up from the window handle at every call. It treats child ids 1 to Rows() as list
 * rows and CHILDID_SELF as the window itself, and it passes whatever the answers do not cover on
 * to the system object. The OLE libraries are loaded, and the thread initialised for COM, only at
 * the first such request, through Ole.
 */
#include "Win32Accessible.h"

#include <new>

namespace platform {

namespace {

// oleacc, oleaut32 and ole32, loaded at a screen reader's first question.
struct OleFunctions {
    using CreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AllocString = BSTR(WINAPI*)(const OLECHAR*);
    using Initialize = HRESULT(WINAPI*)(LPVOID, DWORD);
    // Each pointer stays null until Ole fills it; Ole hands the table out only when all three of
    // them and CoInitializeEx were found.
    CreateStd createStd = nullptr;
    FromObject fromObject = nullptr;
    AllocString allocString = nullptr;
};

// Gives null for a null module or a missing export; the cast through a plain function pointer
// turns GetProcAddress's result into the wanted signature.
template <typename Function>
Function Find(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

const OleFunctions* Ole()
{
    // The lambda runs once, at the first call, and its result, the table or null, is kept from
    // then on, so a failure is never retried.
    static const OleFunctions* loaded = [] () -> const OleFunctions* {
        static OleFunctions functions;
        HMODULE ole32 = LoadLibraryW(L"ole32.dll");
        HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
        // The objects are handed out through COM on this, the window's, thread.
        const auto initialize = Find<OleFunctions::Initialize>(ole32, "CoInitializeEx");
        functions.createStd = Find<OleFunctions::CreateStd>(oleacc, "CreateStdAccessibleObject");
        functions.fromObject = Find<OleFunctions::FromObject>(oleacc, "LresultFromObject");
        functions.allocString = Find<OleFunctions::AllocString>(oleaut32, "SysAllocString");
        // If any function is missing, no table is handed out and no request is answered.
        if (!initialize || !functions.createStd || !functions.fromObject || !functions.allocString) return nullptr;
        const HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE, meaning COM was already initialised, counts as success, and RPC_E_CHANGED_MODE,
        // meaning another threading model is already set, is accepted as well; any other failure
        // gives no table.
        if (FAILED(result) && result != RPC_E_CHANGED_MODE) return nullptr;
        return &functions;
    }();
    return loaded;
}

// Fills out with a BSTR copy of text. An empty text gives null and S_FALSE, meaning there is none,
// and a failed allocation gives E_OUTOFMEMORY. This is only reached from an AccessibleObject,
// which exists only after Ole has returned a table, so allocString is set.
HRESULT Text(const std::wstring& text, BSTR* out)
{
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = Ole()->allocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Writes child as a VT_I4 VARIANT; the same call serves child ids, roles and states.
void SetChild(VARIANT* out, long child)
{
    out->vt = VT_I4;
    out->lVal = child;
}

// The client object of a window with answers of its own, over the system's
// object for it: the answers first, the system's for the rest. It asks for
// the control at each call, so that it outlives the control harmlessly.
class AccessibleObject final : public IAccessible, public IOleWindow {
public:
    // Takes over the caller's reference to system, which the destructor releases; references_
    // starts at 1 for the creator.
    AccessibleObject(HWND window, IAccessible* system) : window_(window), system_(system) {}
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        // IUnknown and IDispatch are both answered with the IAccessible base, so one pointer
        // stands for the object whichever of the three is asked for.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible))
            *out = static_cast<IAccessible*>(this);
        else if (id == __uuidof(IOleWindow))
            *out = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        // The destructor is private, so only the last Release frees the object.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: screen readers call the methods themselves.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // The count is set to 0 even though the call reports E_NOTIMPL, so a caller that reads it
        // finds no type information.
        if (count) *count = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window) return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        AccessibleAnswers* answers = Answers();
        // A control that has gone answers RPC_E_DISCONNECTED. Rows() below zero means the control
        // has no rows of its own, and the system counts the children instead.
        if (!answers) return RPC_E_DISCONNECTED;
        if (!count) return E_POINTER;
        if (answers->Rows() < 0) return system_->get_accChildCount(count);
        *count = answers->Rows();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        // A row has no object of its own: null with S_FALSE tells the client to ask this object
        // about the row by its child id.
        if (row < 0) return system_->get_accChild(child, out);
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_FALSE;  // a row is a simple element of the list
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (!name) return E_POINTER;
        // A row is named by RowName; child id 3, for example, is row 2. The window uses SpokenName
        // when that is not empty and the system's name otherwise.
        if (row >= 0) return Text(Answers()->RowName(row), name);
        const std::wstring own = Answers()->SpokenName();
        return own.empty() ? system_->get_accName(child, name) : Text(own, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (row < 0) return system_->get_accValue(child, value);
        if (!value) return E_POINTER;
        *value = nullptr;
        // Rows have no value; DISP_E_MEMBERNOTFOUND says the property does not apply.
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (row < 0) return system_->get_accDescription(child, description);
        if (!description) return E_POINTER;
        return Text(Answers()->RowDescription(row), description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (!role) return E_POINTER;
        // Every row is a list item. For the window, a Role() of 0 means it has no role of its own,
        // so the system's role is used.
        const long own = row >= 0 ? ROLE_SYSTEM_LISTITEM : Answers()->Role();
        if (own == 0) return system_->get_accRole(child, role);
        SetChild(role, own);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (!state) return E_POINTER;
        // A row's state is built wholly by RowState. The window's state is the system's state
        // passed through State, which may set or clear flags in it.
        if (row >= 0) {
            SetChild(state, Answers()->RowState(row));
            return S_OK;
        }
        const HRESULT result = system_->get_accState(child, state);
        // A failure, or a state of another VARIANT type, is passed on unchanged.
        if (FAILED(result) || state->vt != VT_I4) return result;
        state->lVal = Answers()->State(state->lVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        // Rows have no help text; Simple answers with S_FALSE for a row and asks the system for
        // the window.
        return Simple(child, help, &IAccessible::get_accHelp);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (row < 0) return system_->get_accHelpTopic(file, child, topic);
        // Rows have no help topic.
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return Simple(child, shortcut, &IAccessible::get_accKeyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        AccessibleAnswers* answers = Answers();
        if (!answers) return RPC_E_DISCONNECTED;
        if (!focus) return E_POINTER;
        // The system answers unless the control has rows and one of them holds the focus; a
        // focused row 4 is reported as child id 5.
        if (answers->Rows() < 0 || answers->FocusedRow() < 0) return system_->get_accFocus(focus);
        SetChild(focus, answers->FocusedRow() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        AccessibleAnswers* answers = Answers();
        if (!answers) return RPC_E_DISCONNECTED;
        if (!selection) return E_POINTER;
        if (answers->Rows() < 0) return system_->get_accSelection(selection);
        // When no row is selected, the reply is an empty VARIANT with S_FALSE, meaning nothing is
        // selected.
        if (answers->SelectedRow() < 0) {
            selection->vt = VT_EMPTY;
            return S_FALSE;
        }
        SetChild(selection, answers->SelectedRow() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (!action) return E_POINTER;
        // Rows have no default action, so an empty text gives S_FALSE.
        if (row >= 0) return Text({}, action);
        const wchar_t* own = Answers()->DefaultAction();
        // A null DefaultAction means the window has no action of its own; accDoDefaultAction makes
        // the same test to choose the system.
        return own ? Text(own, action) : system_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (row < 0) return system_->accSelect(flags, child);
        // The flags are handed to the control, which decides what taking focus or selection does
        // for the row.
        Answers()->SelectRow(row, flags);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        if (row < 0) return system_->accLocation(left, top, width, height, child);
        if (!left || !top || !width || !height) return E_POINTER;
        RECT bounds = Answers()->RowBounds(row);
        // RowBounds is in client coordinates, and mapping its two corners to the screen gives what
        // accLocation must return. For example, a row at (0,16)-(100,32) in a client area that
        // starts at screen (200,300) becomes left 200, top 316, width 100, height 16.
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
        *left = bounds.left;
        *top = bounds.top;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        int row = -1;
        if (const HRESULT result = Row(start, row); result != S_OK) return result;
        const int rows = Answers()->Rows();
        // The system navigates when the control has no rows, and when navigation starts from the
        // window for anything other than its first or last child.
        if (rows < 0 || (row < 0 && direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD))
            return system_->accNavigate(direction, start, end);
        if (!end) return E_POINTER;
        int to = -1;
        switch (direction) {
        // First and last child are answered only when starting from the window; asked of a row
        // they give -1, which means nothing. Next and down step one row on; previous and up step
        // one row back.
        case NAVDIR_FIRSTCHILD: to = row < 0 ? 0 : -1; break;
        case NAVDIR_LASTCHILD: to = row < 0 ? rows - 1 : -1; break;
        case NAVDIR_NEXT:
        case NAVDIR_DOWN: to = row + 1; break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_UP: to = row - 1; break;
        default: break;
        }
        // Stepping past either end, or an unknown direction, answers with an empty VARIANT and
        // S_FALSE; NEXT from row 9 of 10 gives to = 10, which is out of range.
        if (to < 0 || to >= rows) {
            end->vt = VT_EMPTY;
            return S_FALSE;
        }
        // Rows count from 0 and child ids from 1.
        SetChild(end, to + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        AccessibleAnswers* answers = Answers();
        if (!answers) return RPC_E_DISCONNECTED;
        POINT at{x, y};
        // RowAt takes client coordinates, so the screen point is converted first. A point on no
        // row goes to the system, which also covers the window itself.
        ScreenToClient(window_, &at);
        const int row = answers->Rows() < 0 ? -1 : answers->RowAt(at);
        if (row < 0) return system_->accHitTest(x, y, child);
        if (!child) return E_POINTER;
        SetChild(child, row + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        // Rows have no action to perform.
        if (row >= 0) return DISP_E_MEMBERNOTFOUND;
        if (!Answers()->DefaultAction()) return system_->accDoDefaultAction(child);
        Answers()->DoDefaultAction();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Gives back the reference to the system object taken over in the constructor.
    ~AccessibleObject() { system_->Release(); }

    // Looked up from the handle at every call rather than kept, so a call after the control has
    // gone finds null and answers RPC_E_DISCONNECTED.
    AccessibleAnswers* Answers() const { return AccessibleAnswersOf(window_); }

    // The row a child id names, -1 for the window itself; S_OK, or the
    // failure to return.
    HRESULT Row(const VARIANT& child, int& row) const
    {
        // The checks run in this order: a gone control, then a child id that is not an integer,
        // then CHILDID_SELF, which means the window whether or not there are rows.
        AccessibleAnswers* answers = Answers();
        if (!answers) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        row = -1;
        if (child.lVal == CHILDID_SELF) return S_OK;
        const int rows = answers->Rows();
        if (rows < 0) return S_OK;  // the system's children
        // Ids count from 1: with 5 rows, ids 1 to 5 map to rows 0 to 4, and id 6 is rejected.
        if (child.lVal < 1 || child.lVal > rows) return E_INVALIDARG;
        row = static_cast<int>(child.lVal) - 1;
        return S_OK;
    }

    // A text that a row has none of.
    HRESULT Simple(VARIANT child, BSTR* out, HRESULT (STDMETHODCALLTYPE IAccessible::*system)(VARIANT, BSTR*))
    {
        int row = -1;
        if (const HRESULT result = Row(child, row); result != S_OK) return result;
        // Calls the given IAccessible getter on the system object for the window or the system's
        // own children.
        if (row < 0) return (system_->*system)(child, out);
        return Text({}, out);
    }

    // The window answered for; GetWindow returns it and accLocation and accHitTest map coordinates
    // with it.
    HWND window_;
    IAccessible* system_;
    LONG references_ = 1;
};

}  // namespace

// Returns the LRESULT for the client object, or 0 to leave the request to the default handling.
// Only OBJID_CLIENT requests for windows that have answers are taken; the low 32 bits of lParam
// are compared as a signed LONG because object ids are negative.
LRESULT AccessibleObjectReply(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !AccessibleAnswersOf(window)) return 0;
    const OleFunctions* ole = Ole();
    if (!ole) return 0;
    IAccessible* system = nullptr;
    // The system object supplies everything the wrapper passes on, so without it nothing is
    // answered.
    if (FAILED(ole->createStd(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&system))) ||
        !system)
        return 0;
    // With nothrow new, a failed allocation returns 0 after giving back the system object's
    // reference.
    auto* object = new (std::nothrow) AccessibleObject(window, system);
    if (!object) {
        system->Release();
        return 0;
    }
    // The reply holds its own reference; ours goes.
    const LRESULT reply = ole->fromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    // A negative result from LresultFromObject is a failure code; returning 0 leaves the request
    // to the default handling.
    return reply < 0 ? 0 : reply;
}

// True unless ntdll exports wine_get_version. The list box reads this once to decide whether to
// raise its own focus and selection events for rows.
bool SystemListNamesItsRows()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return !ntdll || !GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace platform
