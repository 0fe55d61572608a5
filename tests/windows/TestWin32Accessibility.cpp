// The Win32 window as a screen reader reads it, through oleacc in this
// process: the window and its controls in the order they show, each one's
// role, name, state and action, the rows' descriptions (their tips) before
// and after an update and a restore, and the events that name the row under
// the focus.

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "CarPatcher.h"
#include "ErrorBox.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Win32Application.h"
#include "Win32Controls.h"

namespace {

using testsupport::CarBytes;
using testsupport::GameFolderFixture;
using platform::HandleOf;
using platform::PartOf;

struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    bool operator==(const Event& other) const
    {
        return event == other.event && window == other.window && object == other.object && child == other.child;
    }
};

// The vector that Record appends to. SetUp points it at `events` just before hooking, and TearDown
// nulls it after unhooking, so a callback that comes outside that span stores nothing.
std::vector<Event>* recorded = nullptr;

// Out-of-context hook callback: Windows calls it on the thread that set the hook, through that
// thread's message queue, so events reach `recorded` only while Settle pumps messages.
void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (recorded) recorded->push_back({event, window, object, child});
}

// An accessible object and one of its children, as a screen reader holds them.
class Element {
public:
    // Takes over one reference to `object` and releases it on destruction. Copying is deleted so
    // that reference is released once; code that shares an object calls AddRef first.
    Element(IAccessible* object, LONG child) : object_(object), child_(child) {}
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element()
    {
        if (object_) object_->Release();
    }
    // Asks oleacc for the window's client object with CHILDID_SELF, so queries address the object
    // itself. On failure the pointer stays null and Found() reports false.
    static Element Client(HWND window)
    {
        IAccessible* object = nullptr;
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
        return Element(object, CHILDID_SELF);
    }
    bool Found() const { return object_ != nullptr; }
    IAccessible* Object() const { return object_; }

    std::wstring Name() const { return Text(&IAccessible::get_accName); }
    std::wstring Description() const { return Text(&IAccessible::get_accDescription); }
    std::wstring DefaultAction() const { return Text(&IAccessible::get_accDefaultAction); }
    std::wstring Shortcut() const { return Text(&IAccessible::get_accKeyboardShortcut); }
    LONG Role() const { return Number(&IAccessible::get_accRole); }
    LONG State() const { return Number(&IAccessible::get_accState); }
    // Calls straight through `object_`, so it needs a found Element.
    HRESULT DoDefaultAction() const { return object_->accDoDefaultAction(Id()); }

private:
    // The VT_I4 variant that selects `child_`: CHILDID_SELF (0) for the object itself, or a list
    // item numbered from 1, so list row 0 is child 1.
    VARIANT Id() const
    {
        VARIANT id;
        id.vt = VT_I4;
        id.lVal = child_;
        return id;
    }
    // Calls the given BSTR getter. A failed call or a null BSTR gives an empty string, which is
    // why a control with no shortcut key compares equal to L"". The BSTR belongs to the caller, so
    // it is copied by its length and then freed.
    std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const
    {
        BSTR text = nullptr;
        if (FAILED((object_->*get)(Id(), &text)) || !text) return {};
        std::wstring copy(text, SysStringLen(text));
        SysFreeString(text);
        return copy;
    }
    // Gives -1 when the call fails or the value is not VT_I4, so a comparison against a ROLE_ or
    // STATE_ constant fails instead of reading a wrong member. An I4 variant holds nothing that
    // needs VariantClear.
    LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) const
    {
        VARIANT value;
        VariantInit(&value);
        if (FAILED((object_->*get)(Id(), &value)) || value.vt != VT_I4) return -1;
        return value.lVal;
    }

    // The held reference; null when Client found no object.
    IAccessible* object_;
    LONG child_;
};

class Win32Accessibility : public ::testing::Test {
protected:
    // COM is started first because oleacc needs an apartment. The car files, with carrera patched
    // to low speed, exist before the form is created, so the list reads them at startup. Error
    // texts go into `shown` instead of a box, and the open dialog answers with the game's file.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        game.AddCar("boxster.ais", CarBytes("Boxster"));
        game.AddCar("carrera.ais", CarBytes("Carrera 2.7 RS"));
        game.AddCar("turbo.ais", CarBytes("911 Turbo 3.3"));
        PatchCarFile(game.Game(), "carrera.ais", PatchMode::LowSpeed);
        previousPresenter_ = platform::SetErrorBoxPresenter(
            [this](const std::string&, const std::string& text) { shown.push_back(text); });
        const std::string answer = game.DialogFileName();
        platform::TOpenDialog::SetAnswerer([answer](const platform::TOpenDialog&) { return answer; });
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        Settle();
        ASSERT_TRUE(IsWindowVisible(HandleOf(*Form1)));
        ASSERT_EQ(Form1->List1->Count(), 3);
        // Set before the hook, so the first event delivered already has a vector to land in.
        recorded = &events;
        // The range from EVENT_OBJECT_FOCUS to EVENT_OBJECT_DESCRIPTIONCHANGE takes in the focus,
        // selection and description changes checked below. The process id with thread 0 takes
        // every thread of this process.
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, Record,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook_, nullptr);
    }
    // Undoes SetUp in reverse: unhook before clearing `recorded`, delete the form, restore the
    // answerer and the presenter, and CoUninitialize last to balance CoInitializeEx.
    void TearDown() override
    {
        if (hook_) UnhookWinEvent(hook_);
        recorded = nullptr;
        delete Form1;
        Form1 = nullptr;
        platform::TOpenDialog::SetAnswerer(nullptr);
        platform::SetErrorBoxPresenter(std::move(previousPresenter_));
        CoUninitialize();
    }

    static void Settle()
    {
        // Five rounds of 20 ms, about 100 ms, let posted clicks, focus changes and queued
        // WinEvents arrive before the next check.
        for (int i = 0; i < 5; ++i) {
            platform::ProcessMessages();
            Sleep(20);
        }
    }

    static int RowOf(const std::string& name)
    {
        // Linear search by displayed text; rows are 0-based and -1 means no match.
        for (int row = 0; row < Form1->List1->Count(); ++row)
            if (PartOf(*Form1->List1).Item(row) == name) return row;
        return -1;
    }

    // The events of one kind for the list's rows, in the order they came.
    std::vector<LONG> RowEvents(DWORD kind) const
    {
        std::vector<LONG> children;
        // Keeps only events on the list's client object, so `child` is a 1-based row number or
        // CHILDID_SELF.
        for (const Event& e : events)
            if (e.event == kind && e.window == HandleOf(*Form1->List1) && e.object == OBJID_CLIENT)
                children.push_back(e.child);
        return children;
    }

    GameFolderFixture game;
    std::vector<std::string> shown;
    std::vector<Event> events;

private:
    platform::ErrorBoxPresenter previousPresenter_;
    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(Win32Accessibility, TheWindowIsATopLevelClientNamedByItsCaptionWithItsControlsInVisualOrder)
{
    HWND form = HandleOf(*Form1);
    EXPECT_EQ(GetAncestor(form, GA_PARENT), GetDesktopWindow());
    // Shown and painted, the window has made no stand-in yet: a start
    // without a screen reader pays for none. The first question makes them.
    for (const platform::TControlBase* drawn : std::initializer_list<const platform::TControlBase*>{
             Form1->Update, Form1->Restore, Form1->ExitB, Form1->Label1, Form1->Label2})
        EXPECT_EQ(drawn->Private().StandIn(), nullptr);
    const Element window = Element::Client(form);
    ASSERT_TRUE(window.Found());
    EXPECT_EQ(window.Role(), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(window.Name(), L"NFS:PU - Quendrix");

    // The children as a screen reader walks them: the list, the modes, the
    // buttons from the top down, the labels.
    VARIANT children[16];
    LONG count = 0;
    // Fills at most 16 VARIANTs, and `count` says how many were filled.
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(window.Object(), 0, 16, children, &count)));
    std::vector<HWND> order;
    for (LONG i = 0; i < count; ++i) {
        HWND child = nullptr;
        // A child given as a VT_I4 id, or one without IAccessible, adds a null HWND, so an
        // unexpected child shows up in place rather than shifting the order.
        if (children[i].vt == VT_DISPATCH && children[i].pdispVal) {
            IAccessible* object = nullptr;
            if (SUCCEEDED(children[i].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)))) {
                WindowFromAccessibleObject(object, &child);
                object->Release();
            }
        }
        order.push_back(child);
        // Releases the IDispatch each child variant holds.
        VariantClear(&children[i]);
    }
    EXPECT_EQ(order, (std::vector<HWND>{HandleOf(*Form1->List1), HandleOf(*Form1->LowSpeed),
                                        HandleOf(*Form1->MedSpeed), HandleOf(*Form1->Sabotage),
                                        PartOf(*Form1->Update).StandIn(), PartOf(*Form1->Restore).StandIn(),
                                        PartOf(*Form1->ExitB).StandIn(), PartOf(*Form1->Label1).StandIn(),
                                        PartOf(*Form1->Label2).StandIn()}));
}

TEST_F(Win32Accessibility, EachControlSaysItsRoleNameStateAndAction)
{
    struct Expected {
        HWND window;
        LONG role;
        const wchar_t* name;
        const wchar_t* action;  // none: the system's
        bool focusable;
    };
    // A screen reader starts at the window, which makes its stand-ins.
    ASSERT_TRUE(Element::Client(HandleOf(*Form1)).Found());
    const Expected controls[] = {
        {HandleOf(*Form1->List1), ROLE_SYSTEM_LIST, L"Opponent cars", nullptr, true},
        // The captions' spaces stay on the display, not in the names.
        {HandleOf(*Form1->LowSpeed), ROLE_SYSTEM_CHECKBUTTON, L"Low Speed Driving - max. 100Km/h*", nullptr, true},
        {HandleOf(*Form1->MedSpeed), ROLE_SYSTEM_CHECKBUTTON, L"Medium Speed Driving - max. 150Km/h*", nullptr, true},
        {HandleOf(*Form1->Sabotage), ROLE_SYSTEM_CHECKBUTTON, L"Engine sabotage - The car won't start", nullptr,
         true},
        // The buttons keep out of the focus and have no shortcut keys.
        {PartOf(*Form1->Update).StandIn(), ROLE_SYSTEM_PUSHBUTTON, L"UPDATE THIS CAR", L"Press", false},
        {PartOf(*Form1->Restore).StandIn(), ROLE_SYSTEM_PUSHBUTTON, L"RESTORE ORIG. SETTINGS", L"Press", false},
        {PartOf(*Form1->ExitB).StandIn(), ROLE_SYSTEM_PUSHBUTTON, L"EXIT", L"Press", false},
    };
    for (const Expected& c : controls) {
        // Tags failures with the entry's index in `controls`.
        SCOPED_TRACE(static_cast<int>(&c - controls));
        const Element control = Element::Client(c.window);
        ASSERT_TRUE(control.Found());
        EXPECT_EQ(control.Role(), c.role);
        EXPECT_EQ(control.Name(), c.name);
        // A null action leaves the default action unchecked.
        if (c.action) {
            EXPECT_EQ(control.DefaultAction(), c.action);
        }
        EXPECT_EQ((control.State() & STATE_SYSTEM_FOCUSABLE) != 0, c.focusable);
        EXPECT_EQ(control.Shortcut(), L"");
    }
    // The window text keeps the padding spaces that the accessible name drops.
    wchar_t caption[64] = {};
    GetWindowTextW(HandleOf(*Form1->LowSpeed), caption, 64);
    EXPECT_EQ(std::wstring(caption), L" Low Speed Driving - max. 100Km/h* ");

    // The same Element is read before and after SetChecked, so the state comes from the control at
    // each call, not from a copy.
    const Element box = Element::Client(HandleOf(*Form1->MedSpeed));
    EXPECT_FALSE(box.State() & STATE_SYSTEM_CHECKED);
    Form1->MedSpeed->SetChecked(true);
    EXPECT_TRUE(box.State() & STATE_SYSTEM_CHECKED);
}

TEST_F(Win32Accessibility, EachRowIsDescribedByItsTipAndTheChangeIsSaidAfterUpdateAndRestore)
{
    HWND list = HandleOf(*Form1->List1);
    const Element whole = Element::Client(list);
    ASSERT_TRUE(whole.Found());
    long count = 0;
    // Three cars give three list-item children.
    ASSERT_EQ(whole.Object()->get_accChildCount(&count), S_OK);
    ASSERT_EQ(count, 3);
    struct Row {
        const wchar_t* name;
        const wchar_t* description;
    };
    const Row rows[] = {
        {L"Boxster", L"boxster.ais: not changed"},
        {L"Carrera 2.7 RS", L"carrera.ais: low speed driving"},
        {L"911 Turbo 3.3", L"turbo.ais: not changed"},
    };
    for (const Row& r : rows) {
        const int row = RowOf(platform::Utf8(r.name));
        ASSERT_GE(row, 0);
        // `item` releases a reference on destruction, so it gets its own reference to the object
        // `whole` holds.
        whole.Object()->AddRef();
        const Element item(whole.Object(), row + 1);
        EXPECT_EQ(item.Role(), ROLE_SYSTEM_LISTITEM) << row;
        EXPECT_EQ(item.Name(), r.name);
        EXPECT_EQ(item.Description(), r.description);
    }
    // No row beyond the last.
    VARIANT beyond;
    beyond.vt = VT_I4;
    // Child 4 is one past the three rows.
    beyond.lVal = 4;
    BSTR none = nullptr;
    EXPECT_EQ(whole.Object()->get_accName(beyond, &none), E_INVALIDARG);

    // UPDATE by the screen reader's "Press": the call returns first, the
    // click follows from the message loop, the focus stays on the list.
    const int boxster = RowOf("Boxster");
    Form1->List1->SetFocus();
    Form1->List1->SetItemIndex(boxster);
    Form1->MedSpeed->SetChecked(true);
    // Another reference, for `boxsterRow`, which lives to the end of the test.
    whole.Object()->AddRef();
    const Element boxsterRow(whole.Object(), boxster + 1);
    const Element update = Element::Client(PartOf(*Form1->Update).StandIn());
    // Earlier focus and selection events are pumped out before `events` is cleared, so only the
    // press's events are counted.
    Settle();
    events.clear();
    ASSERT_EQ(update.DoDefaultAction(), S_OK);
    // No backup yet: the press has only posted the click.
    EXPECT_FALSE(testsupport::fs::exists(game.Car("boxster.OLD")));
    Settle();
    EXPECT_TRUE(shown.empty()) << shown.front();
    // After the loop runs the click, the update has left boxster.OLD beside the car file.
    EXPECT_TRUE(testsupport::fs::exists(game.Car("boxster.OLD")));
    EXPECT_EQ(GetFocus(), list);
    // Exactly one description change, for the Boxster row (its 0-based index plus 1).
    EXPECT_EQ(RowEvents(EVENT_OBJECT_DESCRIPTIONCHANGE), std::vector<LONG>{boxster + 1});
    EXPECT_EQ(boxsterRow.Description(), L"boxster.ais: medium speed driving");

    events.clear();
    const Element restore = Element::Client(PartOf(*Form1->Restore).StandIn());
    // Restore puts the file back and removes the backup.
    ASSERT_EQ(restore.DoDefaultAction(), S_OK);
    Settle();
    EXPECT_FALSE(testsupport::fs::exists(game.Car("boxster.OLD")));
    EXPECT_EQ(RowEvents(EVENT_OBJECT_DESCRIPTIONCHANGE), std::vector<LONG>{boxster + 1});
    EXPECT_EQ(boxsterRow.Description(), L"boxster.ais: not changed");
    // A press that changes no car says no change.
    events.clear();
    // With no backup left, the second restore reports "File not found." through the presenter and
    // raises no description change.
    ASSERT_EQ(restore.DoDefaultAction(), S_OK);
    Settle();
    EXPECT_EQ(shown, std::vector<std::string>{"File not found."});
    EXPECT_TRUE(RowEvents(EVENT_OBJECT_DESCRIPTIONCHANGE).empty());

    // EXIT by "Press" closes the window, as its click does.
    const Element exit = Element::Client(PartOf(*Form1->ExitB).StandIn());
    // The window may be destroyed or only hidden; either passes the check below.
    ASSERT_EQ(exit.DoDefaultAction(), S_OK);
    Settle();
    EXPECT_FALSE(IsWindow(HandleOf(*Form1)) && IsWindowVisible(HandleOf(*Form1)));
}

TEST_F(Win32Accessibility, TheFocusEventsNameTheRowUnderTheFocus)
{
    HWND list = HandleOf(*Form1->List1);
    // Row index 1 is accessible child 2.
    Form1->List1->SetItemIndex(1);
    SetFocus(HandleOf(*Form1->LowSpeed));
    Settle();
    events.clear();
    // Tab back to the list: the current row is the one named.
    SetFocus(list);
    Settle();
    ASSERT_FALSE(RowEvents(EVENT_OBJECT_FOCUS).empty());
    EXPECT_EQ(RowEvents(EVENT_OBJECT_FOCUS).back(), 2);

    // The keys move the focus and the selection: each move named.
    events.clear();
    // From row 1: down to 2 (child 3), up to 1 (child 2), up to 0 (child 1), down to 1 (child 2).
    // Each key raises one focus and one selection event.
    for (int key : {VK_DOWN, VK_UP, VK_UP, VK_DOWN}) {
        SendMessageW(list, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        SendMessageW(list, WM_KEYUP, static_cast<WPARAM>(key), 0);
        Settle();
    }
    EXPECT_EQ(Form1->List1->ItemIndex(), 1);
    EXPECT_EQ(RowEvents(EVENT_OBJECT_FOCUS), (std::vector<LONG>{3, 2, 1, 2}));
    EXPECT_EQ(RowEvents(EVENT_OBJECT_SELECTION), (std::vector<LONG>{3, 2, 1, 2}));

    // The accessible focus and the row's state agree with the events.
    const Element whole = Element::Client(list);
    VARIANT focus;
    VariantInit(&focus);
    // The list reports its focused item as a child id, 2 for row 1.
    ASSERT_EQ(whole.Object()->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 2);
    // `second` releases its own reference.
    whole.Object()->AddRef();
    const Element second(whole.Object(), 2);
    EXPECT_EQ(second.State() & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED),
              STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED);
    // Same for `third`, which is row 2 and was left at the last move.
    whole.Object()->AddRef();
    const Element third(whole.Object(), 3);
    EXPECT_EQ(third.State() & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED), 0);
}

}  // namespace
