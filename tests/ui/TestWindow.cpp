// The main window, started the way the program starts it, on real game folders.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "Application.h"
#include "HyperCheckBox.h"
#include "HyperListBox.h"
#include "Placement.h"
#include "QtApplication.h"
#include "QtControls.h"
#include "QtMouseTracker.h"
#include "QtOpenDialog.h"
#include "SpeedButton.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowCases.h"

namespace {

using testsupport::Bytes;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;
using platform::WidgetOf;

// The class of the object a control is, as the source spells it.
std::string TypeName(const platform::TControlBase& control)
{
    // typeid on a reference to the base reports the object's dynamic class, e.g. THyperListBox for
    // List1.
    const char* mangled = typeid(control).name();
    int status = 0;
    // On success __cxa_demangle returns a malloc'ed string and sets status to 0; otherwise the
    // mangled name is used as it stands.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const std::string spelt = status == 0 ? name : mangled;
    // Only the demangled buffer needs freeing; on failure name is null and free does nothing.
    std::free(name);
    return spelt;
}

// The Qt window under the shared cases, and the fixture of its own tests.
class WindowTest : public ::testing::Test, public windowcases::WindowDriver {
protected:
    // Starts the window as the program does, the dialog answered with answer.
    void Start(const std::optional<std::string>& answer) override
    {
        // The answerer must exist while CreateForm runs, since the form asks its dialog then.
        // nullopt makes the dialog answer as cancelled.
        uitest::DialogAnswer dialog(answer ? std::optional<QString>(QString::fromStdString(*answer)) : std::nullopt);
        platform::TApplication::Instance()->CreateForm(Form1);
        // Copied before the answerer goes out of scope at the end of Start.
        asked = dialog.asked;
        platform::TApplication::Instance()->ShowMainForm();
        // In a void function a failed ASSERT returns from Start alone. The wait lets the focus
        // checks see an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*Form1)));
    }
    void StartIn(const GameFolderFixture& game) { Start(game.DialogFileName()); }

    // Starts the window as the program does with GAME on its command line.
    void StartWith(const std::string& game)
    {
        // The dialog's answer is cancel, so any dialog asked despite the command line would show
        // up in asked.
        TForm1::StartGame = game;
        Start(std::nullopt);
    }

    void TearDown() override
    {
        // Cleared so the next test does not start with this game.
        TForm1::StartGame.reset();
        Close();
    }

    void Close() override
    {
        // Deleting the global form and nulling it lets a test start another form; deleting null
        // does nothing.
        delete Form1;
        Form1 = nullptr;
    }

    // False once Close has run, as Form1 is then null.
    bool Visible() const override { return Form1 && WidgetOf(*Form1)->isVisible(); }

    std::vector<std::string> Rows() const override
    {
        std::vector<std::string> rows;
        for (const QString& row : ShownRows()) rows.push_back(row.toStdString());
        return rows;
    }

    // The list's item texts in row order, kept as QStrings so non-ASCII names compare exactly.
    std::vector<QString> ShownRows() const
    {
        std::vector<QString> rows;
        QListWidget* list = WidgetOf(*Form1->List1);
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text());
        return rows;
    }

    void ClickRow(int row) override
    {
        QListWidget* list = WidgetOf(*Form1->List1);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport at the
        // row's centre.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    std::array<QCheckBox*, 3> ModeBoxes() const
    {
        // The order matches the Ticks entries: low speed, medium speed, sabotage.
        return {WidgetOf(*Form1->LowSpeed), WidgetOf(*Form1->MedSpeed), WidgetOf(*Form1->Sabotage)};
    }

    windowcases::Ticks ShownTicks() const override
    {
        const auto boxes = ModeBoxes();
        return {boxes[0]->isChecked(), boxes[1]->isChecked(), boxes[2]->isChecked()};
    }

    void SetTicks(const windowcases::Ticks& ticks) override
    {
        const auto boxes = ModeBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(ticks[i]);
    }

    void OnBox(int index, windowcases::BoxAction action) override
    {
        using windowcases::BoxAction;
        const auto boxes = ModeBoxes();
        QCheckBox* box = boxes[static_cast<std::size_t>(index)];
        // A point inside each 217 by 25 box.
        const QPoint inside(100, 12);
        switch (action) {
        case BoxAction::LeftClick: QTest::mouseClick(box, Qt::LeftButton, {}, inside); break;
        case BoxAction::RightClick: QTest::mouseClick(box, Qt::RightButton, {}, inside); break;
        case BoxAction::MiddleClick: QTest::mouseClick(box, Qt::MiddleButton, {}, inside); break;
        // Pressed inside, then moved to y 120, well below the 25-pixel-high box, and released
        // there, so the press ends outside the box.
        case BoxAction::LeftPressReleasedOutside:
            QTest::mousePress(box, Qt::LeftButton, {}, inside);
            QTest::mouseMove(box, QPoint(100, 120));
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 120));
            break;
        // Needs an index of at least 1: the previous box gets focus, and Tab must move it to this
        // box before Space is pressed.
        case BoxAction::TabThenSpace: {
            QCheckBox* before = boxes[static_cast<std::size_t>(index - 1)];
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            // A failed ASSERT here returns from OnBox and skips the Space.
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_Space);
            break;
        }
        }
    }

    QWidget* ButtonWidget(windowcases::Button button) const
    {
        switch (button) {
        case windowcases::Button::Update: return WidgetOf(*Form1->Update);
        case windowcases::Button::Restore: return WidgetOf(*Form1->Restore);
        // Exit leaves the switch for the return below, which also covers any other value.
        case windowcases::Button::Exit: break;
        }
        return WidgetOf(*Form1->ExitB);
    }

    void Click(windowcases::Button button) override { QTest::mouseClick(ButtonWidget(button), Qt::LeftButton); }

    void Hold(windowcases::Button button) override
    {
        // Remembered so that ReleaseOffTheButtons releases the same widget; Hold must come first.
        held_ = ButtonWidget(button);
        QTest::mousePress(held_, Qt::LeftButton);
    }

    void ReleaseOffTheButtons() override
    {
        // Form point (100, 100) lies inside the list (x 32 to 209, y 56 to 249), well left of the
        // buttons at x 286. It is mapped into the held button's coordinates.
        const QPoint away = held_->mapFrom(WidgetOf(*Form1), QPoint(100, 100));
        QTest::mouseMove(held_, away);
        // The release goes to the held button, the widget that got the press.
        QTest::mouseRelease(held_, Qt::LeftButton, {}, away);
    }

    // Shared by every test of the fixture; tests that start several forms clear it between runs.
    uitest::ErrorRecorder errors;
    // Titles of the dialogs asked during the last Start.
    std::vector<QString> asked;

private:
    // The button pressed by Hold; null until then.
    QWidget* held_ = nullptr;
};

// The behaviours both windows share, on the Qt window.
class WindowCaseTest : public WindowTest, public ::testing::WithParamInterface<windowcases::Case> {};

TEST_P(WindowCaseTest, Runs)
{
    // Each shared case drives the window only through the WindowDriver overrides above.
    GetParam().run(*this);
}

// Each case becomes a test named after its own name, so the names must be unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Window, WindowCaseTest, ::testing::ValuesIn(windowcases::Cases()),
                         [](const ::testing::TestParamInfo<windowcases::Case>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ControlsSitWhereTheFormPutsThem)
{
    // Started with the dialog cancelled, so the window shows with an empty list.
    Start(std::nullopt);
    TForm1& form = *Form1;
    QWidget* window = WidgetOf(form);
    EXPECT_EQ(window->size(), QSize(502, 307));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(platform::TApplication::Instance()->Title(), "NFS:PU - Quendrix");
    // The taskbar's text, in WM_NAME as in _NET_WM_NAME.
    EXPECT_EQ(window->windowTitle(), "NFS:PU - Quendrix");

    // A null caption skips the text check, and a fontPixels of 0 skips the font checks.
    struct Expected {
        platform::TControlBase* control;
        const char* name;
        const char* className;    // the control's own class
        const char* widgetClass;  // the class of its widget
        QRect geometry;
        const char* caption;
        int fontPixels;
        bool bold;
    };
    const Expected controls[] = {
        {form.Image1, "Image1", "platform::TImage", "platform::QtImage", QRect(0, 0, 502, 307), nullptr, 0, false},
        {form.ExitB, "ExitB", "platform::TSpeedButton", "platform::QtSpeedButton", QRect(286, 224, 196, 33), "EXIT", 13,
         true},
        {form.Update, "Update", "platform::TSpeedButton", "platform::QtSpeedButton", QRect(286, 152, 196, 33),
         "UPDATE THIS CAR", 13, true},
        {form.Restore, "Restore", "platform::TSpeedButton", "platform::QtSpeedButton", QRect(286, 188, 196, 33),
         "RESTORE ORIG. SETTINGS", 13, true},
        {form.List1, "List1", "THyperListBox", "platform::QtListBox", QRect(32, 56, 177, 193), nullptr, 16, true},
        {form.LowSpeed, "LowSpeed", "THyperCheckBox", "platform::QtCheckBox", QRect(272, 48, 217, 25),
         " Low Speed Driving - max. 100Km/h* ", 11, false},
        {form.MedSpeed, "MedSpeed", "THyperCheckBox", "platform::QtCheckBox", QRect(272, 72, 217, 25),
         " Medium Speed Driving - max. 150Km/h*", 11, false},
        {form.Sabotage, "Sabotage", "THyperCheckBox", "platform::QtCheckBox", QRect(272, 96, 217, 25),
         " Engine sabotage - The car won't start", 11, false},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        // The widget under that name in the window is the control's, and the
        // control is of that class.
        QWidget* widget = window->findChild<QWidget*>(c.name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(widget, nullptr);
        // ControlOfWidget maps the widget back to its control, which must be this member of the
        // form.
        EXPECT_EQ(platform::ControlOfWidget(widget), c.control);
        // Compares demangled names, e.g. "platform::TSpeedButton" for ExitB.
        EXPECT_EQ(TypeName(*c.control), c.className);
        // The widget's Qt class name, taken from its meta-object.
        EXPECT_EQ(std::string(widget->metaObject()->className()), c.widgetClass);
        EXPECT_EQ(widget->geometry(), c.geometry);
        if (c.caption) {
            EXPECT_EQ(widget->property("text").toString(), c.caption);
        }
        if (c.fontPixels) {
            // QFontInfo gives the size the font actually resolved to, not only the size asked for.
            EXPECT_EQ(QFontInfo(widget->font()).pixelSize(), c.fontPixels);
            EXPECT_EQ(widget->font().bold(), c.bold);
        }
    }
    // The labels size themselves to their captions.
    EXPECT_EQ(WidgetOf(*form.Label1)->pos(), QPoint(13, 3));
    EXPECT_EQ(WidgetOf(*form.Label1)->text(), "Quendrix");
    EXPECT_EQ(WidgetOf(*form.Label2)->pos(), QPoint(38, 287));
    // The credit line names the version the build was made as.
    EXPECT_EQ(WidgetOf(*form.Label2)->text(),
              "Quendrix " QUENDRIX_VERSION_TEXT " - opponent car tuning for NFS: Porsche Unleashed");
    for (platform::TLabel* control : {form.Label1, form.Label2}) {
        QLabel* label = WidgetOf(*control);
        // A size equal to the size hint shows that the label fits its caption.
        EXPECT_EQ(label->size(), label->sizeHint());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    // The picture fills the whole 502 by 307 window.
    EXPECT_EQ(WidgetOf(*form.Image1)->PictureImage().size(), QSize(502, 307));

    // Colours of the hover controls.
    QListWidget* list = WidgetOf(*form.List1);
    EXPECT_EQ(form.List1->Color(), 1358577u);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(241, 186, 20));
    EXPECT_EQ(form.List1->ColorLeave(), clGray);
    EXPECT_EQ(form.List1->ColorEnter(), clBlack);
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_FALSE(list->isSortingEnabled());
    // Each box is checked for background, hover colours and text colour, and must start unticked.
    for (THyperCheckBox* control : {form.LowSpeed, form.MedSpeed, form.Sabotage}) {
        QCheckBox* box = WidgetOf(*control);
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->palette().color(box->backgroundRole()), QColor(155, 0, 0));
        EXPECT_TRUE(box->autoFillBackground());
        EXPECT_EQ(control->ColorLeave(), clWhite);
        EXPECT_EQ(control->ColorEnter(), clYellow);
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        EXPECT_FALSE(box->isChecked());
    }

    // Tab order: the list, then the three boxes; the buttons take no focus.
    std::vector<QWidget*> chain;
    // Walks the focus chain once round from the list, keeping only widgets that take Tab focus.
    // The loop ends only if the list itself is in the chain.
    QWidget* next = list;
    do {
        if (next->focusPolicy() & Qt::TabFocus) chain.push_back(next);
        next = next->nextInFocusChain();
    } while (next != list);
    EXPECT_EQ(chain, (std::vector<QWidget*>{list, WidgetOf(*form.LowSpeed), WidgetOf(*form.MedSpeed),
                                            WidgetOf(*form.Sabotage)}));
    // Buttons with no focus policy are left out of the chain above.
    for (platform::TSpeedButton* button : {form.ExitB, form.Update, form.Restore})
        EXPECT_EQ(WidgetOf(*button)->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, ConfirmedDialogListsTheCarsCentredWithTheFocusOnTheList)
{
    GameFolderFixture game;
    // Each AddCar writes one car file, and the list shows the name stored in each.
    game.AddCar("a1.ais", CarBytes("Carrera 2.7 RS"));
    // Windows-1252 bytes, and a name field without a zero byte.
    game.AddCar("b2.ais", CarBytes("Boxster \xC9" "dition"));
    Bytes full = CarBytes("");
    // Bytes 0 to 19 become A to T and bytes 20 to 29 spaces, so the 30-byte field holds no zero
    // byte. The row keeps all 30 characters, trailing spaces included.
    for (int i = 0; i < 30; ++i) full[static_cast<std::size_t>(i)] = i < 20 ? 'A' + i : ' ';
    game.AddCar("c3.ais", full);
    StartIn(game);

    // The dialog was asked once, under this title.
    EXPECT_EQ(asked, std::vector<QString>{"Select the directory where NFS Porsche is located"});
    EXPECT_TRUE(errors.shown.empty());
    EXPECT_EQ(ShownRows(), (std::vector<QString>{"Carrera 2.7 RS", QString::fromUtf8("Boxster \u00C9dition"),
                                            "ABCDEFGHIJKLMNOPQRST          "}));
    // CarFiles counts from 1: entry 1 is the first file and entry 3 the last.
    EXPECT_EQ(Form1->Session.CarCount, 3);
    EXPECT_EQ(Form1->Session.CarFiles[1], "a1.ais");
    EXPECT_EQ(Form1->Session.CarFiles[3], "c3.ais");
    // No row is selected at the start, though the list has focus.
    EXPECT_EQ(Form1->List1->ItemIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*Form1->List1));
    // This overload uses the real screens, so the check holds on whatever desktop the tests run.
    const platform::TPoint centre = platform::DesktopCentrePosition(502, 307);
    EXPECT_EQ(WidgetOf(*Form1)->pos(), QPoint(centre.x, centre.y));
    // The list stays 193 pixels high with three rows.
    EXPECT_EQ(WidgetOf(*Form1->List1)->height(), 193);
}

TEST_F(WindowTest, FocusOnTheListWithoutASelectionIsAPlainDottedFrame)
{
    GameFolderFixture game;
    game.AddCar("a1.ais", CarBytes("Carrera"));
    game.AddCar("b2.ais", CarBytes("Boxster"));
    StartIn(game);
    QListWidget* list = WidgetOf(*Form1->List1);
    // NoUpdate moves the current row without selecting it, so ItemIndex stays -1.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(Form1->List1->ItemIndex(), -1);
    ASSERT_TRUE(list->hasFocus());
    // Grabbed as 32-bit RGB so pixel colours compare exactly with the list colour.
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = list->visualItemRect(list->item(0));
    const QColor base(241, 186, 20);
    // Right of the text the row keeps the list's own colour: no fill.
    for (int y = row.top() + 1; y < row.bottom(); ++y)
        for (int x = row.right() - 30; x < row.right(); ++x)
            ASSERT_EQ(shot.pixelColor(x, y), base) << x << ", " << y;
    // Its top edge is dotted: every other pixel.
    int dots = 0;
    // Counts the pixels on the row's top edge, over the same 30-pixel x range, that differ from
    // the list colour.
    for (int x = row.right() - 30; x < row.right(); ++x) dots += shot.pixelColor(x, row.top()) != base;
    // A line of every other pixel gives about 15 of 30; the range 12 to 18 allows for where the
    // pattern starts.
    EXPECT_GE(dots, 12);
    EXPECT_LE(dots, 18);
}

TEST_F(WindowTest, ListShowsAScrollBarOnlyWhenTheRowsDoNotFit)
{
    struct Case {
        int cars;
        bool scrollBar;
    };
    // Six rows fit into the 193-pixel height; forty do not.
    for (const Case c : {Case{6, false}, Case{40, true}}) {
        SCOPED_TRACE(c.cars);
        GameFolderFixture game;
        for (int i = 0; i < c.cars; ++i) {
            // Names car100 to car139, each used both as the file name and as the car name.
            const std::string name = "car" + std::to_string(100 + i);
            game.AddCar(name + ".ais", CarBytes(name));
        }
        StartIn(game);
        QListWidget* list = WidgetOf(*Form1->List1);
        EXPECT_EQ(list->count(), c.cars);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.scrollBar);
        EXPECT_EQ(list->geometry(), QRect(32, 56, 177, 193));
        // Deleted inside the loop so the next case starts a new form; TearDown's Close then
        // deletes null.
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(WindowTest, CancelledDialogOpensAnEmptyWindowWithoutAWord)
{
    // With no answer the dialog counts as cancelled: the window opens with no cars and no box.
    Start(std::nullopt);
    EXPECT_TRUE(WidgetOf(*Form1)->isVisible());
    EXPECT_EQ(WidgetOf(*Form1->List1)->count(), 0);
    EXPECT_EQ(Form1->Session.CarCount, 0);
    EXPECT_TRUE(errors.shown.empty());
}

TEST_F(WindowTest, GivenGameListsItsCarsWithoutTheDialog)
{
    GameFolderFixture game;
    game.AddCar("a1.ais", CarBytes("Carrera 2.7 RS"));
    game.AddCar("b2.ais", CarBytes("550 Spyder"));
    // The executable must exist for the typed path to name it; 16 bytes of any content do.
    testsupport::WriteBytes(game.DialogFileName(), Bytes(16, 'M'));
    const std::string root = game.root.Path().string();
    // The folder with and without its separator, and the executable: the
    // dialog's file name is Porsche.exe in each, so the later steps find the
    // game folder as after the dialog.
    for (const std::string& typed : {root, root + "/", game.DialogFileName()}) {
        // Labels any failure with the spelling under test.
        SCOPED_TRACE(typed);
        StartWith(typed);
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(errors.shown.empty());
        EXPECT_EQ(ShownRows(), (std::vector<QString>{"Carrera 2.7 RS", "550 Spyder"}));
        EXPECT_EQ(Form1->OpenDialog1->FileName, game.DialogFileName());
        // The game folder ends in a separator for each of the three spellings.
        EXPECT_EQ(Form1->Session.GameFolder(), root + "/");
        // Deleted so the next spelling starts a fresh form.
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(WindowTest, GivenGameThatNamesNothingSaysSoAndOpensAnEmptyWindow)
{
    testsupport::TempFolder folder;
    const std::string missing = (folder.Path() / "Porsche" / "Porsche.exe").string();
    // A single path component 300 characters long.
    const std::string tooLong = (folder.Path() / std::string(300, 'x')).string();
    struct Case {
        std::string typed;
        QString text;
    };
    // A typed name is one line of the box, whatever it holds.
    const std::string hostile = (folder.Path() / "P\x1b[2J\norsche\xff" / "Porsche.exe").string();
    // The escape byte, the newline and the 0xFF byte each show as U+FFFD (bytes EF BF BD); the
    // rest shows as typed.
    const std::string shown = (folder.Path() / "P\xEF\xBF\xBD[2J\xEF\xBF\xBDorsche\xEF\xBF\xBD" / "Porsche.exe").string();
    for (const Case& c : {Case{missing, QString::fromStdString("\"" + missing + "\" does not exist.")},
                          Case{tooLong, QString::fromStdString("\"" + tooLong + "\" is a path too long for this system.")},
                          Case{hostile, QString::fromStdString("\"" + shown + "\" does not exist.")}}) {
        SCOPED_TRACE(c.typed);
        // errors spans the whole test, so the boxes from earlier cases are removed first.
        errors.shown.clear();
        StartWith(c.typed);
        EXPECT_TRUE(asked.empty());
        // Exactly one box, quoting the typed name.
        EXPECT_EQ(errors.Texts(), std::vector<QString>{c.text});
        EXPECT_TRUE(WidgetOf(*Form1)->isVisible());
        EXPECT_EQ(WidgetOf(*Form1->List1)->count(), 0);
        EXPECT_EQ(Form1->Session.CarCount, 0);
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(WindowTest, GameWithoutCarFolderOpensAnEmptyWindowWithoutAWord)
{
    testsupport::TempFolder folder;
    // The folder exists but holds neither Porsche.exe nor any cars; the window still opens empty,
    // and no box is shown.
    Start((folder.Path() / "Porsche.exe").string());
    EXPECT_EQ(WidgetOf(*Form1->List1)->count(), 0);
    EXPECT_EQ(Form1->Session.CarCount, 0);
    EXPECT_TRUE(errors.shown.empty());
}

// The order in which the controls' text colours change.
class ColourLog : public QObject {
public:
    // Filters every watched widget, so each palette change is logged in the order it happens.
    explicit ColourLog(std::initializer_list<QWidget*> watched)
    {
        for (QWidget* widget : watched) widget->installEventFilter(this);
    }
    std::vector<std::pair<QString, QColor>> changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange) {
            auto* widget = static_cast<QWidget*>(watched);
            // The list's text colour is its Text role; the boxes' is their WindowText role.
            const QPalette::ColorRole role = qobject_cast<QListWidget*>(widget) ? QPalette::Text : QPalette::WindowText;
            changes.emplace_back(widget->objectName(), widget->palette().color(role));
        }
        // Returning false lets the event through unchanged.
        return false;
    }
};

TEST_F(WindowTest, HoverColoursFollowThePointerLeaveBeforeEnter)
{
    Start(std::nullopt);
    QWidget* form = WidgetOf(*Form1);
    QListWidget* list = WidgetOf(*Form1->List1);
    QCheckBox* lowSpeed = WidgetOf(*Form1->LowSpeed);
    QCheckBox* medSpeed = WidgetOf(*Form1->MedSpeed);
    const QColor gray(128, 128, 128), black(0, 0, 0), white(255, 255, 255), yellow(255, 255, 0);
    // Starts over the bare picture, so no control is hovered.
    QTest::mouseMove(form, QPoint(250, 280));  // the bare picture
    QTest::mouseMove(list, QPoint(80, 90));
    EXPECT_EQ(list->palette().color(QPalette::Text), black);

    // Straight from the list onto a box: the list goes back first.
    ColourLog log({list, lowSpeed, medSpeed});
    int atForm = 0;
    // Counts the mouse enter and leave notifications that reach the form itself.
    struct FormWatch : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == platform::MouseEnterNotification() || e->type() == platform::MouseLeaveNotification())
                ++*count;
            return false;
        }
    } watch;
    watch.count = &atForm;
    form->installEventFilter(&watch);

    // One move from the list onto a box: the leave is logged before the enter.
    QTest::mouseMove(lowSpeed, QPoint(100, 12));
    using Change = std::pair<QString, QColor>;
    EXPECT_EQ(log.changes, (std::vector<Change>{{"List1", gray}, {"LowSpeed", yellow}}));
    // On to the next box across the shared pixel row, and back to the list.
    QTest::mouseMove(medSpeed, QPoint(100, 12));
    QTest::mouseMove(list, QPoint(80, 90));
    EXPECT_EQ(log.changes, (std::vector<Change>{{"List1", gray},
                                                {"LowSpeed", yellow},
                                                {"LowSpeed", white},
                                                {"MedSpeed", yellow},
                                                {"MedSpeed", white},
                                                {"List1", black}}));
    // None of the moves reached the form as an enter or leave, since each one went between its
    // children.
    EXPECT_EQ(atForm, 0);
    // Removed before watch is destroyed at the end of the test.
    form->removeEventFilter(&watch);
}

TEST_F(WindowTest, WhileAButtonIsHeldInTheListOnlyTheListChangesColour)
{
    Start(std::nullopt);
    QWidget* form = WidgetOf(*Form1);
    QListWidget* list = WidgetOf(*Form1->List1);
    QCheckBox* lowSpeed = WidgetOf(*Form1->LowSpeed);
    QCheckBox* medSpeed = WidgetOf(*Form1->MedSpeed);
    const QColor gray(128, 128, 128), black(0, 0, 0), white(255, 255, 255);
    QTest::mouseMove(list, QPoint(80, 90));
    // Pressed on the viewport at the same point, and held through the moves below.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(80, 90));

    ColourLog log({lowSpeed, medSpeed});
    // Out over the mode boxes while held: the list loses its colour, the boxes stay as they are.
    const QPoint boxInList = list->mapFrom(form, QPoint(380, 60));
    QTest::mouseMove(list, boxInList);
    // The list turns gray as the pointer leaves it, even with the button held.
    EXPECT_EQ(list->palette().color(QPalette::Text), gray);
    EXPECT_EQ(lowSpeed->palette().color(QPalette::WindowText), white);
    QTest::mouseMove(list, list->mapFrom(form, QPoint(380, 84)));
    EXPECT_EQ(medSpeed->palette().color(QPalette::WindowText), white);
    // Back into the list, still held.
    QTest::mouseMove(list, QPoint(80, 90));
    EXPECT_EQ(list->palette().color(QPalette::Text), black);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(80, 90));
    // Neither box's palette changed during the held moves.
    EXPECT_TRUE(log.changes.empty());
    // After the release, no control holds the mouse.
    EXPECT_EQ(platform::CaptureControl(), nullptr);
}

TEST_F(WindowTest, TheBoxesAreDialogsOfTheWindowWideEnoughForTheirTitleAskingNoMinimiseOrMaximise)
{
    // Boxes made once the window exists get it as their parent.
    Start(std::nullopt);
    for (const auto& box : {platform::CreateErrorBox("NFS:PU - Quendrix", "File not found."),
                            platform::CreateQuestionBox("NFS:PU - Quendrix", "Restore?")}) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_EQ(box->parentWidget(), WidgetOf(*Form1));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        const Qt::WindowFlags flags = box->windowFlags();
        // Only the window-type bits are compared here; the button hints are checked below.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Shown so the box has its laid-out width.
        box->show();
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // In integer arithmetic: the title's width in the title-bar font plus 30 per cent, plus
        // ten line heights.
        EXPECT_GE(box->width(), title.horizontalAdvance("NFS:PU - Quendrix") * 13 / 10 + 10 * title.height());
        box->hide();
    }
}

// HOME set for one test, and put back after it.
class HomeIn {
public:
    explicit HomeIn(const std::string& home)
    {
        // Keeps the old value if HOME is set; otherwise old_ stays empty.
        if (const char* old = std::getenv("HOME")) old_ = old;
        setenv("HOME", home.c_str(), 1);
        // Unset, so that a WINEPREFIX from the environment cannot add a place to those found.
        unsetenv("WINEPREFIX");
    }
    // Puts back the saved value.
    ~HomeIn() { setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST_F(WindowTest, TheDialogOffersEachGameFoundByItsNameAndItsLauncher)
{
    namespace fs = testsupport::fs;
    testsupport::TempFolder home, disk;
    // Writes an empty file at the given path.
    const auto touch = [](const fs::path& file) { testsupport::WriteBytes(file, {}); };
    touch(home.Path() / ".wine/drive_c/Program Files/EA GAMES/Porsche/Porsche.exe");
    touch(home.Path() / "Games/Heroic/Prefixes/default/NFS/drive_c/GOG Games/Porsche/Porsche.exe");
    // The Steam library lies outside HOME; only the listing file inside HOME points to it.
    const fs::path library = disk.Path() / "SteamLibrary";
    touch(library / "steamapps/compatdata/1040/pfx/drive_c/Program Files/Porsche/Porsche.exe");
    // A minimal library listing that names one library folder by its path.
    const std::string vdf = "\"libraryfolders\" { \"1\" { \"path\" \"" + library.string() + "\" } }";
    testsupport::WriteBytes(home.Path() / ".local/share/Steam/steamapps/libraryfolders.vdf",
                            testsupport::Bytes(vdf.begin(), vdf.end()));
    // HOME points at the temporary home for the rest of the test.
    const HomeIn in(home.Text());
    Start(std::nullopt);

    // Built from the form's own dialog settings, so its finder is the one the program uses.
    std::unique_ptr<QFileDialog> dialog = platform::CreateDialog(*Form1->OpenDialog1);
    EXPECT_EQ(dialog->windowTitle(), "Select the directory where NFS Porsche is located");
    auto* list = dialog->findChild<QComboBox*>("foundPlaces");
    ASSERT_NE(list, nullptr);
    // Waits up to 5 seconds for the search to enable the list.
    QElapsedTimer waited;
    waited.start();
    while (!list->isEnabled() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One entry per install, in this order, each naming where the game was found.
    const std::vector<QString> expected{"Porsche (Wine prefix ~/.wine)", "Porsche (Heroic)",
                                        "Porsche (Steam library " + QString::fromStdString(library.string()) + ")"};
    ASSERT_EQ(list->count(), 3);
    // Each entry as a screen reader names it: the launcher in the name.
    QAccessibleInterface* listAccessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listAccessible, nullptr);
    EXPECT_EQ(listAccessible->text(QAccessible::Name), "Games found");
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->itemText(i), expected[static_cast<std::size_t>(i)]);
        // The model's display text, which assistive tools read, must match the text shown.
        EXPECT_EQ(list->model()->index(i, 0).data(Qt::DisplayRole).toString(), expected[static_cast<std::size_t>(i)]);
    }
    // Every entry drawn as any place is: enabled, none greyed for a hidden folder.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->model()->flags(list->model()->index(i, 0)) & Qt::ItemIsEnabled) << i;
}

}  // namespace
