// Every car at once from the Qt window: the buttons pressed while cars are
// listed and no row is selected ask first, and Yes changes or restores every
// car, each failure named in one error box at the end.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtControls.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

using platform::WidgetOf;
using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;

bool IsLowSpeedPatch(const Bytes& patched, const Bytes& original)
{
    if (patched.size() != original.size()) return false;
    for (std::size_t i = 0; i < patched.size(); ++i) {
        const bool position = i >= 34 && i <= 282 && (i - 34) % 4 == 0;
        if (patched[i] != (position ? 16 : original[i])) return false;
    }
    return true;
}

class EveryCarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cars = {{"a1.ais", CarBytes("Carrera 2.7 RS", 300, 1)},
                {"b2.ais", CarBytes("550 Spyder", 300, 2)},
                {"c3.ais", CarBytes("959", 300, 3)}};
        for (const auto& [file, bytes] : cars) game.AddCar(file, bytes);
    }

    void Start()
    {
        {
            uitest::DialogAnswer dialog(QString::fromStdString(game.DialogFileName()));
            platform::TApplication::Instance()->CreateForm(Form1);
        }
        platform::TApplication::Instance()->ShowMainForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*Form1)));
        ASSERT_EQ(WidgetOf(*Form1->List1)->count(), 3);
        ASSERT_EQ(Form1->List1->ItemIndex(), -1);
    }

    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
    }

    void Press(platform::TSpeedButton* button) { QTest::mouseClick(WidgetOf(*button), Qt::LeftButton); }

    GameFolderFixture game;
    std::vector<std::pair<std::string, Bytes>> cars;
    uitest::ErrorRecorder errors;
};

TEST_F(EveryCarTest, YesChangesEveryCarAndThenRestoresEveryChangedCar)
{
    Start();
    const std::string tipBefore = Form1->List1RowTip(1);
    QTest::mouseClick(WidgetOf(*Form1->LowSpeed), Qt::LeftButton, {}, QPoint(100, 12));
    {
        uitest::QuestionAnswer yes(true);
        Press(Form1->Update);
        EXPECT_EQ(yes.asked, (std::vector<QString>{"No car is selected. Change all 3 cars to Low Speed Driving?"}));
        EXPECT_EQ(yes.captions, (std::vector<QString>{"NFS:PU - Quendrix"}));
    }
    EXPECT_TRUE(errors.shown.empty());
    for (const auto& [file, bytes] : cars) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(IsLowSpeedPatch(testsupport::ReadBytes(game.Car(file)), bytes));
        EXPECT_EQ(testsupport::ReadBytes(game.Car(file.substr(0, 3) + "OLD")), bytes);
    }
    // The tips tell the new state, as after the update of one car.
    EXPECT_EQ(Form1->List1RowTip(1), "b2.ais: low speed driving");
    EXPECT_EQ(Form1->List1->ItemIndex(), -1);

    // A car restored by hand since: only the two still changed are asked for.
    testsupport::fs::rename(game.Car("c3.OLD"), game.Car("c3.ais"));
    {
        uitest::QuestionAnswer yes(true);
        Press(Form1->Restore);
        EXPECT_EQ(yes.asked, (std::vector<QString>{"No car is selected. Restore the 2 changed cars?"}));
    }
    EXPECT_TRUE(errors.shown.empty());
    for (const auto& [file, bytes] : cars) {
        SCOPED_TRACE(file);
        EXPECT_EQ(testsupport::ReadBytes(game.Car(file)), bytes);
        EXPECT_FALSE(testsupport::fs::exists(game.Car(file.substr(0, 3) + "OLD")));
    }
    EXPECT_EQ(Form1->List1RowTip(1), tipBefore);
}

TEST_F(EveryCarTest, NothingToDoIsSaidWithoutAQuestion)
{
    Start();
    const auto before = testsupport::Snapshot(game.root.Path());
    uitest::QuestionAnswer yes(true);
    // No mode ticked; no car changed yet.
    Press(Form1->Update);
    Press(Form1->Restore);
    EXPECT_TRUE(yes.asked.empty());
    EXPECT_EQ(errors.Texts(),
              (std::vector<QString>{"No car is selected and no mode is ticked: tick a mode to change every car.",
                                    "No car is selected and no car is changed: there is nothing to restore."}));
    EXPECT_EQ(testsupport::Snapshot(game.root.Path()), before);
}

TEST_F(EveryCarTest, AFailedCarStopsNoOtherAndOneBoxNamesEachFailure)
{
    Start();
    WidgetOf(*Form1->LowSpeed)->setChecked(true);
    // Gone since the scan: the first and the last car.
    testsupport::fs::remove(game.Car("a1.ais"));
    testsupport::fs::remove(game.Car("c3.ais"));
    uitest::QuestionAnswer yes(true);
    Press(Form1->Update);
    ASSERT_EQ(errors.Texts(), (std::vector<QString>{"2 of 3 cars could not be changed:\n"
                                                    "a1.ais: File not found.\n"
                                                    "c3.ais: File not found."}));
    EXPECT_TRUE(errors.shown[0].windowVisible);
    EXPECT_TRUE(IsLowSpeedPatch(testsupport::ReadBytes(game.Car("b2.ais")), cars[1].second));

    // A car whose file went since the scan comes back from its backup; a
    // backup too short to be one fails alone.
    game.AddCar("b2.OLD", Bytes(10, 1));
    game.AddCar("a1.OLD", cars[0].second);
    errors.shown.clear();
    Press(Form1->Restore);
    EXPECT_EQ(yes.asked.back(), "No car is selected. Restore the 2 changed cars?");
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].text, "1 of 2 cars could not be restored:\n"
                                    "b2.ais: b2.OLD is shorter than a car file's 30-byte name, so not a backup of the "
                                    "car; b2.OLD was left as it is and nothing was changed.");
    EXPECT_EQ(testsupport::ReadBytes(game.Car("a1.ais")), cars[0].second);
    EXPECT_FALSE(testsupport::fs::exists(game.Car("a1.OLD")));
}

// A list that stopped at a car that cannot be read holds only the cars before
// it: the box after every car was changed names the car it stopped at, as
// every line of a box names a car (printable), and counts the cars it left out.
TEST_F(EveryCarTest, ABoxSaysWhereTheListStoppedAndHowManyCarsItLeftOut)
{
    const std::string stop = "d4\x1b[2J\n.ais";
    game.AddCar(stop, CarBytes("Short", 20));
    const Bytes e5 = CarBytes("Boxster", 300, 5);
    game.AddCar("e5.ais", e5);
    Start();
    ASSERT_EQ(errors.Texts(), (std::vector<QString>{"Read beyond end of file."}));
    errors.shown.clear();
    const QString line = QString::fromUtf8("d4\uFFFD[2J\uFFFD.ais: Read beyond end of file; the list stopped at this "
                                           "car: 2 cars were not listed, this one and the 1 after it.");
    uitest::QuestionAnswer yes(true);

    WidgetOf(*Form1->LowSpeed)->setChecked(true);
    Press(Form1->Update);
    EXPECT_EQ(errors.Texts(), (std::vector<QString>{"All 3 cars of the list were changed, but not every car:\n" + line}));
    for (const auto& [file, bytes] : cars) EXPECT_TRUE(IsLowSpeedPatch(testsupport::ReadBytes(game.Car(file)), bytes));
    EXPECT_EQ(testsupport::ReadBytes(game.Car("e5.ais")), e5);
    EXPECT_FALSE(testsupport::fs::exists(game.Car("e5.OLD")));

    // With a car that failed too.
    errors.shown.clear();
    testsupport::fs::remove(game.Car("a1.ais"));
    Press(Form1->Update);
    EXPECT_EQ(errors.Texts(), (std::vector<QString>{"1 of 3 cars could not be changed:\na1.ais: File not found.\n" + line}));

    // A restore of every changed car reaches the changed cars the list left out too.
    errors.shown.clear();
    Press(Form1->Restore);
    EXPECT_TRUE(errors.shown.empty());
    for (const auto& [file, bytes] : cars) EXPECT_EQ(testsupport::ReadBytes(game.Car(file)), bytes) << file;
}

// Whatever a failure's text holds, each line of a box is printable.
TEST_F(EveryCarTest, EveryBoxShowsItsLinesPrintable)
{
    Start();
    platform::ShowErrorBox("a\x1b]0;x\x07" "b\nc\xff\xc2\x9b" "d");
    EXPECT_EQ(errors.Texts(), (std::vector<QString>{QString::fromUtf8("a\uFFFD]0;x\uFFFDb\nc\uFFFD\uFFFDd.")}));
}

TEST_F(EveryCarTest, TheSystemsBoxAsksOverTheWindowWithYesAsItsDefault)
{
    Start();
    WidgetOf(*Form1->MedSpeed)->setChecked(true);
    QWidget* owner = nullptr;
    QString text;
    bool yesIsDefault = false;
    // The box runs its own loop: look at it from there, then take the default.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        owner = box->parentWidget();
        text = box->text();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        QTest::keyClick(box, Qt::Key_Return);
    });
    Press(Form1->Update);
    EXPECT_EQ(owner, WidgetOf(*Form1));
    EXPECT_EQ(text, "No car is selected. Change all 3 cars to Medium Speed Driving?");
    EXPECT_TRUE(yesIsDefault);
    EXPECT_TRUE(errors.shown.empty());
    for (const auto& [file, bytes] : cars) EXPECT_NE(testsupport::ReadBytes(game.Car(file)), bytes) << file;
}

}  // namespace
