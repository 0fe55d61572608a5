// A car folder that refuses this user, in the Win32 window: the error box,
// then the question whether to start Quendrix again as administrator, and
// what Yes, No, a cancelled and a failed elevation do. Under Wine every
// process counts as elevated, so "elevated" is answered by the test; the
// protected-folder rule is the real one where the folder is really refused
// (a folder of root's, prepared by scripts/windows.sh).

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AdministratorOffer.h"
#include "ErrorBox.h"
#include "FileServices.h"
#include "FolderBar.h"
#include "IoError.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Win32Controls.h"
#include "Win32Application.h"
#include "WindowsText.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;

// The failures of a denied update before and after the car's backup, and of a
// denied restore.
const std::string NoBackup = "error: No backup could be made (File access denied), so the car was not changed.";
const std::string Denied = "error: File access denied.";
const std::string NotRestored = "error: The car could not be restored (File access denied), so its backup was kept.";

// This test program is also the program that the real elevation starts: with
// QUENDRIX_ARGUMENTS_OUT set, it writes the arguments it was given there, one
// a line in UTF-8, as soon as it starts, and ends.
const bool WroteArguments = [] {
    wchar_t out[1024] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUENDRIX_ARGUMENTS_OUT", out, 1024);
    if (length == 0 || length >= 1024) return false;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string lines;
    for (int i = 1; arguments && i < count; ++i) lines += WindowsText::Utf8(arguments[i]) + "\n";
    const std::wstring written = std::wstring(out) + L".tmp";
    testsupport::WriteBytes(written, Bytes(lines.begin(), lines.end()));
    MoveFileW(written.c_str(), out);
    ExitProcess(0);
}();

// The question as the window asks it for a game folder (with its separator).
std::string QuestionFor(const std::string& game)
{
    return "Quendrix may not change the cars in \"" + game +
           "GAMEDATA\\Simulation\\AICarData\": this user has no right to change that folder. Start Quendrix again "
           "as administrator?";
}

std::string ThisModule()
{
    wchar_t name[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, name, MAX_PATH * 4);
    return WindowsText::Utf8(name);
}

class Win32Elevation : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousError_ = platform::SetErrorBoxPresenter(
            [this](const std::string&, const std::string& text) { events.push_back("error: " + text); });
        previousQuestion_ = platform::SetQuestionBoxPresenter([this](const std::string& caption, const std::string& text) {
            events.push_back("question: " + text);
            questionCaption = caption;
            activeWhenAsked = GetActiveWindow();
            return answer;
        });
        previousCheck_ = Elevation::SetElevatedCheck([this] { return elevated; });
        previousElevator_ = Elevation::SetElevator([this](const std::string& program, const std::string& parameters) {
            elevations.push_back({program, parameters});
            return result;
        });
    }
    void TearDown() override
    {
        FileServices::SetTap({});
        delete Form1;
        Form1 = nullptr;
        platform::TOpenDialog::SetAnswerer(nullptr);
        Elevation::SetFolderRule({});
        Elevation::SetElevator(std::move(previousElevator_));
        Elevation::SetElevatedCheck(std::move(previousCheck_));
        platform::SetQuestionBoxPresenter(std::move(previousQuestion_));
        platform::SetErrorBoxPresenter(std::move(previousError_));
    }

    // The folder rule's answer for every folder.
    static void FolderIs(bool belowProtectedRoot, bool rightsDenyWriting)
    {
        Elevation::SetFolderRule([=](const std::string&) {
            return Elevation::FolderFacts{belowProtectedRoot, rightsDenyWriting};
        });
    }

    // Starts the window with the dialog answered so; none cancels it.
    void Start(std::optional<std::string> dialogFileName)
    {
        platform::TOpenDialog::SetAnswerer([dialogFileName](const platform::TOpenDialog&) { return dialogFileName; });
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        Settle();
        ASSERT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
    }

    // The first car selected and Low Speed ticked, as a user would.
    static void PickFirstCarLowSpeed()
    {
        Form1->List1->SetItemIndex(0);
        SendMessageW(platform::HandleOf(*Form1->LowSpeed), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(platform::HandleOf(*Form1->LowSpeed), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Settle();
        ASSERT_TRUE(Form1->LowSpeed->Checked());
    }

    // Every write of the car data fails with code, as a folder of another
    // user's refuses it.
    static void WritesFailWith(int code)
    {
        FileServices::SetTap([code](FileServices::Step step, const std::string&, FileServices::Handle) {
            return step == FileServices::Step::Write ? code : 0;
        });
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            platform::ProcessMessages();
            Sleep(20);
        }
    }

    static void ClickForm(int x, int y)
    {
        SendMessageW(platform::HandleOf(*Form1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(platform::HandleOf(*Form1), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Settle();
    }
    static void ClickUpdate() { ClickForm(380, 168); }
    static void ClickRestore() { ClickForm(380, 204); }

    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int row = 0; row < Form1->List1->Count(); ++row) rows.push_back(platform::PartOf(*Form1->List1).Item(row));
        return rows;
    }

    std::vector<std::string> events;
    std::string questionCaption;
    HWND activeWhenAsked = nullptr;
    bool answer = false;
    bool elevated = false;
    Elevation::Result result{Elevation::Outcome::Started, {}};
    std::vector<std::pair<std::string, std::string>> elevations;

private:
    platform::ErrorBoxPresenter previousError_;
    platform::QuestionBoxPresenter previousQuestion_;
    Elevation::ElevatedCheck previousCheck_;
    Elevation::Elevator previousElevator_;
};

TEST_F(Win32Elevation, ADeniedUpdateInAProtectedFolderAsksAndYesStartsThisProgramOnTheGame)
{
    GameFolderFixture game;
    const Bytes car = CarBytes("Alpha");
    game.AddCar("a.ais", car);
    FolderIs(true, false);
    answer = true;
    Start(game.DialogFileName());
    PickFirstCarLowSpeed();
    const HWND window = platform::HandleOf(*Form1);

    WritesFailWith(IoCode::AccessDenied);
    ClickUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{NoBackup, "question: " + QuestionFor(game.Game())}));
    EXPECT_EQ(questionCaption, "NFS:PU - Quendrix");
    EXPECT_EQ(activeWhenAsked, window);
    // This very program, with the game folder as its one argument: its
    // closing separator doubled before the closing quote.
    ASSERT_EQ(elevations.size(), 1u);
    EXPECT_EQ(elevations[0].first, ThisModule());
    EXPECT_EQ(elevations[0].second, "\"" + game.Game() + "\\\"");
    // Once the copy has started, this window closes.
    Settle();
    EXPECT_FALSE(IsWindow(window) && IsWindowVisible(window));
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), car);
}

TEST_F(Win32Elevation, NoLeavesTheWindowAsItWasAfterADeniedUpdateOrRestore)
{
    GameFolderFixture game;
    const Bytes car = CarBytes("Alpha");
    game.AddCar("a.ais", car);
    game.AddCar("b.ais", CarBytes("Bravo"));
    FolderIs(false, true);
    answer = false;
    Start(game.DialogFileName());
    PickFirstCarLowSpeed();
    // Updated once while the folder still took writes, so that a backup
    // stands for the restore.
    ClickUpdate();
    ASSERT_TRUE(events.empty());
    const Bytes patched = testsupport::ReadBytes(game.Car("a.ais"));
    ASSERT_NE(patched, car);

    WritesFailWith(IoCode::AccessDenied);
    ClickRestore();
    ClickUpdate();
    const std::string question = "question: " + QuestionFor(game.Game());
    EXPECT_EQ(events, (std::vector<std::string>{NotRestored, question, Denied, question}));
    EXPECT_TRUE(elevations.empty());
    EXPECT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
    EXPECT_EQ(GetActiveWindow(), platform::HandleOf(*Form1));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(Form1->List1->ItemIndex(), 0);
    EXPECT_TRUE(Form1->LowSpeed->Checked());
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), patched);
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.OLD")), car);

    // The folder takes writes again: the window works on.
    FileServices::SetTap({});
    ClickRestore();
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), car);
}

TEST_F(Win32Elevation, ACancelledOrFailedElevationLeavesTheWindowOpen)
{
    const std::string failure = Elevation::FailureText(2, "The system cannot find the file specified.");
    const struct {
        const char* what;
        Elevation::Result result;
        std::vector<std::string> after;  // the boxes after the error and the question
    } cases[] = {
        {"cancelled", {Elevation::Outcome::Cancelled, {}}, {}},
        {"failed", {Elevation::Outcome::Failed, failure}, {"error: " + failure}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        game.AddCar("a.ais", CarBytes("Alpha"));
        FolderIs(true, true);
        answer = true;
        result = c.result;
        events.clear();
        elevations.clear();
        Start(game.DialogFileName());
        PickFirstCarLowSpeed();
        WritesFailWith(IoCode::AccessDenied);
        ClickUpdate();
        FileServices::SetTap({});
        std::vector<std::string> expected{NoBackup, "question: " + QuestionFor(game.Game())};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(events, expected);
        EXPECT_EQ(elevations.size(), 1u);
        Settle();
        EXPECT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
        EXPECT_EQ(Rows(), std::vector<std::string>{"Alpha"});
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(Win32Elevation, NothingIsAskedWhereAnAdministratorWouldFareNoBetter)
{
    const struct {
        const char* what;
        bool elevated;
        bool protectedFolder;
        int code;
        std::vector<std::string> boxes;
    } cases[] = {
        // The folder's rights still the cause: named, with what would let this user in.
        {"elevated already", true, true, IoCode::AccessDenied, {NoBackup, "advice"}},
        {"a folder of one's own", false, false, IoCode::AccessDenied, {NoBackup}},
        {"another program uses the file", false, true, IoCode::SharingViolation,
         {"error: No backup could be made (I/O error 32: another program is using the file), so the car was not "
          "changed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolderFixture game;
        const Bytes car = CarBytes("Alpha");
        game.AddCar("a.ais", car);
        elevated = c.elevated;
        FolderIs(c.protectedFolder, c.protectedFolder);
        answer = true;
        events.clear();
        Start(game.DialogFileName());
        PickFirstCarLowSpeed();
        WritesFailWith(c.code);
        ClickUpdate();
        FileServices::SetTap({});
        std::vector<std::string> boxes = c.boxes;
        for (std::string& box : boxes)
            if (box == "advice")
                box = "error: This user may not change the car folder \"" + game.Game() +
                      "GAMEDATA\\Simulation\\AICarData\": start Quendrix as administrator, or give this user the "
                      "right to write the folder.";
        EXPECT_EQ(events, boxes);
        EXPECT_TRUE(elevations.empty());
        EXPECT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
        EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), car);
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(Win32Elevation, TheRealElevationStartsThisProgramWithTheGameAsItsOneArgument)
{
    // The system's steps, not the test's.
    auto testElevator = Elevation::SetElevator({});
    testsupport::TempFolder folder;
    const std::string game = folder.Text() + "NFS Porsche (x86) \xCE\xA9\\";
    const std::wstring out = (folder.Path() / "arguments.txt").wstring();
    SetEnvironmentVariableW(L"QUENDRIX_ARGUMENTS_OUT", out.c_str());
    const Elevation::Result result = Elevation::StartAgainAsAdministrator(game);
    SetEnvironmentVariableW(L"QUENDRIX_ARGUMENTS_OUT", nullptr);
    Elevation::SetElevator(std::move(testElevator));
    ASSERT_EQ(result.outcome, Elevation::Outcome::Started) << result.failure;
    // The child moves its whole file into place, yet under Wine a read just
    // after the move has come back empty: the read is tried again too.
    Bytes written;
    for (int waited = 0; waited < 10000; waited += 50) {
        if (testsupport::fs::exists(out) && !(written = testsupport::ReadBytes(out)).empty()) break;
        Sleep(50);
    }
    EXPECT_EQ(std::string(written.begin(), written.end()), game + "\n");
}

// The system's question box, answered by a timer that runs in its modal loop.
struct BoxSeen {
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    bool yes = false;
    bool no = false;
    bool questionIcon = false;
    bool yesIsDefault = false;
    bool found = false;
};
BoxSeen seenBox;
UINT pressedButton = IDNO;

BOOL CALLBACK FindMessageBox(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

BOOL CALLBACK LookAtIcon(HWND child, LPARAM)
{
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    seenBox.questionIcon =
        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == LoadIconA(nullptr, IDI_QUESTION);
    return FALSE;
}

void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    KillTimer(nullptr, timer);
    seenBox.found = true;
    seenBox.owner = GetWindow(box, GW_OWNER);
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seenBox.caption = text;
    // The text's static control: 0xFFFF in the system's box.
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    seenBox.text = text;
    seenBox.yes = GetDlgItem(box, IDYES) != nullptr;
    seenBox.no = GetDlgItem(box, IDNO) != nullptr;
    // Return presses the focused button.
    seenBox.yesIsDefault = GetFocus() == GetDlgItem(box, IDYES);
    // The icon's static control, whatever its number (20 on Windows, another under Wine).
    EnumChildWindows(box, LookAtIcon, 0);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(pressedButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, pressedButton)));
}

TEST_F(Win32Elevation, TheSystemsQuestionBoxBelongsToTheWindowWithYesAndNo)
{
    Start(std::nullopt);
    // The system's own box, in place of the test's.
    auto testQuestion = platform::SetQuestionBoxPresenter({});
    for (const UINT button : {IDNO, IDYES}) {
        seenBox = BoxSeen();
        pressedButton = button;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerTheBox);
        const bool yes = platform::AskQuestion("Start Quendrix again as administrator?");
        KillTimer(nullptr, timer);
        ASSERT_TRUE(seenBox.found);
        EXPECT_EQ(yes, button == IDYES);
        EXPECT_EQ(seenBox.owner, platform::HandleOf(*Form1));
        EXPECT_EQ(seenBox.caption, L"NFS:PU - Quendrix");
        EXPECT_EQ(seenBox.text, L"Start Quendrix again as administrator?");
        EXPECT_TRUE(seenBox.yes);
        EXPECT_TRUE(seenBox.no);
        EXPECT_TRUE(seenBox.questionIcon);
        EXPECT_TRUE(seenBox.yesIsDefault);
        // Active again once the box has gone.
        Settle();
        EXPECT_EQ(GetActiveWindow(), platform::HandleOf(*Form1));
    }
    platform::SetQuestionBoxPresenter(std::move(testQuestion));
}

// For real: a car folder that this (ordinary Unix) user may not write, which
// Wine refuses as Windows refuses a protected folder: the scan reads every
// car all the same, and the row tips their states; UPDATE shows its error,
// then, not elevated, the question, and elevated, the box that names the
// folder and what would let this user change it.
TEST_F(Win32Elevation, AFolderOfAnotherUserRefusedForRealIsListedAndUpdateAsksOrSaysWhatToDo)
{
    const char* denied = std::getenv("QUENDRIX_DENIED_GAME");
    if (!denied || !*denied) GTEST_SKIP() << "QUENDRIX_DENIED_GAME is not set; scripts/windows.sh prepares it";
    const std::string game = std::string(denied) + "\\";
    const std::string carPath = game + "GAMEDATA\\Simulation\\AICarData\\carrera.ais";
    const Bytes before = testsupport::ReadBytes(WindowsText::Wide(carPath));
    ASSERT_FALSE(before.empty());
    // The real rule: the folder's rights, as a trial file meets them.
    ASSERT_TRUE(Elevation::FolderFactsOf(game + "\\GAMEDATA\\Simulation\\AICarData\\").rightsDenyWriting);
    const std::string question = "question: " + QuestionFor(game);
    const std::string advice = "error: This user may not change the car folder \"" + game +
                               "GAMEDATA\\Simulation\\AICarData\": start Quendrix as administrator, or give this "
                               "user the right to write the folder.";
    for (const bool asElevated : {false, true}) {
        SCOPED_TRACE(asElevated ? "elevated" : "not elevated");
        elevated = asElevated;
        answer = false;
        events.clear();
        Start(game + "Porsche.exe");
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Boxster \xC3\x89" "dition", "Carrera 2.7 RS",
                                                    "GT1 Stra\xC3\x9F" "enversion", "356 Speedster", "550 Spyder",
                                                    "911 Turbo 3.3"}));
        EXPECT_EQ(Form1->List1RowTip(1), "carrera.ais: not changed");
        PickFirstCarLowSpeed();
        ClickUpdate();
        EXPECT_EQ(events, (std::vector<std::string>{NoBackup, asElevated ? advice : question}));
        EXPECT_TRUE(elevations.empty());
        EXPECT_TRUE(IsWindowVisible(platform::HandleOf(*Form1)));
        EXPECT_EQ(testsupport::ReadBytes(WindowsText::Wide(carPath)), before);
        delete Form1;
        Form1 = nullptr;
    }
}

}  // namespace
