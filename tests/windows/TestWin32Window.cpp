// The Win32 window in its own process under Wine, started the way the program
// starts it: placement and sizes, colours read back from the drawn window,
// hover, the mode boxes' exclusion, the dialog and the error box through
// their seams, an update and restore round trip.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ErrorBox.h"
#include "IoError.h"
#include "Placement.h"
#include "QuendrixIcon.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Win32Application.h"
#include "Win32Controls.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;
using platform::BoundsOf;
using platform::HandleOf;
using platform::PartOf;

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousPresenter_ = platform::SetErrorBoxPresenter(
            [this](const std::string& caption, const std::string& text) { shown.push_back({caption, text}); });
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        platform::TOpenDialog::SetAnswerer(nullptr);
        platform::SetErrorBoxPresenter(std::move(previousPresenter_));
    }

    void Start(std::optional<std::string> answer)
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
        RedrawWindow(HandleOf(*Form1), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Settle();
        HDC dc = GetDC(nullptr);
        RECT form;
        GetWindowRect(HandleOf(*Form1), &form);
        const COLORREF colour = GetPixel(dc, form.left + x, form.top + y);
        ReleaseDC(nullptr, dc);
        return colour;
    }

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
        SendMessageW(window, down, 0, MAKELPARAM(x, y));
        SendMessageW(window, up, 0, MAKELPARAM(x, y));
        Settle();
    }

    // A left click on a control the form draws.
    static void ClickForm(int x, int y)
    {
        SendMessageW(HandleOf(*Form1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(HandleOf(*Form1), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }

    static RECT ChildRect(HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, HandleOf(*Form1), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::string> asked;

private:
    platform::ErrorBoxPresenter previousPresenter_;
};

bool SameRect(RECT r, int left, int top, int width, int height)
{
    return r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height;
}

TEST_F(Win32WindowTest, PlacementSizesTitleAndTabOrder)
{
    Start(std::nullopt);
    RECT form;
    GetWindowRect(HandleOf(*Form1), &form);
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

TEST_F(Win32WindowTest, ModeBoxesExcludeOneAnotherUnderTheMouse)
{
    Start(std::nullopt);
    HWND low = HandleOf(*Form1->LowSpeed);
    HWND med = HandleOf(*Form1->MedSpeed);
    HWND sab = HandleOf(*Form1->Sabotage);
    auto ticks = [&] {
        return std::vector<bool>{Form1->LowSpeed->Checked(), Form1->MedSpeed->Checked(), Form1->Sabotage->Checked()};
    };
    Click(low, WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false}));
    Click(med, WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    Click(med, WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false}));
    // A right click unticks the others and leaves the box as it was.
    Click(low, WM_LBUTTONDOWN, WM_LBUTTONUP);
    Click(sab, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false}));
    // The space bar runs no mouse-down handler: two boxes ticked.
    Click(low, WM_LBUTTONDOWN, WM_LBUTTONUP);
    SetFocus(med);
    SendMessageW(med, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(med, WM_KEYUP, VK_SPACE, 0);
    Settle();
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false}));
}

TEST_F(Win32WindowTest, UpdateAndRestoreRoundTripThroughTheButtons)
{
    GameFolderFixture game;
    const Bytes original = CarBytes("Alpha");
    game.AddCar("a.ais", original);
    game.AddCar("b.ais", CarBytes("Bravo"));
    Start(game.DialogFileName());
    ASSERT_EQ(Form1->List1->Count(), 2);
    EXPECT_EQ(PartOf(*Form1->List1).Item(0), "Alpha");

    // Without a row and without a mode: said, and nothing touched.
    ClickForm(380, 168);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "NFS:PU - Quendrix");
    EXPECT_EQ(shown[0].second, "No car is selected and no mode is ticked: tick a mode to change every car.");
    EXPECT_FALSE(testsupport::fs::exists(game.Car("a.OLD")));
    shown.clear();

    Form1->List1->SetItemIndex(0);
    Click(HandleOf(*Form1->Sabotage), WM_LBUTTONDOWN, WM_LBUTTONUP);
    ClickForm(380, 168);
    const Bytes patched = testsupport::ReadBytes(game.Car("a.ais"));
    for (std::size_t p = 35; p <= 283; p += 4) EXPECT_EQ(patched[p], 122) << p;
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.OLD")), original);

    ClickForm(380, 204);
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), original);
    EXPECT_FALSE(testsupport::fs::exists(game.Car("a.OLD")));
    ClickForm(380, 204);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "File not found.");
    EXPECT_TRUE(IsWindowVisible(HandleOf(*Form1)));

    // A left press released off the button fires nothing.
    SendMessageW(HandleOf(*Form1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(380, 240));
    EXPECT_EQ(Form1->ExitB->CurrentEdge(), platform::TSpeedButton::Edge::Sunken);
    SendMessageW(HandleOf(*Form1), WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    Settle();
    EXPECT_TRUE(IsWindowVisible(HandleOf(*Form1)));
    ClickForm(380, 240);
    EXPECT_FALSE(IsWindow(HandleOf(*Form1)) && IsWindowVisible(HandleOf(*Form1)));
}

// Answers every question box and records what it asked, while it lives.
class QuestionAnswer {
public:
    explicit QuestionAnswer(bool yes)
    {
        previous_ = platform::SetQuestionBoxPresenter([this, yes](const std::string&, const std::string& text) {
            asked.push_back(text);
            return yes;
        });
    }
    ~QuestionAnswer() { platform::SetQuestionBoxPresenter(std::move(previous_)); }
    QuestionAnswer(const QuestionAnswer&) = delete;
    QuestionAnswer& operator=(const QuestionAnswer&) = delete;
    std::vector<std::string> asked;

private:
    platform::QuestionBoxPresenter previous_;
};

TEST_F(Win32WindowTest, WithoutARowTheButtonsAskAndChangeOrRestoreEveryCar)
{
    GameFolderFixture game;
    const Bytes alpha = CarBytes("Alpha", 300, 1);
    const Bytes bravo = CarBytes("Bravo", 300, 2);
    game.AddCar("a.ais", alpha);
    game.AddCar("b.ais", bravo);
    Start(game.DialogFileName());
    ASSERT_EQ(Form1->List1->ItemIndex(), -1);
    Click(HandleOf(*Form1->LowSpeed), WM_LBUTTONDOWN, WM_LBUTTONUP);
    const auto files = [&] {
        return std::vector<Bytes>{testsupport::ReadBytes(game.Car("a.ais")), testsupport::ReadBytes(game.Car("b.ais"))};
    };

    {
        QuestionAnswer no(false);
        ClickForm(380, 168);
        ClickForm(380, 204);
        EXPECT_EQ(no.asked, std::vector<std::string>{"No car is selected. Change all 2 cars to Low Speed Driving?"});
    }
    EXPECT_EQ(files(), (std::vector<Bytes>{alpha, bravo}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "No car is selected and no car is changed: there is nothing to restore.");
    shown.clear();

    // Yes: every car patched after its backup, a car gone since the scan
    // named at the end.
    testsupport::fs::remove(game.Car("a.ais"));
    {
        QuestionAnswer yes(true);
        ClickForm(380, 168);
        EXPECT_EQ(yes.asked.size(), 1u);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "1 of 2 cars could not be changed:\na.ais: File not found.");
    const Bytes patched = testsupport::ReadBytes(game.Car("b.ais"));
    for (std::size_t p = 34; p <= 282; p += 4) EXPECT_EQ(patched[p], 16) << p;
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.OLD")), bravo);
    EXPECT_EQ(Form1->List1RowTip(1), "b.ais: low speed driving");
    shown.clear();

    {
        QuestionAnswer no(false);
        ClickForm(380, 204);
        EXPECT_EQ(no.asked, std::vector<std::string>{"No car is selected. Restore the 1 changed car?"});
    }
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.ais")), patched);
    {
        QuestionAnswer yes(true);
        ClickForm(380, 204);
        EXPECT_EQ(yes.asked, std::vector<std::string>{"No car is selected. Restore the 1 changed car?"});
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.ais")), bravo);
    EXPECT_FALSE(testsupport::fs::exists(game.Car("b.OLD")));
    EXPECT_TRUE(IsWindowVisible(HandleOf(*Form1)));
}

TEST_F(Win32WindowTest, WithNoGameOpenTheButtonsSayHowToOpenOne)
{
    const std::string noGame = "No game is open: start Quendrix again and choose the game's Porsche.exe.";
    GameFolderFixture game;
    // The dialog cancelled, and a name typed in it that is no game: both silent.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(game.Game() + "\\none\\Porsche.exe")}) {
        SCOPED_TRACE(answer.value_or("cancelled"));
        Start(answer);
        EXPECT_TRUE(shown.empty());
        ClickForm(380, 168);
        ClickForm(380, 204);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].second, noGame);
        EXPECT_EQ(shown[1].second, noGame);
        shown.clear();
        delete Form1;
        Form1 = nullptr;
    }
}

std::wstring ClassOf(HWND window)
{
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
        SCOPED_TRACE(static_cast<int>(&c - controls));
        ASSERT_NE(c.window, nullptr);
        EXPECT_EQ(GetParent(c.window), HandleOf(*Form1));
        EXPECT_EQ(_wcsicmp(ClassOf(c.window).c_str(), c.className), 0);
        EXPECT_EQ(TextOf(c.window), c.text);
        EXPECT_TRUE(IsWindowVisible(c.window) && IsWindowEnabled(c.window));
        const LONG style = GetWindowLongW(c.window, GWL_STYLE);
        if (c.className != std::wstring(L"ListBox")) {
            EXPECT_EQ(style & 0x1F, c.type);
        }
        // Where the control shows.
        const RECT bounds = BoundsOf(*c.control);
        const RECT placed = ChildRect(c.window);
        EXPECT_TRUE(EqualRect(&bounds, &placed));
    }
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
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    wchar_t row[64] = {};
    SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
    EXPECT_EQ(std::wstring(row), L"Bravo");
}

TEST_F(Win32WindowTest, AShortCarShowsTheErrorBeforeTheWindow)
{
    GameFolderFixture game;
    game.AddCar("a.ais", CarBytes("Alpha"));
    game.AddCar("b.ais", CarBytes("Short", 20));
    game.AddCar("c.ais", CarBytes("Charlie"));
    Start(game.DialogFileName());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "Read beyond end of file.");
    EXPECT_EQ(Form1->List1->Count(), 1);
    EXPECT_EQ(Form1->Session.CarCount, 1);
}

TEST(Win32Icon, IsMadeFromTheArtworksPicture)
{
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
    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    return RUN_ALL_TESTS();
}
