// The Win32 window in its own process under Wine, started the way the program
// starts it: the behaviours both windows share (tests/ui/WindowCases.h), and
// placement and sizes, colours read back from the drawn window, hover and
// what a screen reader reads, which are the Win32 window's own.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ErrorBox.h"
#include "Placement.h"
#include "QuendrixIcon.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Win32Application.h"
#include "Win32Controls.h"
#include "WindowCases.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;
using platform::BoundsOf;
using platform::HandleOf;
using platform::PartOf;

// The Win32 window under the shared cases, and the fixture of its own tests.
class Win32WindowTest : public ::testing::Test, public windowcases::WindowDriver {
protected:
    // Swaps in an error-box presenter that records each caption and text in shown instead of
    // showing a box, and keeps the one it replaces so TearDown can put it back.
    void SetUp() override
    {
        previousPresenter_ = platform::SetErrorBoxPresenter(
            [this](const std::string& caption, const std::string& text) { shown.push_back({caption, text}); });
    }
    // Close runs first, while this fixture's answerer and presenter are still set, so anything
    // done as the form is deleted still goes through them; after that, both hooks are put back.
    void TearDown() override
    {
        Close();
        platform::TOpenDialog::SetAnswerer(nullptr);
        platform::SetErrorBoxPresenter(std::move(previousPresenter_));
    }

    // Every open dialog the form asks for is answered with the same answer, and its title is
    // recorded in asked. The form is then created and shown the way the program does it, and
    // Settle lets its first messages run before any check.
    void Start(const std::optional<std::string>& answer) override
    {
        platform::TOpenDialog::SetAnswerer([this, answer](const platform::TOpenDialog& dialog) {
            asked.push_back(dialog.Title);
            return answer;
        });
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        Settle();
        // Wine now and then keeps a window off the display: say so first.
        ASSERT_TRUE(IsWindowVisible(HandleOf(*Form1)));
    }

    // Five rounds of pumping messages with a 20 ms sleep after each, about 100 ms in all, so
    // posted and paint messages are handled before the caller looks at the window.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            platform::ProcessMessages();
            Sleep(20);
        }
    }

    // The colour drawn at a point of the form, read back from the screen.
    static COLORREF PixelAt(int x, int y)
    {
        // Forces an immediate repaint of the form and all its children so the screen holds the
        // current drawing. The point is relative to the form's window rectangle: (150, 200) on a
        // form at (100, 50) reads screen pixel (250, 250). GetDC(nullptr) is the whole screen's
        // DC, released once the pixel is read.
        RedrawWindow(HandleOf(*Form1), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Settle();
        HDC dc = GetDC(nullptr);
        RECT form;
        GetWindowRect(HandleOf(*Form1), &form);
        const COLORREF colour = GetPixel(dc, form.left + x, form.top + y);
        ReleaseDC(nullptr, dc);
        return colour;
    }

    // Moves the real cursor, relative to the form's window rectangle, then settles so the form's
    // hover handling has run before anything is checked.
    static void PointerTo(int x, int y)
    {
        RECT form;
        GetWindowRect(HandleOf(*Form1), &form);
        SetCursorPos(form.left + x, form.top + y);
        Settle();
    }

    // A press and release of a mouse button on a control's own window.
    static void Click(HWND window, UINT down, UINT up, int x = 5, int y = 5)
    {
        // Both messages are sent synchronously; the default (5, 5) is in the control's own client
        // coordinates.
        SendMessageW(window, down, 0, MAKELPARAM(x, y));
        SendMessageW(window, up, 0, MAKELPARAM(x, y));
        Settle();
    }

    // A left click on a control the form draws.
    static void ClickForm(int x, int y)
    {
        // MK_LBUTTON goes with the press only: at the release no button is down any more.
        SendMessageW(HandleOf(*Form1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(HandleOf(*Form1), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }

    // Converts the child's screen rectangle to form client coordinates; with a count of 2, the
    // RECT is read as two POINTs, (left, top) and (right, bottom).
    static RECT ChildRect(HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, HandleOf(*Form1), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // Nulling Form1 after the delete makes Visible report false and makes a second Close, as in
    // TearDown, delete nullptr, which does nothing.
    void Close() override
    {
        delete Form1;
        Form1 = nullptr;
    }

    // Short-circuits in order: no form, a window already destroyed, then real visibility.
    bool Visible() const override
    {
        return Form1 && IsWindow(HandleOf(*Form1)) && IsWindowVisible(HandleOf(*Form1));
    }

    std::vector<std::string> Rows() const override
    {
        std::vector<std::string> rows;
        // Text of each row from 0 to Count - 1, read through the list's own part.
        for (int i = 0; i < Form1->List1->Count(); ++i) rows.push_back(PartOf(*Form1->List1).Item(i));
        return rows;
    }

    void ClickRow(int row) override
    {
        // The list box reports the row's rectangle and the click lands at its centre: a rectangle
        // of 0,16 to 177,32 gives (88, 24). For a row the list box rejects, r stays zeroed and the
        // click lands at (0, 0).
        HWND list = HandleOf(*Form1->List1);
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        Click(list, WM_LBUTTONDOWN, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Low, medium, then sabotage: the Ticks index order that ShownTicks and SetTicks rely on.
    static std::array<platform::TCheckBox*, 3> ModeBoxes()
    {
        return {Form1->LowSpeed, Form1->MedSpeed, Form1->Sabotage};
    }

    windowcases::Ticks ShownTicks() const override
    {
        const auto boxes = ModeBoxes();
        return {boxes[0]->Checked(), boxes[1]->Checked(), boxes[2]->Checked()};
    }

    void SetTicks(const windowcases::Ticks& ticks) override
    {
        const auto boxes = ModeBoxes();
        // Sets each box directly by index, with no click involved.
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetChecked(ticks[i]);
        Settle();
    }

    void OnBox(int index, windowcases::BoxAction action) override
    {
        using windowcases::BoxAction;
        const auto boxes = ModeBoxes();
        // The index selects a box from ModeBoxes, so it must be 0 to 2.
        HWND box = HandleOf(*boxes[static_cast<std::size_t>(index)]);
        switch (action) {
        case BoxAction::LeftClick: Click(box, WM_LBUTTONDOWN, WM_LBUTTONUP); break;
        case BoxAction::RightClick: Click(box, WM_RBUTTONDOWN, WM_RBUTTONUP); break;
        case BoxAction::MiddleClick: Click(box, WM_MBUTTONDOWN, WM_MBUTTONUP); break;
        case BoxAction::LeftPressReleasedOutside:
            // Below the box, in its own coordinates.
            SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            // The pointer moves with the button held and the release happens at (100, 120), far
            // below a box 25 pixels high.
            SendMessageW(box, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 120));
            SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(100, 120));
            Settle();
            break;
        case BoxAction::TabThenSpace: {
            // Works for index 1 or 2: it starts from the box before and lets the dialog tab order
            // move the focus on, and the assertion checks that the tab landed on this box.
            HWND before = HandleOf(*boxes[static_cast<std::size_t>(index - 1)]);
            SetFocus(before);
            SetFocus(GetNextDlgTabItem(HandleOf(*Form1), before, FALSE));
            ASSERT_EQ(GetFocus(), box);
            // Space pressed and released on the focused box, as the keyboard would send it.
            SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0);
            SendMessageW(box, WM_KEYUP, VK_SPACE, 0);
            Settle();
            break;
        }
        }
    }

    // Where the form draws each button.
    static POINT ButtonPoint(windowcases::Button button)
    {
        // x = 380 lies within the buttons' 286 to 482 span; 168, 204 and 240 fall inside the
        // Update (152 to 185), Restore (188 to 221) and Exit (224 to 257) rows. Exit breaks out to
        // the final return, so every value gets a point.
        switch (button) {
        case windowcases::Button::Update: return {380, 168};
        case windowcases::Button::Restore: return {380, 204};
        case windowcases::Button::Exit: break;
        }
        return {380, 240};
    }

    void Click(windowcases::Button button) override
    {
        const POINT at = ButtonPoint(button);
        ClickForm(at.x, at.y);
    }

    void Hold(windowcases::Button button) override
    {
        const POINT at = ButtonPoint(button);
        // Only the press, with no Settle: the test goes on to ReleaseOffTheButtons while the
        // button is held.
        SendMessageW(HandleOf(*Form1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }

    void ReleaseOffTheButtons() override
    {
        // (100, 100) lies left of x = 286, inside none of the buttons.
        SendMessageW(HandleOf(*Form1), WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        Settle();
    }

    // What the error presenter and the open dialog answerer recorded, in order.
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::string> asked;

private:
    platform::ErrorBoxPresenter previousPresenter_;
};

// The behaviours both windows share, on the Win32 window.
class Win32WindowCase : public Win32WindowTest, public ::testing::WithParamInterface<windowcases::Case> {};

TEST_P(Win32WindowCase, Runs)
{
    // Each shared case drives this window through the WindowDriver overrides above.
    GetParam().run(*this);
}

// One test per shared case, named after the case.
INSTANTIATE_TEST_SUITE_P(Win32Window, Win32WindowCase, ::testing::ValuesIn(windowcases::Cases()),
                         [](const ::testing::TestParamInfo<windowcases::Case>& info) { return std::string(info.param.name); });

bool SameRect(RECT r, int left, int top, int width, int height)
{
    // Compares width and height rather than right and bottom, so the expectations read as left,
    // top, width, height.
    return r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height;
}

TEST_F(Win32WindowTest, PlacementSizesTitleAndTabOrder)
{
    Start(std::nullopt);
    RECT form;
    GetWindowRect(HandleOf(*Form1), &form);
    // The 502 by 307 form is expected at the centre position the platform computes for that size.
    const platform::TPoint centre = platform::DesktopCentrePosition(502, 307);
    EXPECT_TRUE(SameRect(form, centre.x, centre.y, 502, 307));
    // No frame, no caption, a taskbar button with the application title.
    const LONG_PTR style = GetWindowLongPtrW(HandleOf(*Form1), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(GetWindowLongPtrW(HandleOf(*Form1), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    wchar_t title[64];
    GetWindowTextW(HandleOf(*Form1), title, 64);
    EXPECT_EQ(std::wstring(title), L"NFS:PU - Quendrix");
    // Start was given no folder, and exactly one dialog was asked for.
    EXPECT_EQ(asked, std::vector<std::string>{"Select the directory where NFS Porsche is located"});

    EXPECT_TRUE(SameRect(ChildRect(HandleOf(*Form1->List1)), 32, 56, 177, 193));
    EXPECT_TRUE(SameRect(ChildRect(HandleOf(*Form1->LowSpeed)), 272, 48, 217, 25));
    EXPECT_TRUE(SameRect(ChildRect(HandleOf(*Form1->MedSpeed)), 272, 72, 217, 25));
    EXPECT_TRUE(SameRect(ChildRect(HandleOf(*Form1->Sabotage)), 272, 96, 217, 25));
    EXPECT_TRUE(SameRect(BoundsOf(*Form1->Update), 286, 152, 196, 33));
    EXPECT_TRUE(SameRect(BoundsOf(*Form1->Restore), 286, 188, 196, 33));
    EXPECT_TRUE(SameRect(BoundsOf(*Form1->ExitB), 286, 224, 196, 33));
    wchar_t caption[64];
    GetWindowTextW(HandleOf(*Form1->LowSpeed), caption, 64);
    EXPECT_EQ(std::wstring(caption), L" Low Speed Driving - max. 100Km/h* ");

    // The focus on the list; Tab walks the list and the three boxes, no button.
    EXPECT_EQ(GetFocus(), HandleOf(*Form1->List1));
    // Four steps of tab order from the list. The fifth step must wrap back to the list, which
    // shows that no button is a tab stop.
    std::vector<HWND> chain;
    HWND at = HandleOf(*Form1->List1);
    for (int i = 0; i < 4; ++i) {
        chain.push_back(at);
        at = GetNextDlgTabItem(HandleOf(*Form1), at, FALSE);
    }
    EXPECT_EQ(chain, (std::vector<HWND>{HandleOf(*Form1->List1), HandleOf(*Form1->LowSpeed),
                                        HandleOf(*Form1->MedSpeed), HandleOf(*Form1->Sabotage)}));
    EXPECT_EQ(at, HandleOf(*Form1->List1));
}

TEST_F(Win32WindowTest, ColoursReadBackFromTheDrawnWindow)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Alpha"));
    Start(game.DialogFileName());
    // The pointer is moved clear first so no hover colour changes what is drawn.
    PointerTo(5, 150);  // away from every control
    struct Spot {
        const char* where;
        int x, y;
        COLORREF colour;
    };
    const Spot spots[] = {
        {"list background", 150, 200, RGB(241, 186, 20)},
        {"mode box background", 480, 60, RGB(155, 0, 0)},
    };
    // Each spot must match its colour exactly; the bar at the top only gets a range of plus or
    // minus 20 on red and green, and its blue is not checked.
    for (const Spot& spot : spots) EXPECT_EQ(PixelAt(spot.x, spot.y), spot.colour) << spot.where;
    // The background picture shows where no control lies: its grey bar at the top.
    const COLORREF top = PixelAt(200, 1);
    EXPECT_NEAR(GetRValue(top), 118, 20);
    EXPECT_NEAR(GetGValue(top), 118, 20);
}

TEST_F(Win32WindowTest, HoverColoursFollowThePointer)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Alpha"));
    Start(game.DialogFileName());
    PointerTo(5, 150);
    // With the pointer on no control, the list text is grey and the box text white; each control's
    // hover colour follows.
    EXPECT_EQ(Form1->List1->FontColor(), clGray);
    EXPECT_EQ(Form1->LowSpeed->FontColor(), clWhite);
    PointerTo(100, 150);
    EXPECT_EQ(Form1->List1->FontColor(), clBlack);
    // Straight from the list onto a mode box: the list lets go first.
    PointerTo(400, 60);
    EXPECT_EQ(Form1->List1->FontColor(), clGray);
    EXPECT_EQ(Form1->LowSpeed->FontColor(), clYellow);
    PointerTo(400, 110);
    EXPECT_EQ(Form1->LowSpeed->FontColor(), clWhite);
    EXPECT_EQ(Form1->Sabotage->FontColor(), clYellow);
    // Over a flat button: its raised edge.
    PointerTo(380, 170);
    EXPECT_EQ(Form1->Sabotage->FontColor(), clWhite);
    EXPECT_EQ(Form1->Update->CurrentEdge(), platform::TSpeedButton::Edge::Raised);
    PointerTo(5, 150);
    EXPECT_EQ(Form1->Update->CurrentEdge(), platform::TSpeedButton::Edge::None);
}

std::wstring ClassOf(HWND window)
{
    // The buffer is zeroed, so a failed call returns an empty string.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST_F(Win32WindowTest, EveryControlHasTheClassAndTheTextAScreenReaderReads)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Alpha"));
    game.AddCar("b.ais", CarBytes("Bravo"));
    Start(game.DialogFileName());
    struct Expected {
        platform::TControlBase* control;
        HWND window;
        const wchar_t* className;
        LONG type;  // the style's type bits
        const wchar_t* text;
    };
    // A screen reader's first question, which makes the stand-ins.
    SendMessageW(HandleOf(*Form1), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    const Expected controls[] = {
        {Form1->Update, PartOf(*Form1->Update).StandIn(), L"Button", BS_OWNERDRAW, L"UPDATE THIS CAR"},
        {Form1->Restore, PartOf(*Form1->Restore).StandIn(), L"Button", BS_OWNERDRAW, L"RESTORE ORIG. SETTINGS"},
        {Form1->ExitB, PartOf(*Form1->ExitB).StandIn(), L"Button", BS_OWNERDRAW, L"EXIT"},
        {Form1->Label1, PartOf(*Form1->Label1).StandIn(), L"Static", SS_LEFT, L"Quendrix"},
        {Form1->LowSpeed, HandleOf(*Form1->LowSpeed), L"Button", BS_AUTOCHECKBOX,
         L" Low Speed Driving - max. 100Km/h* "},
        {Form1->MedSpeed, HandleOf(*Form1->MedSpeed), L"Button", BS_AUTOCHECKBOX,
         L" Medium Speed Driving - max. 150Km/h*"},
        {Form1->Sabotage, HandleOf(*Form1->Sabotage), L"Button", BS_AUTOCHECKBOX,
         L" Engine sabotage - The car won't start"},
        {Form1->List1, HandleOf(*Form1->List1), L"ListBox", 0, L"Opponent cars"},
    };
    for (const Expected& c : controls) {
        // Each failure is labelled with its entry's index in controls.
        SCOPED_TRACE(static_cast<int>(&c - controls));
        ASSERT_NE(c.window, nullptr);
        EXPECT_EQ(GetParent(c.window), HandleOf(*Form1));
        // Class names are compared without regard to case.
        EXPECT_EQ(_wcsicmp(ClassOf(c.window).c_str(), c.className), 0);
        EXPECT_EQ(TextOf(c.window), c.text);
        EXPECT_TRUE(IsWindowVisible(c.window) && IsWindowEnabled(c.window));
        const LONG style = GetWindowLongW(c.window, GWL_STYLE);
        if (c.className != std::wstring(L"ListBox")) {
            // The low five bits hold the type for both buttons and statics; the list box is
            // skipped, and its entry holds 0.
            EXPECT_EQ(style & 0x1F, c.type);
        }
        // Where the control shows.
        const RECT bounds = BoundsOf(*c.control);
        const RECT placed = ChildRect(c.window);
        // The window each control answers with must lie exactly where the control says it is
        // drawn.
        EXPECT_TRUE(EqualRect(&bounds, &placed));
    }
    // rfind from position 0 returns 0 only when the text starts with the given prefix.
    EXPECT_EQ(TextOf(PartOf(*Form1->Label2).StandIn()).rfind(L"Quendrix ", 0), 0u);

    // The stand-ins of the drawn controls take no focus and no mouse: the
    // form under them does, as before.
    for (platform::TSpeedButton* button : {Form1->Update, Form1->Restore, Form1->ExitB}) {
        HWND standIn = PartOf(*button).StandIn();
        EXPECT_FALSE(GetWindowLongW(standIn, GWL_STYLE) & WS_TABSTOP);
        EXPECT_EQ(SendMessageW(standIn, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
        RECT screen;
        GetWindowRect(standIn, &screen);
        EXPECT_EQ(WindowFromPoint({screen.left + 3, screen.top + 3}), HandleOf(*Form1));
    }
    // Arrow keys on the last mode box stay among the list and the boxes.
    EXPECT_EQ(GetNextDlgGroupItem(HandleOf(*Form1), HandleOf(*Form1->Sabotage), FALSE), HandleOf(*Form1->List1));
    EXPECT_EQ(GetNextDlgGroupItem(HandleOf(*Form1), HandleOf(*Form1->List1), TRUE), HandleOf(*Form1->Sabotage));

    // The list: each row's name, as the list box itself answers.
    HWND list = HandleOf(*Form1->List1);
    // Two cars were put in the game folder, so the list box holds two rows; row 1 is the second.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    wchar_t row[64] = {};
    SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
    EXPECT_EQ(std::wstring(row), L"Bravo");
}

TEST(Win32Icon, IsMadeFromTheArtworksPicture)
{
    // GetIconInfo creates colour and mask bitmaps that the caller owns, so both are deleted along
    // with the icon. A null picture gives a null icon.
    HICON icon = platform::IconFromXpm(QuendrixIconXpm);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    EXPECT_EQ(platform::IconFromXpm(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest runs first and removes its own flags from argc and argv. The application then
    // lives for every test, with the title and icon the program sets.
    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    return RUN_ALL_TESTS();
}
