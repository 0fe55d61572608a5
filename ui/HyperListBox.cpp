/*
 * The car list: each row is a Windows-1252 name converted to UTF-8, hovering swaps the font
 * colour, and tooltips come per row from OnRowTip.
 */
#include "HyperListBox.h"

#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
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
        // An allocation failure while adding the row is rethrown as a CarDataError.
        throw CarDataError("Unable to insert a line");
    }
}

bool THyperListBox::viewportEvent(QEvent* event)
{
    // Only tooltips are handled here, and only with OnRowTip set; everything else keeps the list
    // box's own handling.
    if (event->type() != QEvent::ToolTip || !OnRowTip) return platform::TListBox::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const std::string tip = index.isValid() ? OnRowTip(index.row()) : std::string();
    // A point off every row, or an empty tip, hides the tooltip.
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), QFile::decodeName(QByteArray::fromStdString(tip)), viewport(),
                            visualRect(index));
    // Returning true keeps the base class from showing its own tooltip.
    return true;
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
