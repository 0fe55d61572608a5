#include "WindowCases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "ErrorBox.h"
#include "FileServices.h"
#include "TestSupport.h"
#include "Unit1.h"

namespace windowcases {
namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;
namespace fs = testsupport::fs;

const char* const Title = "NFS:PU - Quendrix";

struct ShownBox {
    std::string caption;
    std::string text;
    bool windowVisible;  // whether the window was on screen at the time
};

// Records the error boxes and answers the questions, while it lives.
class Boxes {
public:
    explicit Boxes(const WindowDriver& window)
    {
        previousError_ = platform::SetErrorBoxPresenter([this, &window](const std::string& caption,
                                                                        const std::string& text) {
            errors.push_back({caption, text, Form1 && window.Visible()});
        });
        previousQuestion_ = platform::SetQuestionBoxPresenter([this](const std::string& caption,
                                                                     const std::string& text) {
            EXPECT_EQ(caption, Title);
            asked.push_back(text);
            return yes;
        });
    }
    ~Boxes()
    {
        platform::SetErrorBoxPresenter(std::move(previousError_));
        platform::SetQuestionBoxPresenter(std::move(previousQuestion_));
    }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const ShownBox& error : errors) texts.push_back(error.text);
        return texts;
    }
    void Clear()
    {
        errors.clear();
        asked.clear();
    }

    bool yes = false;  // the answer to every question
    std::vector<ShownBox> errors;
    std::vector<std::string> asked;

private:
    platform::ErrorBoxPresenter previousError_;
    platform::QuestionBoxPresenter previousQuestion_;
};

// The car as a mode's patch leaves it: value at first, first + 4, ... up
// to last, every other byte as it was.
Bytes PatchedEveryFourth(Bytes car, std::size_t first, std::size_t last, unsigned char value)
{
    for (std::size_t p = first; p <= last; p += 4) car[p] = value;
    return car;
}

constexpr Ticks None{false, false, false};

// A click of the left, right or middle button on a box unticks the other
// boxes; only the left one ticks or unticks the box itself, and only when
// released over it. The keyboard runs no mouse handler: the other boxes stay.
void ModeBoxesExcludeOneAnotherUnderTheMouseOnly(WindowDriver& window)
{
    window.Start(std::nullopt);
    if (::testing::Test::HasFatalFailure()) return;
    struct Step {
        const char* name;
        Ticks before;
        BoxAction action;
        int box;
        Ticks after;
    };
    const Step steps[] = {
        {"left click with none ticked", None, BoxAction::LeftClick, 0, {true, false, false}},
        {"left click on an unticked box", {true, false, false}, BoxAction::LeftClick, 1, {false, true, false}},
        {"left click on the ticked box", {false, true, false}, BoxAction::LeftClick, 1, None},
        {"left click with two ticked", {true, false, true}, BoxAction::LeftClick, 0, None},
        {"left click on medium with sabotage ticked", {false, false, true}, BoxAction::LeftClick, 1,
         {false, true, false}},
        {"left click on sabotage with the other two ticked", {true, true, false}, BoxAction::LeftClick, 2,
         {false, false, true}},
        {"right click", {true, false, false}, BoxAction::RightClick, 2, None},
        {"right click on the ticked box", {false, false, true}, BoxAction::RightClick, 2, {false, false, true}},
        {"middle click", {false, true, false}, BoxAction::MiddleClick, 0, None},
        {"left press released outside", {true, false, false}, BoxAction::LeftPressReleasedOutside, 1, None},
        {"keyboard", {true, false, false}, BoxAction::TabThenSpace, 1, {true, true, false}},
        {"keyboard, third box", {true, true, false}, BoxAction::TabThenSpace, 2, {true, true, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        window.SetTicks(step.before);
        ASSERT_EQ(window.ShownTicks(), step.before);
        window.OnBox(step.box, step.action);
        EXPECT_EQ(window.ShownTicks(), step.after);
    }
}

// One car of two updated through its row, its boxes and UPDATE, then put
// back with RESTORE; a second RESTORE has no backup left to put back.
void UpdateThenRestoreThroughTheWindow(WindowDriver& window)
{
    struct Round {
        const char* name;
        int row;
        std::vector<std::pair<int, Ticks>> clicks;  // a box clicked, and the boxes ticked after it
        std::size_t first, last;                    // the patch: every fourth byte from first to last
        unsigned char value;
    };
    const Round rounds[] = {
        {"low speed, the second car", 1, {{0, {true, false, false}}}, 34, 282, 16},
        // A click on sabotage unticks medium: the update writes sabotage.
        {"medium then sabotage, the first car", 0, {{1, {false, true, false}}, {2, {false, false, true}}}, 35, 283,
         122},
    };
    const std::vector<std::string> names{"Carrera 2.7 RS", "550 Spyder"};
    const std::string files[] = {"a1.ais", "b2.ais"};
    const std::string backups[] = {"a1.OLD", "b2.OLD"};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        GameFolderFixture game;
        const Bytes cars[] = {CarBytes(names[0], 300, 1), CarBytes(names[1], 300, 2)};
        game.AddCar(files[0], cars[0]);
        game.AddCar(files[1], cars[1]);
        Boxes boxes(window);
        window.Start(game.DialogFileName());
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(window.Rows(), names);

        // Without a row and without a mode: said, and nothing touched.
        window.Click(Button::Update);
        ASSERT_EQ(boxes.errors.size(), 1u);
        EXPECT_EQ(boxes.errors[0].caption, Title);
        EXPECT_EQ(boxes.errors[0].text, "No car is selected and no mode is ticked: tick a mode to change every car.");
        EXPECT_FALSE(fs::exists(game.Car(backups[0])) || fs::exists(game.Car(backups[1])));
        boxes.Clear();

        const int row = round.row;
        const int other = 1 - row;
        window.ClickRow(row);
        ASSERT_EQ(Form1->List1->ItemIndex(), row);
        for (const auto& [box, ticks] : round.clicks) {
            window.OnBox(box, BoxAction::LeftClick);
            ASSERT_EQ(window.ShownTicks(), ticks) << "after a click on box " << box;
        }
        window.Click(Button::Update);

        EXPECT_TRUE(boxes.errors.empty());
        const Bytes patched = testsupport::ReadBytes(game.Car(files[row]));
        EXPECT_EQ(patched, PatchedEveryFourth(cars[row], round.first, round.last, round.value));
        EXPECT_NE(patched, cars[row]);
        EXPECT_EQ(testsupport::ReadBytes(game.Car(backups[row])), cars[row]);
        EXPECT_EQ(testsupport::ReadBytes(game.Car(files[other])), cars[other]);
        EXPECT_FALSE(fs::exists(game.Car(backups[other])));

        window.Click(Button::Restore);
        EXPECT_TRUE(boxes.errors.empty());
        EXPECT_EQ(testsupport::ReadBytes(game.Car(files[row])), cars[row]);
        EXPECT_FALSE(fs::exists(game.Car(backups[row])));
        // The list and its names stay as they were.
        EXPECT_EQ(window.Rows(), names);

        window.Click(Button::Restore);
        ASSERT_EQ(boxes.errors.size(), 1u);
        EXPECT_EQ(boxes.errors[0].caption, Title);
        EXPECT_EQ(boxes.errors[0].text, "File not found.");
        EXPECT_TRUE(boxes.errors[0].windowVisible);
        EXPECT_TRUE(window.Visible());
        window.Close();
    }
}

// A RESTORE that finds no backup, and an UPDATE of a car gone since the
// scan: each says so over the window, which goes on with its row kept.
void FailedUpdateAndRestoreShowTheirTextAndTheWindowGoesOn(WindowDriver& window)
{
    GameFolderFixture game;
    game.AddCar("a1.ais", CarBytes("Carrera 2.7 RS"));
    Boxes boxes(window);
    window.Start(game.DialogFileName());
    if (::testing::Test::HasFatalFailure()) return;
    window.ClickRow(0);

    // Never updated: no backup to restore.
    window.Click(Button::Restore);
    // Gone since the scan: nothing to patch.
    fs::remove(game.Car("a1.ais"));
    window.Click(Button::Update);

    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"File not found.", "File not found."}));
    for (const ShownBox& shown : boxes.errors) EXPECT_TRUE(shown.windowVisible);
    EXPECT_FALSE(fs::exists(game.Car("a1.OLD")));
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(Form1->List1->ItemIndex(), 0);
}

// Without a selected row both buttons ask about every car first; No changes
// no file, whether there is a changed car to restore or not.
void ButtonsWithoutASelectedCarAskForEveryCarAndNoTouchesNoFile(WindowDriver& window)
{
    struct Setting {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // file name, the name its bytes hold
        int box;                                                 // the mode box ticked
        std::vector<std::string> asked;
        std::vector<std::string> said;
    };
    const Setting settings[] = {
        {"one car, changed",
         {{"a1.ais", "Carrera 2.7 RS"}, {"a1.OLD", "Carrera 2.7 RS"}},
         0,
         {"No car is selected. Change the 1 car to Low Speed Driving?", "No car is selected. Restore the 1 changed car?"},
         {}},
        {"two cars, none changed",
         {{"a.ais", "Alpha"}, {"b.ais", "Bravo"}},
         0,
         {"No car is selected. Change all 2 cars to Low Speed Driving?"},
         {"No car is selected and no car is changed: there is nothing to restore."}},
        {"three cars, one changed, sabotage",
         {{"a1.ais", "Carrera 2.7 RS"}, {"b2.ais", "550 Spyder"}, {"c3.ais", "959"}, {"b2.OLD", "550 Spyder"}},
         2,
         {"No car is selected. Change all 3 cars to Engine sabotage?", "No car is selected. Restore the 1 changed car?"},
         {}},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        GameFolderFixture game;
        for (const auto& [file, name] : setting.files) game.AddCar(file, CarBytes(name, 300, 1));
        Boxes boxes(window);
        window.Start(game.DialogFileName());
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(Form1->List1->ItemIndex(), -1);
        window.OnBox(setting.box, BoxAction::LeftClick);
        const auto before = testsupport::Snapshot(game.root.Path());

        window.Click(Button::Update);
        window.Click(Button::Restore);
        EXPECT_EQ(boxes.asked, setting.asked);
        EXPECT_EQ(boxes.Texts(), setting.said);
        EXPECT_EQ(testsupport::Snapshot(game.root.Path()), before);
        EXPECT_TRUE(window.Visible());
        window.Close();
    }
}

// Yes changes every car after its backup and names a car gone since the scan
// at the end; the restore then asks about the changed cars only.
void YesChangesEveryCarAndRestoresTheChangedOnes(WindowDriver& window)
{
    GameFolderFixture game;
    const Bytes alpha = CarBytes("Alpha", 300, 1);
    const Bytes bravo = CarBytes("Bravo", 300, 2);
    game.AddCar("a.ais", alpha);
    game.AddCar("b.ais", bravo);
    Boxes boxes(window);
    window.Start(game.DialogFileName());
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(Form1->List1->ItemIndex(), -1);
    window.OnBox(0, BoxAction::LeftClick);

    fs::remove(game.Car("a.ais"));
    boxes.yes = true;
    window.Click(Button::Update);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"No car is selected. Change all 2 cars to Low Speed Driving?"});
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0].text, "1 of 2 cars could not be changed:\na.ais: File not found.");
    const Bytes patched = testsupport::ReadBytes(game.Car("b.ais"));
    EXPECT_EQ(patched, PatchedEveryFourth(bravo, 34, 282, 16));
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.OLD")), bravo);
    EXPECT_EQ(Form1->List1RowTip(1), "b.ais: low speed driving");
    boxes.Clear();

    boxes.yes = false;
    window.Click(Button::Restore);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"No car is selected. Restore the 1 changed car?"});
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.ais")), patched);
    boxes.Clear();
    boxes.yes = true;
    window.Click(Button::Restore);
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"No car is selected. Restore the 1 changed car?"});
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(testsupport::ReadBytes(game.Car("b.ais")), bravo);
    EXPECT_FALSE(fs::exists(game.Car("b.OLD")));
    EXPECT_TRUE(window.Visible());
}

// The dialog cancelled, and a name typed in it that is no game: both start
// silently, and then each button says how to open a game.
void ButtonsWithNoGameOpenSayHowToOpenOne(WindowDriver& window)
{
    const std::string noGame = "No game is open: start Quendrix again and choose the game's Porsche.exe.";
    const std::string separator(1, FileServices::Separator);
    GameFolderFixture game;
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(game.Game() + "none" + separator + "Porsche.exe")}) {
        SCOPED_TRACE(answer.value_or("cancelled"));
        Boxes boxes(window);
        window.Start(answer);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(boxes.errors.empty());
        window.Click(Button::Update);
        window.Click(Button::Restore);
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{noGame, noGame}));
        window.Close();
    }
}

// A car too short to read stops the list: its error shows before the window
// does, and the window lists the cars before it.
void ShortCarFileShowsTheErrorBeforeTheWindowWithTheCarsBeforeIt(WindowDriver& window)
{
    GameFolderFixture game;
    game.AddCar("a1.ais", CarBytes("Carrera 2.7 RS"));
    game.AddCar("b2.ais", CarBytes("Short", 20));
    game.AddCar("c3.ais", CarBytes("550 Spyder"));
    Boxes boxes(window);
    window.Start(game.DialogFileName());
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0].caption, Title);
    EXPECT_EQ(boxes.errors[0].text, "Read beyond end of file.");
    EXPECT_FALSE(boxes.errors[0].windowVisible);
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.Rows(), std::vector<std::string>{"Carrera 2.7 RS"});
    EXPECT_EQ(Form1->List1->Count(), 1);
    EXPECT_EQ(Form1->Session.CarCount, 1);
}

// EXIT fires on a release over it only, and closes the window without a question.
void ExitClosesTheWindowWithoutAQuestion(WindowDriver& window)
{
    Boxes boxes(window);
    window.Start(std::nullopt);
    if (::testing::Test::HasFatalFailure()) return;
    window.Hold(Button::Exit);
    EXPECT_EQ(Form1->ExitB->CurrentEdge(), platform::TSpeedButton::Edge::Sunken);
    window.ReleaseOffTheButtons();
    EXPECT_TRUE(window.Visible());
    window.Click(Button::Exit);
    EXPECT_FALSE(window.Visible());
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_TRUE(boxes.asked.empty());
}

}  // namespace

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"ModeBoxesExcludeOneAnotherUnderTheMouseOnly", ModeBoxesExcludeOneAnotherUnderTheMouseOnly},
        {"UpdateThenRestoreThroughTheWindow", UpdateThenRestoreThroughTheWindow},
        {"FailedUpdateAndRestoreShowTheirTextAndTheWindowGoesOn", FailedUpdateAndRestoreShowTheirTextAndTheWindowGoesOn},
        {"ButtonsWithoutASelectedCarAskForEveryCarAndNoTouchesNoFile",
         ButtonsWithoutASelectedCarAskForEveryCarAndNoTouchesNoFile},
        {"YesChangesEveryCarAndRestoresTheChangedOnes", YesChangesEveryCarAndRestoresTheChangedOnes},
        {"ButtonsWithNoGameOpenSayHowToOpenOne", ButtonsWithNoGameOpenSayHowToOpenOne},
        {"ShortCarFileShowsTheErrorBeforeTheWindowWithTheCarsBeforeIt",
         ShortCarFileShowsTheErrorBeforeTheWindowWithTheCarsBeforeIt},
        {"ExitClosesTheWindowWithoutAQuestion", ExitClosesTheWindowWithoutAQuestion},
    };
    return cases;
}

}  // namespace windowcases
