// The hover-highlight controls and the flat button, each in a window of its own.

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "HyperCheckBox.h"
#include "HyperListBox.h"
#include "QtControls.h"
#include "QtMouseTracker.h"
#include "SpeedButton.h"
#include "UiTestSupport.h"

namespace {

using platform::MouseEnterNotification;
using platform::MouseLeaveNotification;
using platform::WidgetOf;

// Counts the events of some types that reach an object.
class EventCounter : public QObject {
public:
    // Installs itself as an event filter on the watched object from construction on.
    EventCounter(QObject* watched, std::initializer_list<QEvent::Type> types) : types_(types)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // Counts an event of a listed type and returns false, so every event still reaches its object
    // and the counting changes nothing.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (std::find(types_.begin(), types_.end(), event->type()) != types_.end()) ++count;
        return false;
    }

private:
    std::vector<QEvent::Type> types_;
};

// A form of the given size and background for the controls under test.
std::unique_ptr<platform::TForm> ShownWindow(QSize size, QColor background)
{
    // A filled background makes grabbed pixels where no control paints show this colour, which
    // SpeedButtonTest reads inside the button's edge.
    auto form = std::make_unique<platform::TForm>();
    QWidget* window = WidgetOf(*form);
    window->resize(size);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return form;
}

void Show(QWidget* window)
{
    window->show();
    // Waits until the window is on screen, so grabs and paint counts see real drawing.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}

void Settle()
{
    // Three rounds of pending events let posted repaints run before paints are counted.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Both controls start with black for leaving and entering; a colour set through SetFontColor lasts
// only until the first notification, enter for the list and leave for the box, which puts back the
// matching colour, black.
TEST(HyperControls, NewControlsHoldBlackAndTakeItOnTheFirstNotification)
{
    auto window = ShownWindow(QSize(300, 200), Qt::darkGreen);
    auto* list = new THyperListBox(window.get());
    auto* box = new THyperCheckBox(window.get());
    EXPECT_EQ(list->ColorLeave(), clBlack);
    EXPECT_EQ(list->ColorEnter(), clBlack);
    EXPECT_EQ(box->ColorLeave(), clBlack);
    EXPECT_EQ(box->ColorEnter(), clBlack);
    EXPECT_EQ(WidgetOf(*list)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(WidgetOf(*box)->cursor().shape(), Qt::PointingHandCursor);

    list->SetFontColor(clGray);
    box->SetFontColor(clWhite);
    platform::SendNotification(WidgetOf(*list), MouseEnterNotification());
    platform::SendNotification(WidgetOf(*box), MouseLeaveNotification());
    EXPECT_EQ(list->FontColor(), clBlack);
    EXPECT_EQ(WidgetOf(*list)->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(box->FontColor(), clBlack);
    EXPECT_EQ(WidgetOf(*box)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// SetColorLeave shows at once, even while the pointer is over the control; SetColorEnter shows
// only at the next enter notification.
TEST(HyperControls, LeaveColourShowsAtOnceEnterColourFromTheNextEnter)
{
    auto window = ShownWindow(QSize(300, 200), Qt::darkGreen);
    auto* box = new THyperCheckBox(window.get());
    box->SetColorLeave(clWhite);
    EXPECT_EQ(box->FontColor(), clWhite);
    box->SetColorEnter(clYellow);
    EXPECT_EQ(box->FontColor(), clWhite);
    platform::SendNotification(WidgetOf(*box), MouseEnterNotification());
    EXPECT_EQ(WidgetOf(*box)->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // Written while the pointer is over it: the leave colour until the next enter.
    box->SetColorLeave(clGray);
    EXPECT_EQ(box->FontColor(), clGray);
    box->SetColorEnter(clBlack);
    EXPECT_EQ(box->FontColor(), clGray);
    platform::SendNotification(WidgetOf(*box), MouseEnterNotification());
    EXPECT_EQ(box->FontColor(), clBlack);
}

// The controls keep both notifications to themselves, so the window's counter sees none of the
// four; the plain widget hands its enter on to the window, hence one.
TEST(HyperControls, NotificationsGoNoFurtherThanTheControl)
{
    auto window = ShownWindow(QSize(300, 200), Qt::darkGreen);
    auto* list = new THyperListBox(window.get());
    auto* box = new THyperCheckBox(window.get());
    auto* plain = new QWidget(WidgetOf(*window));
    EventCounter atWindow(WidgetOf(*window), {MouseEnterNotification(), MouseLeaveNotification()});
    for (QWidget* control : {static_cast<QWidget*>(WidgetOf(*list)), static_cast<QWidget*>(WidgetOf(*box))}) {
        platform::SendNotification(control, MouseEnterNotification());
        platform::SendNotification(control, MouseLeaveNotification());
    }
    EXPECT_EQ(atWindow.count, 0);
    // A control without handlers of its own hands them on to its parent.
    platform::SendNotification(plain, MouseEnterNotification());
    EXPECT_EQ(atWindow.count, 1);
}

// Enter and leave colours are both gray, so the enter notification changes nothing and must not
// repaint the viewport; the counter is installed only after the window settled, so the paints of
// showing it are not counted.
TEST(HyperControls, UnchangedColourRedrawsNothing)
{
    auto window = ShownWindow(QSize(300, 250), Qt::darkGreen);
    auto* list = new THyperListBox(window.get());
    QListWidget* widget = WidgetOf(*list);
    widget->setGeometry(10, 10, 177, 193);
    widget->addItem("911 Turbo 3.3");
    list->SetColorLeave(clGray);
    list->SetColorEnter(clGray);
    Show(WidgetOf(*window));
    Settle();

    EventCounter paints(widget->viewport(), {QEvent::Paint});
    platform::SendNotification(widget, MouseEnterNotification());
    Settle();
    EXPECT_EQ(paints.count, 0);

    // A new enter colour: the next enter repaints, and the text turns black.
    list->SetColorEnter(clBlack);
    platform::SendNotification(widget, MouseEnterNotification());
    Settle();
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(widget->palette().color(QPalette::Text), QColor(0, 0, 0));
}

class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ShownWindow(QSize(300, 120), QColor(0, 120, 0));
        button = new platform::TSpeedButton(window.get());
        widget = WidgetOf(*button);
        // 196 by 33, so (195, 32) in Shot's coordinates is the button's bottom-right pixel.
        widget->setGeometry(50, 40, 196, 33);
        widget->setText("UPDATE THIS CAR");
        button->SetFontColor(clWhite);
        // The button must pass itself as the sender.
        button->OnClick = [this](platform::TObject* sender) {
            EXPECT_EQ(sender, static_cast<platform::TObject*>(button));
            ++clicks;
        };
        Show(WidgetOf(*window));
        // Start with the pointer away from the button.
        QTest::mouseMove(WidgetOf(*window), QPoint(10, 10));
    }

    // Grabs the window over the button's rectangle, not the button, so what the button leaves
    // unpainted shows the window's background; RGB32 makes pixels compare as plain values.
    QImage Shot() const
    {
        return WidgetOf(*window)->grab(widget->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<platform::TForm> window;
    platform::TSpeedButton* button = nullptr;
    QAbstractButton* widget = nullptr;
    int clicks = 0;
};

// Three states: at rest no edge, so corners and edge points show the background; over it,
// highlight on top and left and shadow on bottom and right; held, the reverse, with the caption
// moved.
TEST_F(SpeedButtonTest, RaisedEdgeWhileOverItSunkenWithShiftedCaptionWhileHeld)
{
    const QRgb background = qRgb(0, 120, 0);
    const QRgb highlight = ToQColor(clBtnHighlight).rgb();
    const QRgb shadow = ToQColor(clBtnShadow).rgb();
    ASSERT_NE(highlight, shadow);
    const QPoint corner(0, 0), farCorner(195, 32), top(100, 0), right(195, 16);

    const QImage rest = Shot();
    EXPECT_EQ(button->CurrentEdge(), platform::TSpeedButton::Edge::None);
    for (QPoint p : {corner, farCorner, top, right}) EXPECT_EQ(rest.pixel(p), background) << p.x() << "," << p.y();

    QTest::mouseMove(widget, QPoint(100, 16));
    const QImage over = Shot();
    EXPECT_EQ(button->CurrentEdge(), platform::TSpeedButton::Edge::Raised);
    EXPECT_EQ(over.pixel(top), highlight);
    EXPECT_EQ(over.pixel(QPoint(0, 16)), highlight);
    EXPECT_EQ(over.pixel(QPoint(100, 32)), shadow);
    EXPECT_EQ(over.pixel(right), shadow);
    // The face stays unpainted: the background shows inside the edge.
    EXPECT_EQ(over.pixel(QPoint(3, 3)), background);

    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(100, 16));
    const QImage held = Shot();
    EXPECT_EQ(button->CurrentEdge(), platform::TSpeedButton::Edge::Sunken);
    EXPECT_EQ(held.pixel(top), shadow);
    EXPECT_EQ(held.pixel(QPoint(0, 16)), shadow);
    EXPECT_EQ(held.pixel(QPoint(100, 32)), highlight);
    EXPECT_EQ(held.pixel(right), highlight);
    EXPECT_EQ(held.pixel(QPoint(3, 3)), background);
    // The caption moved one pixel right and one down.
    const QImage overInside = over.copy(1, 1, 192, 29);
    // The 192 by 29 inside of the held button taken one pixel further right and down matches the
    // inside of the raised one while the unshifted inside does not, so the caption moved by
    // exactly one pixel each way.
    EXPECT_EQ(held.copy(2, 2, 192, 29), overInside);
    EXPECT_NE(held.copy(1, 1, 192, 29), overInside);
    // The release over the button completes the only click.
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(100, 16));
    EXPECT_EQ(clicks, 1);
}

// Right and middle clicks count nothing; a left press dragged off shows no edge and a release
// there counts nothing; dragged back on before the release, the edge is sunken again and the
// release counts.
TEST_F(SpeedButtonTest, FiresOnlyOnALeftReleaseOverIt)
{
    const QPoint inside(100, 16);
    const QPoint outsideInWindow(-40, -30);  // button coordinates of a point in the window
    QTest::mouseClick(widget, Qt::RightButton, {}, inside);
    QTest::mouseClick(widget, Qt::MiddleButton, {}, inside);
    EXPECT_EQ(clicks, 0);

    // Pressed, dragged off and released there: nothing, and no edge meanwhile.
    QTest::mousePress(widget, Qt::LeftButton, {}, inside);
    QTest::mouseMove(widget, outsideInWindow);
    EXPECT_EQ(button->CurrentEdge(), platform::TSpeedButton::Edge::None);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, outsideInWindow);
    EXPECT_EQ(clicks, 0);

    // Dragged off and back on before the release: that is a click.
    QTest::mousePress(widget, Qt::LeftButton, {}, inside);
    QTest::mouseMove(widget, outsideInWindow);
    QTest::mouseMove(widget, inside);
    EXPECT_EQ(button->CurrentEdge(), platform::TSpeedButton::Edge::Sunken);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 1);

    QTest::mouseClick(widget, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
}

}  // namespace
