/*
 * Turns our colours into QColor. A system colour takes its value from the application palette,
 * through a role chosen by the colour's index; any other colour is built from its red, green and
 * blue parts. Pictures become QImages.
 */
#include "QtColors.h"

#include <QApplication>
#include <QPalette>

namespace {

// An index not listed here falls back to the window text role.
QPalette::ColorRole SystemRole(int index)
{
    switch (index) {
    case 5: return QPalette::Base;               // window background
    case 8: return QPalette::WindowText;         // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;            // button face
    case 16: return QPalette::Dark;              // button shadow
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;             // button highlight
    default: return QPalette::WindowText;
    }
}

}  // namespace

QColor ToQColor(TColor color)
{
    if (IsSystemColor(color)) return QApplication::palette().color(SystemRole(SystemColorIndex(color)));
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

namespace platform {

QImage ToQImage(const Picture& picture)
{
    if (picture.IsNull()) return QImage();
    // The rows are packed 3 bytes per pixel with no padding. copy() gives the image its own
    // pixels, so it does not depend on the picture's buffer.
    return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888).copy();
}

}  // namespace platform
