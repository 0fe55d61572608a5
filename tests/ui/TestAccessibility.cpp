// What a screen reader finds in the Qt window: each control's role and name
// through Qt's accessibility in the order it reads them, the car list with a
// row for each car and its tip as the row's description. The same window
// over a real AT-SPI bus: AtSpiWalk.py.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <iterator>

#include "AccessibleName.h"
#include "CarPatcher.h"
#include "QtControls.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

namespace {

using platform::WidgetOf;
using testsupport::CarBytes;
using testsupport::GameFolderFixture;

TEST(Accessibility, EveryControlHasTheRoleAndTheNameItShows)
{
    GameFolderFixture game;
    game.AddCar("a1.ais", CarBytes("Carrera 2.7 RS"));
    game.AddCar("b2.ais", CarBytes("550 Spyder"));
    {
        uitest::DialogAnswer dialog(QString::fromStdString(game.DialogFileName()));
        platform::TApplication::Instance()->CreateForm(Form1);
    }
    platform::TApplication::Instance()->ShowMainForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*Form1)));

    struct Expected {
        platform::TControlBase* control;
        QAccessible::Role role;
        QString name;
    };
    const Expected controls[] = {
        {Form1->Update, QAccessible::Button, "UPDATE THIS CAR"},
        {Form1->Restore, QAccessible::Button, "RESTORE ORIG. SETTINGS"},
        {Form1->ExitB, QAccessible::Button, "EXIT"},
        {Form1->LowSpeed, QAccessible::CheckBox, "Low Speed Driving - max. 100Km/h*"},
        {Form1->MedSpeed, QAccessible::CheckBox, "Medium Speed Driving - max. 150Km/h*"},
        {Form1->Sabotage, QAccessible::CheckBox, "Engine sabotage - The car won't start"},
        {Form1->Label1, QAccessible::StaticText, "Quendrix"},
        {Form1->Label2, QAccessible::StaticText,
         "Quendrix " QUENDRIX_VERSION_TEXT " - opponent car tuning for NFS: Porsche Unleashed"},
        {Form1->List1, QAccessible::List, "Opponent cars"},
    };
    for (const Expected& c : controls) {
        QWidget* widget = WidgetOf(*c.control);
        SCOPED_TRACE(widget->objectName().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_FALSE(face->state().invisible);
        // Reached from the window, as a screen reader walks it.
        EXPECT_GE(QAccessible::queryAccessibleInterface(WidgetOf(*Form1))->indexOfChild(face), 0);
    }
    // The boxes are drawn with their captions' spaces still.
    EXPECT_EQ(WidgetOf(*Form1->LowSpeed)->text(), " Low Speed Driving - max. 100Km/h* ");
    EXPECT_EQ(WidgetOf(*Form1->MedSpeed)->text(), " Medium Speed Driving - max. 150Km/h*");

    // The window is a frame named by its title, its controls read as the eye
    // reads them, the nameless background last.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(WidgetOf(*Form1));
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "NFS:PU - Quendrix");
    const platform::TControlBase* const reading[] = {Form1->List1, Form1->LowSpeed, Form1->MedSpeed,
                                                     Form1->Sabotage, Form1->Update,  Form1->Restore,
                                                     Form1->ExitB,  Form1->Label1,  Form1->Label2,
                                                     Form1->Image1};
    ASSERT_EQ(window->childCount(), static_cast<int>(std::size(reading)));
    for (int i = 0; i < window->childCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window->child(i)->object(), WidgetOf(*reading[i]));
        EXPECT_EQ(window->indexOfChild(window->child(i)), i);
        EXPECT_EQ(window->child(i)->parent(), window);
    }

    // The flat buttons still take no focus.
    for (platform::TSpeedButton* button : {Form1->Update, Form1->Restore, Form1->ExitB})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(WidgetOf(*button))->state().focusable);

    // The list's rows are its children, each with the car's name.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(WidgetOf(*Form1->List1));
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Carrera 2.7 RS");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "550 Spyder");

    // Each row's description is its tip, as the files stand when it is read.
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "a1.ais: not changed");
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "b2.ais: not changed");
    PatchCarFile(game.Game(), "b2.ais", PatchMode::MediumSpeed);
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "b2.ais: medium speed driving");

    delete Form1;
    Form1 = nullptr;
}

TEST(Accessibility, ACaptionsNameDropsTheSpacesAroundIt)
{
    const struct {
        const char* caption;
        const char* name;
    } cases[] = {
        {" Low Speed Driving - max. 100Km/h* ", "Low Speed Driving - max. 100Km/h*"},
        {" Medium Speed Driving - max. 150Km/h*", "Medium Speed Driving - max. 150Km/h*"},
        {"\t two  words \t", "two  words"},
        {"EXIT", "EXIT"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::AccessibleNameOfCaption(c.caption), c.name) << c.caption;
}

}  // namespace
