// The framework layer on its own: placement, the error box, the open dialog.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>

#include "IoError.h"
#include "Placement.h"
#include "QtApplication.h"
#include "QtOpenDialog.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

TEST(Placement, FormGoesToTheCentreOfTheWholeDesktop)
{
    using platform::TPoint;
    using platform::TRect;
    struct Case {
        std::vector<TRect> monitors;
        TPoint expected;
    };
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
        EXPECT_EQ(at, c.expected) << c.monitors.size() << " monitors: " << at.x << ", " << at.y;
    }
}

TEST(Placement, DialogIsCentredAcrossAndAThirdDown)
{
    EXPECT_EQ(platform::DialogPosition(platform::TRect{0, 0, 1024, 768}, 600, 400), (platform::TPoint{212, 122}));
    EXPECT_EQ(platform::DialogPosition(platform::TRect{1920, 0, 1280, 1024}, 625, 412), (platform::TPoint{2247, 204}));
}

TEST(ErrorBox, WhatAHandlerThrowsIsShownUnderTheTitleAndTheProgramGoesOn)
{
    uitest::ErrorRecorder errors;
    // The rule the window gives the box: the car data's full stop.
    platform::SetMessageRule(ShownErrorText);
    int ranAfter = 0;
    platform::RunGuarded([] { throw EInOutError(IoCode::FileNotFound); });
    platform::RunGuarded([] { throw CarDataError("No backup could be made (Disk full), so the car was not changed"); });
    platform::RunGuarded([] { throw std::runtime_error("Unable to insert a line"); });
    platform::RunGuarded([] { throw 42; });
    platform::RunGuarded([&] { ++ranAfter; });

    EXPECT_EQ(ranAfter, 1);
    ASSERT_EQ(errors.shown.size(), 4u);
    for (const uitest::ShownError& shown : errors.shown) EXPECT_EQ(shown.caption, "NFS:PU - Quendrix");
    EXPECT_EQ(errors.shown[0].text, "File not found.");
    EXPECT_EQ(errors.shown[1].text, "No backup could be made (Disk full), so the car was not changed.");
    EXPECT_EQ(errors.shown[2].text, "Unable to insert a line.");
    EXPECT_EQ(errors.shown[3].text, "An unexpected error occurred.");
}

TEST(ErrorBox, DefaultBoxHasTheStopIconOneOkButtonAndIsModal)
{
    std::unique_ptr<QMessageBox> box = platform::CreateErrorBox("NFS:PU - Quendrix", "File not found.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle(), "NFS:PU - Quendrix");
    EXPECT_EQ(box->text(), "File not found.");
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->parent(), nullptr);
}

TEST(OpenDialog, RealDialogOpensInTheWorkingFolderAndListsOnlyPorscheExe)
{
    platform::TOpenDialog settings;
    settings.Title = "Select the directory where NFS Porsche is located";
    settings.Filter = "Porsche.exe|porsche.exe";
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);

    EXPECT_EQ(dialog->windowTitle(), "Select the directory where NFS Porsche is located");
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // A typed name need not exist; one file at a time.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    // Shown by its description alone.
    EXPECT_EQ(dialog->selectedNameFilter(), "Porsche.exe");

    const QString filter = dialog->nameFilters().first();
    EXPECT_TRUE(filter.startsWith("Porsche.exe ("));
    const QString pattern = filter.section('(', 1).chopped(1);
    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const char* name : {"porsche.exe", "Porsche.exe", "PORSCHE.EXE"}) EXPECT_TRUE(matcher.match(name).hasMatch()) << name;
    for (const char* name : {"porsche.exe.bak", "porsche1.exe", "setup.exe"})
        EXPECT_FALSE(matcher.match(name).hasMatch()) << name;
}

TEST(OpenDialog, TheFoldersFoundWhileItShowsJoinItsOwnPlacesInTheSideBar)
{
    namespace fs = testsupport::fs;
    testsupport::TempFolder games;
    const std::string first = (games.Path() / "Program Files/EA GAMES/Porsche").string();
    const std::string second = (games.Path() / "GOG Games/NFS Porsche").string();
    fs::create_directories(first);
    fs::create_directories(second);
    platform::TOpenDialog settings;
    settings.Title = "Select the directory where NFS Porsche is located";
    std::atomic<bool> asked{false};
    settings.FindPlaces = [&](const std::atomic<bool>&) {
        asked = true;
        return std::vector<std::string>{first, second, first};
    };
    const QList<QUrl> own = platform::CreateDialog(platform::TOpenDialog())->sidebarUrls();
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    // The dialog does not wait for the search: it is there at once, with its own places.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());
    QElapsedTimer waited;
    waited.start();
    while (dialog->sidebarUrls().size() == own.size() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(asked);
    QList<QUrl> expected = own;
    expected << QUrl::fromLocalFile(QString::fromStdString(first)) << QUrl::fromLocalFile(QString::fromStdString(second));
    EXPECT_EQ(dialog->sidebarUrls(), expected);
}

TEST(OpenDialog, ADialogThatClosesEndsItsSearchAndWaitsForIt)
{
    platform::TOpenDialog settings;
    std::atomic<bool> cancelled{false}, finished{false};
    settings.FindPlaces = [&](const std::atomic<bool>& cancel) {
        // A search that runs until the dialog goes.
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        return std::vector<std::string>{"/nowhere"};
    };
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(settings);
    const QList<QUrl> own = dialog->sidebarUrls();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->sidebarUrls(), own);
    dialog.reset();
    // Gone only once the search has ended: nothing is left running on it.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
}

TEST(OpenDialog, AnswererStandsInForTheUser)
{
    platform::TOpenDialog dialog;
    dialog.Title = "Pick";
    {
        uitest::DialogAnswer answer(QString("/games/nfs5/Porsche.exe"));
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName, "/games/nfs5/Porsche.exe");
        EXPECT_EQ(answer.asked, std::vector<QString>{"Pick"});
    }
    {
        uitest::DialogAnswer cancel(std::nullopt);
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(dialog.FileName, "/games/nfs5/Porsche.exe");
    }
}

}  // namespace
