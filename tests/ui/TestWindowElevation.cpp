// A car folder that refuses this user, in the Qt window: the error is shown
// and nothing is asked, since no elevation exists here, even where the steps
// say the folder is protected and the program not elevated; a second box
// names the folder and what would let this user change it. A folder that
// this user may not change for real is listed all the same.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QListWidget>
#include <QTest>
#include <iostream>
#include <optional>
#include <set>

#include "AdministratorOffer.h"
#include "FileServices.h"
#include "FolderBar.h"
#include "IoError.h"
#include "QtControls.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;

TEST(WindowElevation, ADeniedUpdateShowsTheErrorThenWhatToDoAndAsksNothing)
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

    // The second box only where the folder's rights are the cause: a restore
    // without a backup is no refused change.
    const QString folder = QString::fromStdString(game.CarFolder().string());
    EXPECT_EQ(errors.Texts(), (std::vector<QString>{
                                  "No backup could be made (File access denied), so the car was not changed.",
                                  "This user may not change the car folder \"" + folder +
                                      "\": run Quendrix as a user who may, or give this user the right to write "
                                      "the folder.",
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

// This process as nobody while it lives, where the tests run as root: the
// effective user alone, so that root's rights come back at the end.
class AsNobody {
public:
    AsNobody()
    {
        if (geteuid() != 0) return;
        dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsNobody()
    {
        if (dropped_ && seteuid(0) == 0 && setegid(0) != 0) ADD_FAILURE() << "root's group did not come back";
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool Dropped() const { return dropped_ || getuid() != 0; }

private:
    bool dropped_ = false;
};

// A car folder that this user may not change for real: a folder of root's
// read by nobody (run by an ordinary user, one of mode 0555 with read-only
// cars), and a read-only file system, where root is refused too. The list
// has every car, the row tips their states; UPDATE shows the error box with
// the error's own text, then the box that names the folder and what would
// let this user change it.
TEST(WindowElevation, AFolderThisUserMayNotChangeIsListedAndUpdateSaysWhatToDo)
{
    using testsupport::fs::perms;
    const perms open = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                       perms::others_exec;
    for (const bool readOnlyVolume : {false, true}) {
        SCOPED_TRACE(readOnlyVolume ? "a read-only file system" : "a folder of another user's");
        GameFolderFixture game;
        const Bytes alpha = CarBytes("Alpha", 300, 1);
        game.AddCar("a.ais", alpha);
        game.AddCar("b.ais", CarBytes("Bravo", 300, 2));
        game.AddCar("c.ais", CarBytes("Charlie", 300, 3));
        for (const auto& folder : {game.root.Path(), game.root.Path() / "GAMEDATA",
                                   game.root.Path() / "GAMEDATA" / "Simulation"})
            testsupport::fs::permissions(folder, open);
        testsupport::TempFolder mountPoint;
        std::optional<testsupport::ReadOnlyView> view;
        std::string gameFolder = game.Game();
        std::string remedy;
        std::string failure;
        if (readOnlyVolume) {
            view.emplace(game.root.Path(), mountPoint.Path() / "game");
            if (!view->Mounted()) {
                std::cout << "skipped: " << view->Why() << "\n";
                continue;
            }
            gameFolder = (mountPoint.Path() / "game").string() + "/";
            remedy = "it lies on a read-only file system; mount that file system for writing, or copy the game to a "
                     "folder this user may change.";
            failure = "No backup could be made (I/O error 19: the drive is read-only), so the car was not changed.";
        } else {
            if (geteuid() != 0) {
                for (const char* car : {"a.ais", "b.ais", "c.ais"})
                    testsupport::fs::permissions(game.Car(car), perms::owner_read | perms::others_read);
                testsupport::fs::permissions(game.CarFolder(), open & ~perms::owner_write);
            }
            remedy = "run Quendrix as a user who may, or give this user the right to write the folder.";
            failure = "No backup could be made (File access denied), so the car was not changed.";
        }
        // A read-only file system refuses root as well.
        std::optional<AsNobody> nobody;
        if (!readOnlyVolume) {
            nobody.emplace();
            ASSERT_TRUE(nobody->Dropped());
        }
        uitest::ErrorRecorder errors;
        {
            uitest::DialogAnswer dialog(QString::fromStdString(gameFolder + "Porsche.exe"));
            platform::TApplication::Instance()->CreateForm(Form1);
        }
        platform::TApplication::Instance()->ShowMainForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(platform::WidgetOf(*Form1)));
        QListWidget* list = platform::WidgetOf(*Form1->List1);
        std::vector<QString> rows;
        for (int row = 0; row < list->count(); ++row) rows.push_back(list->item(row)->text());
        EXPECT_EQ(rows, (std::vector<QString>{"Alpha", "Bravo", "Charlie"}));
        EXPECT_TRUE(errors.Texts().empty());
        EXPECT_EQ(Form1->List1RowTip(2), "c.ais: not changed");

        list->setCurrentRow(0);
        platform::WidgetOf(*Form1->LowSpeed)->setChecked(true);
        QTest::mouseClick(platform::WidgetOf(*Form1->Update), Qt::LeftButton);
        const std::string folder = gameFolder + "GAMEDATA/Simulation/AICarData";
        EXPECT_EQ(errors.Texts(), (std::vector<QString>{QString::fromStdString(failure),
                                                        QString::fromStdString("This user may not change the car "
                                                                               "folder \"" + folder + "\": " + remedy)}));
        EXPECT_EQ(testsupport::ReadBytes(game.Car("a.ais")), alpha);
        EXPECT_EQ(testsupport::Entries(game.CarFolder()), (std::set<std::string>{"a.ais", "b.ais", "c.ais"}));
        delete Form1;
        Form1 = nullptr;
    }
}

}  // namespace
