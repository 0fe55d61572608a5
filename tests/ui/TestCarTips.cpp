// The car list's tips: the pointer rests on a row, and the tip tells the car
// file and the car's state as the files stand at that moment.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolTip>
#include <stdexcept>

#include "Application.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "HyperListBox.h"
#include "QtControls.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

using testsupport::CarBytes;
using testsupport::GameFolderFixture;

class CarTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.AddCar("boxster.ais", CarBytes("Boxster"));
        game.AddCar("carrera.ais", CarBytes("Carrera 2.7 RS"));
        game.AddCar("turbo.ais", CarBytes("911 Turbo 3.3"));
        // Two cars updated, one of them restored again.
        PatchCarFile(game.Game(), "carrera.ais", PatchMode::LowSpeed);
        PatchCarFile(game.Game(), "turbo.ais", PatchMode::EngineSabotage);
        RestoreCarFile(game.Game(), "turbo.ais");

        uitest::DialogAnswer dialog(QString::fromStdString(game.DialogFileName()));
        platform::TApplication::Instance()->CreateForm(Form1);
        platform::TApplication::Instance()->ShowMainForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(platform::WidgetOf(*Form1)));
        ASSERT_EQ(platform::WidgetOf(*Form1->List1)->count(), 3);
    }
    void TearDown() override
    {
        QToolTip::hideText();
        delete Form1;
        Form1 = nullptr;
    }

    // Rests the pointer at a point of the list until the tip comes up; the
    // tip's text, or an empty text when none came.
    QString TipAt(QPoint point)
    {
        // A tip goes only after a moment; the next one must be a new one.
        QToolTip::hideText();
        for (int waited = 0; waited < 3000 && QToolTip::isVisible(); waited += 50) QTest::qWait(50);
        QListWidget* list = platform::WidgetOf(*Form1->List1);
        QTest::mouseMove(list->viewport(), point - QPoint(3, 0));
        QTest::mouseMove(list->viewport(), point);
        for (int waited = 0; waited < 3000 && !QToolTip::isVisible(); waited += 50) QTest::qWait(50);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QString TipOfRow(int row)
    {
        QListWidget* list = platform::WidgetOf(*Form1->List1);
        return TipAt(list->visualItemRect(list->item(row)).center());
    }

    GameFolderFixture game;
    uitest::ErrorRecorder errors;
};

TEST_F(CarTips, EachRowsTipTellsItsFileAndState)
{
    EXPECT_EQ(TipOfRow(0), "boxster.ais: not changed");
    EXPECT_EQ(TipOfRow(1), "carrera.ais: low speed driving");
    EXPECT_EQ(TipOfRow(2), "turbo.ais: not changed");
    EXPECT_TRUE(errors.shown.empty());
}

TEST_F(CarTips, TheTipFollowsTheFilesAsTheyAreWhenItIsAskedFor)
{
    EXPECT_EQ(TipOfRow(1), "carrera.ais: low speed driving");
    // Medium speed on top, through the window.
    QListWidget* list = platform::WidgetOf(*Form1->List1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(platform::WidgetOf(*Form1->MedSpeed), Qt::LeftButton, {}, QPoint(100, 12));
    QTest::mouseClick(platform::WidgetOf(*Form1->Update), Qt::LeftButton);
    ASSERT_TRUE(errors.shown.empty());
    EXPECT_EQ(TipOfRow(1), "carrera.ais: low speed driving + medium speed driving");

    // A change from outside shows at the next rest of the pointer.
    testsupport::fs::create_directories(game.Car("boxster.OLD"));
    EXPECT_EQ(TipOfRow(0), "boxster.ais: backup is not a plain file");
    EXPECT_TRUE(errors.shown.empty());
}

TEST_F(CarTips, BelowTheLastRowThereIsNoTip)
{
    QListWidget* list = platform::WidgetOf(*Form1->List1);
    const QRect last = list->visualItemRect(list->item(2));
    ASSERT_LT(last.bottom() + 20, list->viewport()->height());
    EXPECT_EQ(TipAt(QPoint(last.center().x(), last.bottom() + 20)), QString());
}

TEST_F(CarTips, AFailingTipGoesToTheErrorBoxAndTheListGoesOn)
{
    THyperListBox* list = Form1->List1;
    list->OnRowTip = [](int row) -> std::string {
        if (row == 0) throw std::runtime_error("The tip failed");
        return "carrera.ais: fine";
    };
    // Were it to escape, the event loop would end the test program here.
    EXPECT_EQ(TipOfRow(0), QString());
    EXPECT_EQ(errors.Texts(), std::vector<QString>{"The tip failed."});
    EXPECT_EQ(TipOfRow(1), "carrera.ais: fine");
    EXPECT_EQ(errors.shown.size(), 1u);
}

}  // namespace
