// What a screen reader finds in the Qt window: each control's role and name
// through Qt's accessibility, the car list with a row for each car.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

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
        {Form1->LowSpeed, QAccessible::CheckBox, " Low Speed Driving - max. 100Km/h* "},
        {Form1->MedSpeed, QAccessible::CheckBox, " Medium Speed Driving - max. 150Km/h*"},
        {Form1->Sabotage, QAccessible::CheckBox, " Engine sabotage - The car won't start"},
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
    // The flat buttons still take no focus.
    for (platform::TSpeedButton* button : {Form1->Update, Form1->Restore, Form1->ExitB})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(WidgetOf(*button))->state().focusable);

    // The list's rows are its children, each with the car's name.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(WidgetOf(*Form1->List1));
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Carrera 2.7 RS");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "550 Spyder");

    delete Form1;
    Form1 = nullptr;
}

}  // namespace
