// A car folder that refuses this user, in the Qt window: the error is shown
// and nothing is asked, since no elevation exists here, even where the steps
// say the folder is protected and the program not elevated.

#include <gtest/gtest.h>

#include <QTest>

#include "Elevation.h"
#include "FileServices.h"
#include "IoError.h"
#include "QtControls.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;

TEST(WindowElevation, ADeniedUpdateShowsTheErrorAndAsksNothing)
{
    GameFolderFixture game;
    const Bytes car = CarBytes("Carrera 2.7 RS");
    game.AddCar("a1.ais", car);
    uitest::ErrorRecorder errors;
    std::vector<std::string> asked;
    auto previousQuestion = platform::SetQuestionBoxPresenter([&](const std::string&, const std::string& text) {
        asked.push_back(text);
        return true;
    });
    auto previousCheck = Elevation::SetElevatedCheck([] { return false; });
    auto previousRule = Elevation::SetFolderRule([](const std::string&) { return Elevation::FolderFacts{true, true}; });
    int elevations = 0;
    auto previousElevator = Elevation::SetElevator([&](const std::string&, const std::string&) {
        ++elevations;
        return Elevation::Result{Elevation::Outcome::Started, {}};
    });
    {
        uitest::DialogAnswer dialog(QString::fromStdString(game.DialogFileName()));
        platform::TApplication::Instance()->CreateForm(Form1);
    }
    platform::TApplication::Instance()->ShowMainForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(platform::WidgetOf(*Form1)));
    ASSERT_EQ(platform::WidgetOf(*Form1->List1)->count(), 1);
    platform::WidgetOf(*Form1->List1)->setCurrentRow(0);
    platform::WidgetOf(*Form1->LowSpeed)->setChecked(true);

    // Every write refused as a folder of another user's refuses it.
    FileServices::SetTap([](FileServices::Step step, const std::string&, FileServices::Handle) {
        return step == FileServices::Step::Write ? IoCode::AccessDenied : 0;
    });
    QTest::mouseClick(platform::WidgetOf(*Form1->Update), Qt::LeftButton);
    QTest::mouseClick(platform::WidgetOf(*Form1->Restore), Qt::LeftButton);
    FileServices::SetTap({});

    EXPECT_EQ(errors.Texts(), (std::vector<QString>{
                                  "No backup could be made (File access denied), so the car was not changed.",
                                  "File not found."}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(elevations, 0);
    EXPECT_TRUE(platform::WidgetOf(*Form1)->isVisible());
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a1.ais")), car);

    delete Form1;
    Form1 = nullptr;
    Elevation::SetElevator(std::move(previousElevator));
    Elevation::SetFolderRule(std::move(previousRule));
    Elevation::SetElevatedCheck(std::move(previousCheck));
    platform::SetQuestionBoxPresenter(std::move(previousQuestion));
}

}  // namespace
