#pragma once
// Colour values as the form description holds them: the low byte red, then
// green, then blue; a top byte of 0x80 names a system colour by its low byte.
// No toolkit here: each platform turns a value into its own colour.

#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor ColorOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 | static_cast<TColor>(blue) << 16;
}
constexpr std::uint8_t RedOf(TColor color) { return static_cast<std::uint8_t>(color & 0xFF); }
constexpr std::uint8_t GreenOf(TColor color) { return static_cast<std::uint8_t>((color >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(TColor color) { return static_cast<std::uint8_t>((color >> 16) & 0xFF); }
constexpr bool IsSystemColor(TColor color) { return (color >> 24) == 0x80; }
// The system colour's number, as the system's colour table counts them.
constexpr int SystemColorIndex(TColor color) { return static_cast<int>(color & 0xFF); }

constexpr TColor clBlack = ColorOf(0, 0, 0);
constexpr TColor clGray = ColorOf(128, 128, 128);
constexpr TColor clWhite = ColorOf(255, 255, 255);
constexpr TColor clYellow = ColorOf(255, 255, 0);
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clBtnHighlight = 0x80000014;
