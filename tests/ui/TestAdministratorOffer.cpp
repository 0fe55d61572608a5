// When the window offers to start again as administrator, the folder it names,
// and the quoting of the game argument for the copy it starts.

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>
#endif

#include <string>
#include <utility>
#include <vector>

#include "AdministratorOffer.h"
#include "CarFilePaths.h"
#include "FolderBar.h"
#include "PrintableText.h"
#include "TestSupport.h"
#ifdef _WIN32
#include "WindowsText.h"
#endif

namespace {

// The steps replaced for one test, put back afterwards.
class ReplacedSteps {
public:
    // Installs both replaceable steps for the life of the object and keeps the steps the setters
    // hand back; each replacement adds one to looks, the folder rule also records the folder it
    // was asked about, and both give back the fixed answers passed in here.
    ReplacedSteps(bool elevated, Elevation::FolderFacts folder)
    {
        previousCheck_ = Elevation::SetElevatedCheck([this, elevated] {
            ++looks;
            return elevated;
        });
        previousRule_ = Elevation::SetFolderRule([this, folder](const std::string& carFolder) {
            ++looks;
            folders.push_back(carFolder);
            return folder;
        });
    }
    // Puts the saved steps back, so one test's replacements never reach the next test.
    ~ReplacedSteps()
    {
        Elevation::SetElevatedCheck(std::move(previousCheck_));
        Elevation::SetFolderRule(std::move(previousRule_));
    }
    // The lambdas capture this, and each object restores the saved steps when destroyed, so a copy
    // would count into another object and restore the steps a second time.
    ReplacedSteps(const ReplacedSteps&) = delete;
    ReplacedSteps& operator=(const ReplacedSteps&) = delete;

    // Calls to either step; a test sets it to zero before a stretch that must make no call.
    int looks = 0;
    // Each folder the folder rule was asked about, in call order.
    std::vector<std::string> folders;

private:
    Elevation::ElevatedCheck previousCheck_;
    Elevation::FolderRule previousRule_;
};

// Offers decides from the facts alone: the table expects an offer only for a denied access on a
// system that elevates, while not elevated, with the folder below a protected root or its rights
// denying or both, and not on a read-only volume. Rows of five values leave the read-only volume
// fact at its default.
TEST(Elevation, OfferedOnlyForADeniedAccessToAProtectedFolderWhileNotElevated)
{
    const struct {
        const char* what;
        Elevation::Facts facts;  // denied, system elevates, elevated, below a protected root, rights deny,
                                 // a read-only volume
        bool offered;
    } cases[] = {
        {"denied below a protected root", {true, true, false, true, false}, true},
        {"denied by the folder's rights", {true, true, false, false, true}, true},
        {"denied, both", {true, true, false, true, true}, true},
        {"denied, neither (a read-only car in a folder of one's own)", {true, true, false, false, false}, false},
        {"elevated already, below a root", {true, true, true, true, false}, false},
        {"elevated already, rights deny", {true, true, true, false, true}, false},
        {"another error, below a root", {false, true, false, true, false}, false},
        {"another error, rights deny", {false, true, false, false, true}, false},
        {"a system without elevation (Linux), below a root", {true, false, false, true, false}, false},
        {"a system without elevation (Linux), rights deny", {true, false, false, false, true}, false},
        // No administrator writes to a read-only volume.
        {"denied on a read-only volume below a root", {true, true, false, true, true, true}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Elevation::Offers(c.facts), c.offered) << c.what;
}

TEST(Elevation, TheFactsAreGatheredThroughTheReplaceableStepsForADeniedAccessOnly)
{
    testsupport::TempFolder folder;
    const std::string carFolder = folder.Text();
    {
        // Not elevated, with folder facts that call for an offer.
        ReplacedSteps steps(false, {true, false});
        // Windows offers; a system without elevation never does, whatever the steps say.
        EXPECT_EQ(Elevation::OffersFor(IoCode::AccessDenied, carFolder), Elevation::SystemElevates());
        // The folder rule was asked exactly once, with the car folder as given, on every system,
        // even where no offer can follow.
        EXPECT_EQ(steps.folders, std::vector<std::string>{carFolder});
        // No other failure costs a look at the token or a trial file.
        steps.looks = 0;
        EXPECT_FALSE(Elevation::OffersFor(IoCode::SharingViolation, carFolder));
        EXPECT_FALSE(Elevation::OffersFor(IoCode::FileNotFound, carFolder));
        EXPECT_EQ(steps.looks, 0);
    }
    {
        ReplacedSteps steps(true, {true, true});
        EXPECT_FALSE(Elevation::OffersFor(IoCode::AccessDenied, carFolder));
    }
    {
        ReplacedSteps steps(false, {false, false});
        // No backup could be made (File access denied).
        EXPECT_FALSE(Elevation::OffersFor(IoCode::AccessDenied, carFolder));
    }
#ifndef _WIN32
    // The expectation of the first OffersFor call above rests on this value.
    EXPECT_FALSE(Elevation::SystemElevates());
#else
    EXPECT_TRUE(Elevation::SystemElevates());
#endif
}

// ShownCarFolder joins the game folder and the fixed tail with one separator: trailing separators
// are dropped first, so a folder ending in two separators shows like one ending in one, a bare
// root gets no doubled separator, and on Windows a trailing forward slash becomes a backslash.
TEST(Elevation, TheQuestionNamesTheCarFolderAsAUserReadsIt)
{
    // The platform's separator, so every row is a real path on the system running the test.
    const char s = testsupport::TempFolder::Separator;
    const std::string tail = std::string("GAMEDATA") + s + "Simulation" + s + "AICarData";
    const struct {
        std::string game;
        std::string shown;
    } cases[] = {
        {std::string(1, s) + "games" + s + "Porsche" + s, std::string(1, s) + "games" + s + "Porsche" + s + tail},
        {std::string(1, s) + "games" + s + "Porsche" + s + s, std::string(1, s) + "games" + s + "Porsche" + s + tail},
        {std::string(1, s), std::string(1, s) + tail},
#ifdef _WIN32
        {"C:\\", "C:\\" + tail},
        {"D:\\Program Files (x86)\\EA GAMES\\Porsche/", "D:\\Program Files (x86)\\EA GAMES\\Porsche\\" + tail},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(ShownCarFolder(c.game), c.shown) << c.game;
    EXPECT_EQ(Elevation::Question("C:\\Program Files\\EA GAMES\\Porsche\\GAMEDATA\\Simulation\\AICarData"),
              "Quendrix may not change the cars in \"C:\\Program Files\\EA GAMES\\Porsche\\GAMEDATA\\Simulation\\"
              "AICarData\": this user has no right to change that folder. Start Quendrix again as administrator?");
}

// Game paths of every kind that matters to the quoting.
const struct {
    // Rows shared by the two quoting tests: each argument and its expected quoted text.
    std::string argument;
    std::string quoted;
} QuotingCases[] = {
    {"C:\\Games\\Porsche", "\"C:\\Games\\Porsche\""},
    {"C:\\Program Files (x86)\\EA GAMES\\Porsche\\", "\"C:\\Program Files (x86)\\EA GAMES\\Porsche\\\\\""},
    {"C:\\Games\\Porsche\\\\", "\"C:\\Games\\Porsche\\\\\\\\\""},
    {"\\\\server\\share\\Porsche\\", "\"\\\\server\\share\\Porsche\\\\\""},
    {"C:\\a \"b\"\\c", "\"C:\\a \\\"b\\\"\\c\""},
    {"C:\\a\\\"b", "\"C:\\a\\\\\\\"b\""},
    {"\\\\?\\C:\\Games\\\xCE\xA9mega\\", "\"\\\\?\\C:\\Games\\\xCE\xA9mega\\\\\""},
    {"", "\"\""},
};

// The rows fix the rule: the whole is wrapped in double quotes, an inner quote gets a backslash,
// the backslashes just before an inner or the closing quote are doubled, and other backslashes
// stay; a path ending in one backslash thus ends in two and the closing quote, and an empty
// argument is two quotes.
TEST(Elevation, TheGameIsQuotedForTheCommandLine)
{
    for (const auto& c : QuotingCases) EXPECT_EQ(Elevation::QuotedArgument(c.argument), c.quoted) << c.argument;
}

#ifdef _WIN32
// Splits each quoted argument, placed after a quoted program path, with CommandLineToArgvW and
// expects exactly two arguments, the second being the original text, empty one included.
TEST(Elevation, TheSystemReadsTheQuotedGameBackAsItIs)
{
    for (const auto& c : QuotingCases) {
        SCOPED_TRACE(c.argument);
        const std::wstring line = L"\"C:\\Program Files\\Quendrix\\quendrix.exe\" " +
                                  WindowsText::Wide(Elevation::QuotedArgument(c.argument));
        int count = 0;
        LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(arguments, nullptr);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(WindowsText::Utf8(arguments[0]), "C:\\Program Files\\Quendrix\\quendrix.exe");
        EXPECT_EQ(WindowsText::Utf8(arguments[1]), c.argument);
        // CommandLineToArgvW returns one allocation that the caller frees with LocalFree.
        LocalFree(arguments);
    }
}
#endif

}  // namespace
