// The car list's tips in the Win32 window: the pointer rests on a row, the
// system's tool tip comes up with the car file and its state as the files
// stand at that moment; below the last row none comes.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "CarPatcher.h"
#include "CarRestore.h"
#include "ErrorBox.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Win32Application.h"
#include "Win32Controls.h"
#include "WindowsTestSupport.h"

namespace {

using testsupport::CarBytes;
using testsupport::GameFolderFixture;
using platform::HandleOf;
using platform::PartOf;

class Win32CarTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A car file named through the ANSI code page (0xE9 is é in 1252) shows
        // by its real name.
        ASSERT_EQ(GetACP(), 1252u);
        game.AddCar("boxster.ais", CarBytes("Boxster"));
        game.AddCar("carrera.ais", CarBytes("Carrera 2.7 RS"));
        game.AddCar("turbo.ais", CarBytes("911 Turbo 3.3"));
        ASSERT_TRUE(wintest::WriteBytesAnsi(game.Game() + "GAMEDATA\\Simulation\\AICarData\\caf\xE9.ais",
                                            CarBytes("Cafe Racer")));
        // Two cars updated, one of them restored again.
        PatchCarFile(game.Game(), "carrera.ais", PatchMode::LowSpeed);
        PatchCarFile(game.Game(), "turbo.ais", PatchMode::EngineSabotage);
        RestoreCarFile(game.Game(), "turbo.ais");

        previousPresenter_ = platform::SetErrorBoxPresenter(
            [this](const std::string&, const std::string& text) { shown.push_back(text); });
        const std::string answer = game.DialogFileName();
        platform::TOpenDialog::SetAnswerer([answer](const platform::TOpenDialog&) { return answer; });
        // Away from where the list comes, which makes its tip at the pointer's first move.
        SetCursorPos(0, 0);
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        Settle();
        ASSERT_TRUE(IsWindowVisible(HandleOf(*Form1)));
        ASSERT_EQ(Form1->List1->Count(), 4);
        ASSERT_EQ(PartOf(*Form1->List1).TipHandle(), nullptr);
    }
    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        platform::TOpenDialog::SetAnswerer(nullptr);
        platform::SetErrorBoxPresenter(std::move(previousPresenter_));
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            platform::ProcessMessages();
            Sleep(20);
        }
    }

    // The text of the tip on the display; empty while none shows.
    static std::wstring ShownTip()
    {
        HWND tip = PartOf(*Form1->List1).TipHandle();
        if (!IsWindowVisible(tip)) return {};
        wchar_t text[256] = {};
        GetWindowTextW(tip, text, 256);
        return text;
    }

    // The pointer to a point of the list's client area.
    static void PointerToList(POINT at)
    {
        ClientToScreen(HandleOf(*Form1->List1), &at);
        SetCursorPos(at.x, at.y);
        Settle();
    }

    static POINT CentreOfRow(int row)
    {
        RECT r{};
        SendMessageW(HandleOf(*Form1->List1), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The row that shows a car's name.
    static int RowOf(const std::string& name)
    {
        for (int row = 0; row < Form1->List1->Count(); ++row)
            if (PartOf(*Form1->List1).Item(row) == name) return row;
        return -1;
    }

    // Waits for a tip other than the one given; its text, or empty when none
    // came within 3 s (the system's delay is half a second).
    static std::wstring TipOtherThan(const std::wstring& before)
    {
        for (int waited = 0; waited < 3000; waited += 50) {
            platform::ProcessMessages();
            const std::wstring text = ShownTip();
            if (!text.empty() && text != before) return text;
            Sleep(50);
        }
        return {};
    }

    // Rests the pointer on a row, coming from outside the list, so that the
    // tip is a new one.
    static std::wstring TipOfRow(int row)
    {
        SetCursorPos(0, 0);
        Settle();
        for (int waited = 0; waited < 3000 && !ShownTip().empty(); waited += 50) Settle();
        PointerToList(CentreOfRow(row));
        return TipOtherThan({});
    }

    GameFolderFixture game;
    std::vector<std::string> shown;

private:
    platform::ErrorBoxPresenter previousPresenter_;
};

TEST_F(Win32CarTips, EachRowsTipTellsItsFileAndState)
{
    const struct {
        const char* car;
        const wchar_t* tip;
    } cases[] = {
        {"Boxster", L"boxster.ais: not changed"},
        {"Carrera 2.7 RS", L"carrera.ais: low speed driving"},
        {"911 Turbo 3.3", L"turbo.ais: not changed"},
        // The file system's 8-bit name, shown in its own letters.
        {"Cafe Racer", L"caf\u00e9.ais: not changed"},
    };
    for (const auto& c : cases) {
        const int row = RowOf(c.car);
        ASSERT_GE(row, 0) << c.car;
        EXPECT_EQ(TipOfRow(row), c.tip) << c.car;
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(Win32CarTips, AnotherRowUnderThePointerBringsItsOwnTip)
{
    const int carrera = RowOf("Carrera 2.7 RS");
    const int turbo = RowOf("911 Turbo 3.3");
    ASSERT_EQ(std::abs(carrera - turbo), 1);
    ASSERT_EQ(TipOfRow(carrera), L"carrera.ais: low speed driving");
    // Straight onto the next row, without leaving the list.
    PointerToList(CentreOfRow(turbo));
    EXPECT_EQ(TipOtherThan(L"carrera.ais: low speed driving"), L"turbo.ais: not changed");
    PointerToList(CentreOfRow(carrera));
    EXPECT_EQ(TipOtherThan(L"turbo.ais: not changed"), L"carrera.ais: low speed driving");
}

TEST_F(Win32CarTips, TheTipIsAskedForWhenItShows)
{
    // Asked for only for the row the pointer rests on.
    std::vector<int> asked;
    platform::TRowTipEvent tipOfForm = Form1->List1->OnRowTip;
    Form1->List1->OnRowTip = [&](int row) {
        asked.push_back(row);
        return tipOfForm(row);
    };
    const int boxster = RowOf("Boxster");
    EXPECT_EQ(TipOfRow(boxster), L"boxster.ais: not changed");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked, std::vector<int>(asked.size(), boxster));

    // A change from outside shows at the next rest of the pointer.
    PatchCarFile(game.Game(), "boxster.ais", PatchMode::MediumSpeed);
    EXPECT_EQ(TipOfRow(boxster), L"boxster.ais: medium speed driving");
    EXPECT_TRUE(shown.empty());
}

// The system's own error box, shown from the window's thread and closed by OK
// from another thread once it is up, as a player would click it.
class SystemBoxCloser {
public:
    SystemBoxCloser() : owner_(GetCurrentThreadId())
    {
        thread_ = CreateThread(nullptr, 0, &SystemBoxCloser::Run, this, 0, nullptr);
    }
    ~SystemBoxCloser() { Join(); }
    SystemBoxCloser(const SystemBoxCloser&) = delete;
    SystemBoxCloser& operator=(const SystemBoxCloser&) = delete;

    // True when a box came up and was closed; false after 5 s without one.
    bool Join()
    {
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return closed_;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        auto* closer = static_cast<SystemBoxCloser*>(self);
        for (int waited = 0; waited < 5000; waited += 50) {
            HWND box = nullptr;
            EnumThreadWindows(closer->owner_, &SystemBoxCloser::IsBox, reinterpret_cast<LPARAM>(&box));
            if (box) {
                closer->closed_ = PostMessageW(box, WM_COMMAND, IDOK, 0) != 0;
                return 0;
            }
            Sleep(50);
        }
        return 0;
    }
    static BOOL CALLBACK IsBox(HWND window, LPARAM found)
    {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (!IsWindowVisible(window) || std::wstring(name) != L"#32770") return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    DWORD owner_;
    HANDLE thread_ = nullptr;
    std::atomic<bool> closed_{false};
};

TEST_F(Win32CarTips, AfterAnErrorBoxTheWindowIsActiveAndItsTipsComeAgain)
{
    SetForegroundWindow(HandleOf(*Form1));
    Settle();
    ASSERT_EQ(GetActiveWindow(), HandleOf(*Form1));
    const int boxster = RowOf("Boxster");
    ASSERT_EQ(TipOfRow(boxster), L"boxster.ais: not changed");

    // Twice: the first box must leave nothing behind that the second trips on.
    platform::ErrorBoxPresenter recording = platform::SetErrorBoxPresenter(nullptr);
    for (int box = 0; box < 2; ++box) {
        SystemBoxCloser closer;
        platform::ShowErrorBox("The car file could not be read");
        EXPECT_TRUE(closer.Join()) << "box " << box;
        Settle();
        EXPECT_EQ(GetActiveWindow(), HandleOf(*Form1)) << "box " << box;
        EXPECT_EQ(GetForegroundWindow(), HandleOf(*Form1)) << "box " << box;
        EXPECT_TRUE(IsWindowEnabled(HandleOf(*Form1))) << "box " << box;
        EXPECT_EQ(TipOfRow(boxster), L"boxster.ais: not changed") << "box " << box;
    }
    platform::SetErrorBoxPresenter(std::move(recording));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Win32CarTips, BelowTheLastRowAndForAnEmptyTextThereIsNone)
{
    const int last = Form1->List1->Count() - 1;
    RECT lastRect{}, client{};
    SendMessageW(HandleOf(*Form1->List1), LB_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&lastRect));
    GetClientRect(HandleOf(*Form1->List1), &client);
    const POINT below{(lastRect.left + lastRect.right) / 2, lastRect.bottom + 20};
    ASSERT_LT(below.y, client.bottom);
    EXPECT_EQ(PartOf(*Form1->List1).RowAt(below), -1);

    // From a row with its tip straight below the last row: the tip goes and none comes.
    ASSERT_FALSE(TipOfRow(last).empty());
    PointerToList(below);
    EXPECT_EQ(ShownTip(), L"");
    EXPECT_EQ(TipOtherThan({}), L"");

    // A row whose tip is an empty text.
    Form1->List1->OnRowTip = [](int) { return std::string(); };
    EXPECT_EQ(TipOfRow(0), L"");
}

}  // namespace
