/*
 * Turns a TColor into a QColor. A top byte of 0x80 selects a palette role by the low byte;
 * otherwise the bytes read red, green, blue from the bottom.
 */
#include "Colors.h"

#include <QApplication>

namespace {

QPalette::ColorRole SystemRole(unsigned index)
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
    // Any unlisted index falls back to the window text colour.
    default: return QPalette::WindowText;
    }
}

}  // namespace

QColor ToQColor(TColor color)
{
    // For example, clBtnFace (0x8000000F) has low byte 15, which gives the palette's Button
    // colour.
    if ((color >> 24) == 0x80) return QApplication::palette().color(SystemRole(color & 0xFF));
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
