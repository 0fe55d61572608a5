#pragma once
// Colour values as the form description holds them: the low byte red, then
// green, then blue; a top byte of 0x80 names a system colour by its low byte.

#include <QColor>
#include <QPalette>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 | static_cast<TColor>(blue) << 16;
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clBtnHighlight = 0x80000014;

// The colour to paint with; system colours come from the application's palette.
QColor ToQColor(TColor color);
