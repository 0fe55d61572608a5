#include "IconArt.h"

#include <algorithm>
#include <cmath>

namespace icon_art {

namespace {

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// The icon at the point (px, py) of the 32 x 32 design: a red rev counter
// ring whose tail makes it a Q, with a yellow needle on a black dial.
char KeyAt(double px, double py)
{
    const double cx = 14.5, cy = 14.5;
    const double r = std::hypot(px - cx - 0.5, py - cy - 0.5);
    const double pi = 3.14159265358979;
    // The tail of the Q, from the ring down to the lower right corner.
    const double tail = SegmentDistance(px, py, 21.5, 21.5, 30.0, 30.0);
    if (tail <= 2.2) return tail > 1.4 ? 'm' : 'r';
    if (r > 14.0) return ' ';
    if (r > 13.0) return 'm';
    if (r > 10.5) return 'r';
    if (r > 9.6) return 'm';
    // The needle, pointing up and to the right.
    const double needle = SegmentDistance(px, py, cx + 0.5, cy + 0.5, cx + 0.5 + 7.0, cy + 0.5 - 5.5);
    if (needle <= 1.0) return 'y';
    if (r <= 2.0) return 's';
    // Tick marks around the dial, from the lower left round to the lower right.
    for (int k = 0; k <= 8; ++k) {
        const double a = pi * (0.75 + 1.5 * k / 8.0);
        const double dx = std::cos(a), dy = std::sin(a);
        const double d = SegmentDistance(px, py, cx + 0.5 + dx * 6.6, cy + 0.5 + dy * 6.6, cx + 0.5 + dx * 8.9,
                                         cy + 0.5 + dy * 8.9);
        if (d <= 0.6) return k >= 7 ? 'r' : 'w';
    }
    return 'k';
}

std::uint32_t ArgbOf(char key)
{
    for (const PaletteEntry& entry : Palette())
        if (entry.key == key) return entry.argb;
    return 0;
}

}  // namespace

const std::vector<PaletteEntry>& Palette()
{
    static const std::vector<PaletteEntry> palette = {
        {' ', "None", 0x00000000},    {'k', "#000000", 0xFF000000}, {'m', "#800000", 0xFF800000},
        {'g', "#008000", 0xFF008000}, {'o', "#808000", 0xFF808000}, {'n', "#000080", 0xFF000080},
        {'p', "#800080", 0xFF800080}, {'t', "#008080", 0xFF008080}, {'s', "#C0C0C0", 0xFFC0C0C0},
        {'d', "#808080", 0xFF808080}, {'r', "#FF0000", 0xFFFF0000}, {'l', "#00FF00", 0xFF00FF00},
        {'y', "#FFFF00", 0xFFFFFF00}, {'b', "#0000FF", 0xFF0000FF}, {'f', "#FF00FF", 0xFFFF00FF},
        {'a', "#00FFFF", 0xFF00FFFF}, {'w', "#FFFFFF", 0xFFFFFFFF},
    };
    return palette;
}

char PixelKey(int x, int y) { return KeyAt(x + 0.5, y + 0.5); }

std::vector<std::uint32_t> Draw(int size)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    if (size == 32) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = ArgbOf(PixelKey(x, y));
        return pixels;
    }
    constexpr int Samples = 4;
    const double unit = 32.0 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Premultiplied sums, so that transparent samples add no colour.
            double a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const std::uint32_t c =
                        ArgbOf(KeyAt((x + (sx + 0.5) / Samples) * unit, (y + (sy + 0.5) / Samples) * unit));
                    const double alpha = (c >> 24) / 255.0;
                    a += alpha;
                    r += alpha * ((c >> 16) & 0xFF);
                    g += alpha * ((c >> 8) & 0xFF);
                    b += alpha * (c & 0xFF);
                }
            std::uint32_t value = 0;
            if (a > 0) {
                const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
                value = channel(a * 255.0 / (Samples * Samples)) << 24 | channel(r / a) << 16 |
                        channel(g / a) << 8 | channel(b / a);
            }
            pixels[static_cast<std::size_t>(y) * size + x] = value;
        }
    return pixels;
}

}  // namespace icon_art
