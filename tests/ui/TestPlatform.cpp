// The framework layer on its own: placement, the error box, the open dialog.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>

#include "CarFailure.h"
#include "Placement.h"
#include "QtApplication.h"
#include "QtOpenDialog.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

// Each case lists the monitors and where the top-left corner of a 502 by 307 window must land. The
// expected point is the spanning rectangle's size less the window's, halved and rounded down: on
// 1024 by 768, (1024 - 502) div 2 = 261 and (768 - 307) div 2 = 230.
TEST(Placement, FormGoesToTheCentreOfTheWholeDesktop)
{
    using platform::TPoint;
    using platform::TRect;
    struct Case {
        std::vector<TRect> monitors;
        TPoint expected;
    };
    // Side by side the monitors span 3840 wide, so x is (3840 - 502) div 2 = 1669. Stacked they
    // span 2160 high, so y is (2160 - 307) div 2 = 926. On 400 by 300 both differences are
    // negative and the result is 0.
    const Case cases[] = {
        {{TRect{0, 0, 1024, 768}}, TPoint{261, 230}},
        {{TRect{0, 0, 1920, 1080}}, TPoint{709, 386}},
        // Two monitors side by side: the window straddles them.
        {{TRect{0, 0, 1920, 1080}, TRect{1920, 0, 1920, 1080}}, TPoint{1669, 386}},
        // A monitor above the first: the spanning rectangle counts from (0, 0).
        {{TRect{0, 0, 1920, 1080}, TRect{0, -1080, 1920, 1080}}, TPoint{709, 926}},
        // Odd sizes round down, as div does.
        {{TRect{0, 0, 1025, 769}}, TPoint{261, 231}},
        // A desktop smaller than the window: never off the top or the left.
        {{TRect{0, 0, 400, 300}}, TPoint{0, 0}},
        // No monitor known: the top-left corner.
        {{}, TPoint{0, 0}},
    };
    for (const Case& c : cases) {
        const TPoint at = platform::DesktopCentrePosition(c.monitors, 502, 307);
        // The message names the monitor count and the point found, since the cases carry no names
        // of their own.
        EXPECT_EQ(at, c.expected) << c.monitors.size() << " monitors: " << at.x << ", " << at.y;
    }
}

// The dialog sits at half the free width from the monitor's left and a third of the free height
// from its top, rounded down: (1024 - 600) / 2 = 212 and (768 - 400) / 3 = 122. On the monitor at
// x 1920 that gives 1920 + (1280 - 625) / 2 = 2247 and (1024 - 412) / 3 = 204.
TEST(Placement, DialogIsCentredAcrossAndAThirdDown)
{
    EXPECT_EQ(platform::DialogPosition(platform::TRect{0, 0, 1024, 768}, 600, 400), (platform::TPoint{212, 122}));
    EXPECT_EQ(platform::DialogPosition(platform::TRect{1920, 0, 1280, 1024}, 625, 412), (platform::TPoint{2247, 204}));
}

TEST(ErrorBox, WhatAHandlerThrowsIsShownUnderTheTitleAndTheProgramGoesOn)
{
    // Gathers the caption and text of each error box for the checks below, for the whole test.
    uitest::ErrorRecorder errors;
    // The rule the window gives the box: the car data's full stop.
    platform::SetMessageRule(ShownErrorText);
    // Counts runs of the last handler, which shows that the four handlers that threw did not stop
    // the calls after them.
    int ranAfter = 0;
    // Each RunGuarded call catches what its handler throws: a library I/O error, a car-data error,
    // a standard exception and a plain int.
    platform::RunGuarded([] { throw EInOutError(IoCode::FileNotFound); });
    platform::RunGuarded([] { throw CarDataError("No backup could be made (Disk full), so the car was not changed"); });
    platform::RunGuarded([] { throw std::runtime_error("Unable to insert a line"); });
    platform::RunGuarded([] { throw 42; });
    platform::RunGuarded([&] { ++ranAfter; });

    EXPECT_EQ(ranAfter, 1);
    // One box for each handler that threw, and none for the one that returned.
    ASSERT_EQ(errors.shown.size(), 4u);
    for (const uitest::ShownError& shown : errors.shown) EXPECT_EQ(shown.caption, "NFS:PU - Quendrix");
    EXPECT_EQ(errors.shown[0].text, "File not found.");
    // The rule adds the full stop to texts that lack one, as the car-data and runtime_error
    // messages show.
    EXPECT_EQ(errors.shown[1].text, "No backup could be made (Disk full), so the car was not changed.");
    EXPECT_EQ(errors.shown[2].text, "Unable to insert a line.");
    // Anything thrown that is not an exception class gets one fixed generic text.
    EXPECT_EQ(errors.shown[3].text, "An unexpected error occurred.");
}

TEST(ErrorBox, DefaultBoxHasTheStopIconOneOkButtonAndIsModal)
{
    // With no form open the box has no parent; TestWindow checks that the window becomes its
    // parent once it exists.
    std::unique_ptr<QMessageBox> box = platform::CreateErrorBox("NFS:PU - Quendrix", "File not found.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle(), "NFS:PU - Quendrix");
    EXPECT_EQ(box->text(), "File not found.");
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->parent(), nullptr);
}

// The filter string is a description, a bar and a pattern. The dialog shows the description and
// matches names with the pattern.
TEST(OpenDialog, RealDialogOpensInTheWorkingFolderAndListsOnlyPorscheExe)
{
    platform::TOpenDialog settings;
    settings.Title = "Select the directory where NFS Porsche is located";
    settings.Filter = "Porsche.exe|porsche.exe";
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);

    EXPECT_EQ(dialog->windowTitle(), "Select the directory where NFS Porsche is located");
    // Compared as canonical paths, so symbolic links and trailing separators do not matter.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // A typed name need not exist; one file at a time.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    // The bar-separated filter becomes exactly one name filter, not two.
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    // Shown by its description alone.
    EXPECT_EQ(dialog->selectedNameFilter(), "Porsche.exe");

    const QString filter = dialog->nameFilters().first();
    EXPECT_TRUE(filter.startsWith("Porsche.exe ("));
    // Takes the text after the first opening parenthesis and drops the closing one at the end:
    // from "Porsche.exe (x)" it keeps "x".
    const QString pattern = filter.section('(', 1).chopped(1);
    // The expression built here is case-sensitive and anchored to the whole name. So the pattern
    // itself must allow every case, and it must reject longer names such as porsche.exe.bak.
    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const char* name : {"porsche.exe", "Porsche.exe", "PORSCHE.EXE"}) EXPECT_TRUE(matcher.match(name).hasMatch()) << name;
    for (const char* name : {"porsche.exe.bak", "porsche1.exe", "setup.exe"})
        EXPECT_FALSE(matcher.match(name).hasMatch()) << name;
}

// The dialog's list of found places, once the search has filled it.
QComboBox* FoundPlaces(QFileDialog& dialog)
{
    // Null when the dialog was made without a finder; the loop below then does not run.
    auto* list = dialog.findChild<QComboBox*>("foundPlaces");
    QElapsedTimer waited;
    waited.start();
    // Waits at most 5 seconds, handling events in 20 ms slices so the search's result can reach
    // the list. It stops as soon as the list is enabled or its placeholder changes.
    while (list && !list->isEnabled() && list->placeholderText() == "Searching..." && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return list;
}

TEST(OpenDialog, ThePlacesFoundWhileItShowsAreOfferedByTheirNamesAndAPickOpensOne)
{
    namespace fs = testsupport::fs;
    // Two fake installs under a throwaway folder. Only the first holds files, so the pick below
    // has something to select.
    testsupport::TempFolder games;
    const std::string first = (games.Path() / ".wine/drive_c/Program Files/EA GAMES/Porsche").string();
    const std::string second = (games.Path() / "Games/Heroic/Prefixes/default/NFS/drive_c/GOG Games/Porsche").string();
    fs::create_directories(first);
    fs::create_directories(second);
    testsupport::WriteBytes(fs::path(first) / "PORSCHE.EXE", {1});
    testsupport::WriteBytes(fs::path(first) / "Setup.exe", {1});
    platform::TOpenDialog settings;
    settings.Title = "Select the directory where NFS Porsche is located";
    settings.Filter = "Porsche.exe|porsche.exe";
    settings.PlacesLabel = "Games found:";
    std::atomic<bool> asked{false};
    // The flag is atomic because the finder is handed to the dialog, which may call it from
    // another thread. The third place repeats the first path under a different name.
    settings.FindPlaces = [&](const std::atomic<bool>&) {
        asked = true;
        return std::vector<platform::TOpenDialog::Place>{
            {first, "Porsche (Wine prefix ~/.wine)"}, {second, "Porsche (Heroic)"}, {first, "again"}};
    };
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    // The dialog does not wait for the search: it is there at once, in its folder.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
    QComboBox* list = FoundPlaces(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(asked);
    // The repeated path is dropped, and the name it first came with is kept.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Porsche (Wine prefix ~/.wine)");
    EXPECT_EQ(list->itemText(1), "Porsche (Heroic)");
    // Each entry's tooltip carries its full path.
    EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(second));
    EXPECT_TRUE(list->isEnabled());
    // Nothing is chosen for the user: there is no current entry, and the placeholder gives the
    // count of places.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText(), "2 found: choose one");
    EXPECT_EQ(list->accessibleName(), "Games found");
    // Labelled in the dialog, as its other rows are.
    const auto labels = dialog->findChildren<QLabel*>();
    // The row's label is the QLabel whose buddy is the list.
    const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == list; });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text(), "Games found:");
    // The side bar holds the dialog's own places alone.
    EXPECT_EQ(dialog->sidebarUrls(), (QList<QUrl>{QUrl("file:"), QUrl::fromLocalFile(QDir::homePath())}));

    // Setting the index alone emits no activated signal, so the test emits it as a user's pick
    // would.
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(QString::fromStdString(first)).canonicalPath());
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    // Of PORSCHE.EXE and Setup.exe in that folder, only the executable that matches the filter is
    // selected.
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), "PORSCHE.EXE");
}

TEST(OpenDialog, ASearchThatFindsNothingSaysSo)
{
    platform::TOpenDialog settings;
    settings.PlacesLabel = "Games found:";
    // A finder that returns at once with no places.
    settings.FindPlaces = [](const std::atomic<bool>&) { return std::vector<platform::TOpenDialog::Place>{}; };
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    QComboBox* list = FoundPlaces(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    // An empty result leaves the list disabled, so FoundPlaces returns when the placeholder stops
    // saying "Searching...".
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->placeholderText(), "None found");
    // Without a finder, no such row.
    EXPECT_EQ(platform::CreateDialog(platform::TOpenDialog())->findChild<QComboBox*>("foundPlaces"), nullptr);
}

TEST(OpenDialog, ADialogThatClosesEndsItsSearchAndWaitsForIt)
{
    platform::TOpenDialog settings;
    std::atomic<bool> cancelled{false}, finished{false};
    // The finder receives the dialog's cancel flag and must poll it. This one returns only after
    // the flag is set and a further 50 ms have passed.
    settings.FindPlaces = [&](const std::atomic<bool>& cancel) {
        // A search that runs until the dialog goes.
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        return std::vector<platform::TOpenDialog::Place>{{"/nowhere", "nowhere"}};
    };
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    auto* list = dialog->findChild<QComboBox*>("foundPlaces");
    ASSERT_NE(list, nullptr);
    // One pass of events shows the search still running: no entries yet, and the waiting
    // placeholder.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->placeholderText(), "Searching...");
    // Destroying the dialog sets the flag and does not return until the finder has returned, so
    // both flags are already set on the next line.
    dialog.reset();
    // Gone only once the search has ended: nothing is left running on it.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(finished);
    // Drains the event queue before the next test starts.
    QCoreApplication::processEvents();
}

TEST(OpenDialog, ItStartsFromNothingStoredAndStoresNothing)
{
    // Where Qt keeps its dialogs' state for this user.
    const QString stored =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/QtProject.conf";
    // Reads the whole file as text, or the word absent when it cannot be opened. A file created by
    // the test therefore also counts as a change.
    const auto state = [&] {
        QFile file(stored);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("absent");
    };
    const QString before = state();
    testsupport::TempFolder visited;
    {
        // The lines below make changes that stored state would keep: the folder, the history and
        // the side bar, all pointed at a temporary folder.
        std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(platform::TOpenDialog());
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(QString::fromStdString(visited.Text()));
        dialog->setHistory({QString::fromStdString(visited.Text())});
        dialog->setSidebarUrls({QUrl::fromLocalFile(QString::fromStdString(visited.Text()))});
    }
    // The file is unchanged, whether it existed before or not.
    EXPECT_EQ(state(), before);
    // A second dialog shows none of what the first one was given.
    std::unique_ptr<QFileDialog> next = platform::CreateDialog(platform::TOpenDialog());
    // Its history is the folder it opens in alone.
    EXPECT_EQ(next->history(), QStringList{QDir::toNativeSeparators(QDir::currentPath())});
    EXPECT_EQ(next->sidebarUrls(), (QList<QUrl>{QUrl("file:"), QUrl::fromLocalFile(QDir::homePath())}));
    EXPECT_EQ(QDir(next->directory()).canonicalPath(), QDir::current().canonicalPath());
}

TEST(OpenDialog, AnswererStandsInForTheUser)
{
    platform::TOpenDialog dialog;
    dialog.Title = "Pick";
    {
        // The answerer supplies this path in place of the user and records the title of each
        // dialog asked.
        uitest::DialogAnswer answer(QString("/games/nfs5/Porsche.exe"));
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName, "/games/nfs5/Porsche.exe");
        EXPECT_EQ(answer.asked, std::vector<QString>{"Pick"});
    }
    {
        // With no path, the dialog counts as cancelled.
        uitest::DialogAnswer cancel(std::nullopt);
        EXPECT_FALSE(dialog.Execute());
        // A cancelled Execute leaves FileName as the previous answer set it.
        EXPECT_EQ(dialog.FileName, "/games/nfs5/Porsche.exe");
    }
}

}  // namespace
