// The words for a car folder that this user may not change, how the folder
// stands for this user, and the text of a start as administrator that failed.

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CarFailure.h"
#include "ElevationSteps.h"
#include "FolderBar.h"
#include "ProtectedFolders.h"
#include "TestSupport.h"

namespace {

// The folder rule replaced for one test, put back afterwards.
class ReplacedFolderRule {
public:
    explicit ReplacedFolderRule(Elevation::FolderFacts folder)
    {
        previous_ = Elevation::SetFolderRule([this, folder](const std::string& carFolder) {
            folders.push_back(carFolder);
            return folder;
        });
    }
    ~ReplacedFolderRule() { Elevation::SetFolderRule(std::move(previous_)); }
    ReplacedFolderRule(const ReplacedFolderRule&) = delete;
    ReplacedFolderRule& operator=(const ReplacedFolderRule&) = delete;

    std::vector<std::string> folders;

private:
    Elevation::FolderRule previous_;
};

// The failure as a batch or the window's guard takes it from what was thrown.
CarFailure Caught(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
        return FailureOf(error);
    }
}

TEST(Elevation, ADeniedAccessIsToldByTheFailuresCode)
{
    const struct {
        std::exception_ptr failure;
        const char* text;
        bool denied;
        bool refused;  // a change refused: denied, or a read-only drive
    } cases[] = {
        {std::make_exception_ptr(EInOutError(IoCode::AccessDenied)), "File access denied", true, true},
        {std::make_exception_ptr(CarDataError(
             "No backup could be made (File access denied), so the car was not changed", IoCode::AccessDenied)),
         "No backup could be made (File access denied), so the car was not changed", true, true},
        {std::make_exception_ptr(CarDataError(
             "The car could not be restored (File access denied), so its backup was kept", IoCode::AccessDenied)),
         "The car could not be restored (File access denied), so its backup was kept", true, true},
        {std::make_exception_ptr(EInOutError(IoCode::WriteProtect)), "I/O error 19: the drive is read-only", false,
         true},
        {std::make_exception_ptr(
             CarDataError("No backup could be made (I/O error 19: the drive is read-only), so the car was not changed",
                          IoCode::WriteProtect)),
         "No backup could be made (I/O error 19: the drive is read-only), so the car was not changed", false, true},
        {std::make_exception_ptr(EInOutError(IoCode::FileNotFound)), "File not found", false, false},
        {std::make_exception_ptr(EInOutError(IoCode::SharingViolation)),
         "I/O error 32: another program is using the file", false, false},
        {std::make_exception_ptr(CarDataError(
             "No backup could be made (I/O error 112: the disk is full), so the car was not changed",
             IoCode::SystemDiskFull)),
         "No backup could be made (I/O error 112: the disk is full), so the car was not changed", false, false},
        {std::make_exception_ptr(CarDataError("Select a car in the list first")), "Select a car in the list first",
         false, false},
        // A name in the text is no denial, nor is a denial's text without its code.
        {std::make_exception_ptr(CarDataError("File access denied.OLD is a folder, not a backup of the car")),
         "File access denied.OLD is a folder, not a backup of the car", false, false},
        {std::make_exception_ptr(std::runtime_error("File access denied")), "File access denied", false, false},
    };
    for (const auto& c : cases) {
        const CarFailure failure = Caught(c.failure);
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(IsAccessDenied(failure.code), c.denied) << c.text;
        EXPECT_EQ(IsRefusedChange(failure.code), c.refused) << c.text;
    }
}

TEST(Elevation, AFolderOfOnesOwnIsNotProtected)
{
    testsupport::TempFolder folder;
    const Elevation::FolderFacts facts = Elevation::FolderFactsOf(folder.Text());
    EXPECT_FALSE(facts.belowProtectedRoot);
    EXPECT_FALSE(facts.rightsDenyWriting);
    EXPECT_FALSE(facts.readOnlyVolume);
    EXPECT_EQ(Elevation::BarOfFolder(folder.Text()), Elevation::Bar::None);
}

// What follows a failure where nothing is offered: the folder named with what
// would let this user change it, only for a refused change in a folder that
// bars this user, and a read-only file system named as such.
TEST(Elevation, TheAdviceNamesTheFolderAndWhatWouldLetThisUserChangeIt)
{
#ifdef _WIN32
    const std::string rightsLine = "run it from a prompt started as administrator, or give this user the right to "
                                   "write the folder";
    const std::string rightsWindow = "start Quendrix as administrator, or give this user the right to write the "
                                     "folder";
    const std::string readOnly = "it lies on a read-only drive; make the drive writable, or copy the game to a "
                                 "folder this user may change";
#else
    const std::string rightsLine = "run it as a user who may, or give this user the right to write the folder";
    const std::string rightsWindow = "run Quendrix as a user who may, or give this user the right to write the folder";
    const std::string readOnly = "it lies on a read-only file system; mount that file system for writing, or copy "
                                 "the game to a folder this user may change";
#endif
    // No backup could be made (File access denied), and a restore that a
    // read-only drive refused.
    const int noBackup = IoCode::AccessDenied;
    const int writeProtected = IoCode::WriteProtect;
    const struct {
        const char* what;
        int failure;
        Elevation::FolderFacts folder;  // below a protected root, rights deny, read-only volume
        std::string line;               // for the command line; the window's begins with "This user"
        std::string window;
    } cases[] = {
        {"rights deny", noBackup, {false, true, false}, rightsLine, rightsWindow},
        {"rights deny, a read-only drive's text", writeProtected, {false, true, false}, rightsLine, rightsWindow},
        {"a read-only volume", writeProtected, {false, false, true}, readOnly, readOnly},
        {"a read-only volume whose rights deny too", noBackup, {true, true, true}, readOnly, readOnly},
        {"a read-only car in a folder of one's own", IoCode::AccessDenied, {false, false, false}, "", ""},
        {"below a protected root alone", noBackup, {true, false, false}, "", ""},
        {"another failure", IoCode::SharingViolation, {false, true, true}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplacedFolderRule steps(c.folder);
        const std::string line = Elevation::AdviceFor(c.failure, "cars/", "F", Elevation::Reader::CommandLine);
        const std::string window = Elevation::AdviceFor(c.failure, "cars/", "F", Elevation::Reader::Window);
        EXPECT_EQ(line, c.line.empty() ? "" : "this user may not change the car folder \"F\": " + c.line);
        EXPECT_EQ(window, c.window.empty() ? "" : "This user may not change the car folder \"F\": " + c.window);
        // Only a refused change costs a look at the folder.
        EXPECT_EQ(steps.folders.size(), IsRefusedChange(c.failure) ? 2u : 0u);
    }
}

#ifndef _WIN32
TEST(Elevation, AReadOnlyFileSystemBarsTheFolderForRootToo)
{
    testsupport::TempFolder folder;
    testsupport::TempFolder mountPoint;
    const testsupport::ReadOnlyView view(folder.Path(), mountPoint.Path() / "view");
    if (!view.Mounted()) GTEST_SKIP() << view.Why();
    const std::string seen = (mountPoint.Path() / "view").string() + "/";
    const Elevation::FolderFacts facts = Elevation::FolderFactsOf(seen);
    EXPECT_TRUE(facts.readOnlyVolume);
    EXPECT_FALSE(facts.rightsDenyWriting);
    EXPECT_EQ(Elevation::BarOfFolder(seen), Elevation::Bar::ReadOnlyVolume);
    EXPECT_EQ(Elevation::BarOfFolder(folder.Text()), Elevation::Bar::None);
}
#endif

#ifdef _WIN32
TEST(Elevation, AFolderBelowAProtectedRootIsProtectedInEachSpelling)
{
    const std::vector<std::string> roots = ProtectedRoots();
    ASSERT_FALSE(roots.empty());
    const std::string game = roots[0] + "\\EA GAMES\\Porsche\\";
    const std::string carFolder = game + "\\GAMEDATA\\Simulation\\AICarData\\";
    for (const std::string& spelled : {carFolder, "\\\\?\\" + carFolder}) {
        SCOPED_TRACE(spelled);
        EXPECT_TRUE(Elevation::FolderFactsOf(spelled).belowProtectedRoot);
    }
}
#endif

TEST(Elevation, AStartThatFailedSaysSoWithTheSystemsWords)
{
    EXPECT_EQ(Elevation::FailureText(2, "The system cannot find the file specified.\r\n"),
              "Quendrix could not be started as administrator (system error 2: The system cannot find the file "
              "specified).");
    EXPECT_EQ(Elevation::FailureText(1155, ""), "Quendrix could not be started as administrator (system error 1155).");
}

}  // namespace
