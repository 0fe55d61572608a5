#include "HyperListBox.h"

#include <new>

#include "IoError.h"
#include "MouseTracker.h"
#include "Windows1252.h"

THyperListBox::THyperListBox(QWidget* owner) : platform::TListBox(owner)
{
    setCursor(Qt::PointingHandCursor);
}

void THyperListBox::SetColorLeave(TColor value)
{
    FColorLeave = value;
    SetFontColor(value);
}

void THyperListBox::SetColorEnter(TColor value)
{
    FColorEnter = value;
}

void THyperListBox::Append(const std::string& displayName)
{
    try {
        addItem(QString::fromStdString(Windows1252ToUtf8(ShownName(displayName))));
    } catch (const std::bad_alloc&) {
        throw CarDataError("Unable to insert a line");
    }
}

bool THyperListBox::event(QEvent* event)
{
    if (event->type() == platform::MouseEnterNotification()) {
        SetFontColor(FColorEnter);
        event->accept();
        return true;
    }
    if (event->type() == platform::MouseLeaveNotification()) {
        SetFontColor(FColorLeave);
        event->accept();
        return true;
    }
    return platform::TListBox::event(event);
}
