/*
 * Draws the program icon from a few shapes around the centre (15, 15). KeyAt tests a point against
 * the tail, the ring bands, the needle, the hub and the ticks, in that order, and returns the
 * palette key of the first shape it falls in. PixelKey samples each pixel at its centre. Draw
 * turns keys into ARGB through Palette: one sample per pixel at size 32, or 16 averaged samples at
 * any other size. Svg writes the same shapes as circles and round-capped lines. All of them read
 * the same constants, so a change to one constant moves every output alike.
 */
#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace icon_art {

namespace {

// t is where p projects onto a-b, as a fraction of the segment, clamped to the ends, so strokes
// get round caps. For example, p = (3, 1), a = (0, 0) and b = (2, 0) give t = 1.5, clamped to 1,
// and a distance of hypot(1, 1) ≈ 1.41.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// The shapes of the 32 x 32 design, which the pixels and the SVG share: a
// red rev counter ring whose tail makes it a Q, with a yellow needle on a
// black dial. Rings are given by their outer radius, strokes by half their width.
constexpr double CentreX = 15.0, CentreY = 15.0;
constexpr double RingOuter = 14.0, RingRed = 13.0, RingInner = 10.5, Dial = 9.6, Hub = 2.0;
constexpr double TailFromX = 21.5, TailFromY = 21.5, TailToX = 30.0, TailToY = 30.0;
constexpr double TailHalf = 2.2, TailRedHalf = 1.4;
constexpr double NeedleToX = CentreX + 7.0, NeedleToY = CentreY - 5.5, NeedleHalf = 1.0;
constexpr double TickFrom = 6.6, TickTo = 8.9, TickHalf = 0.6;
constexpr int Ticks = 9, FirstRedTick = 7;  // the last two ticks are the red zone
constexpr double Pi = 3.14159265358979;

// k = 0 gives 0.75 Pi; with y pointing down, that is the lower left. k = 8 gives 2.25 Pi, the
// lower right. The 8 gaps of 33.75 degrees each leave the bottom quarter of the dial open.
double TickAngle(int k) { return Pi * (0.75 + 1.5 * k / (Ticks - 1.0)); }

char KeyAt(double px, double py)
{
    const double r = std::hypot(px - CentreX, py - CentreY);
    const double tail = SegmentDistance(px, py, TailFromX, TailFromY, TailToX, TailToY);
    // The tail is tested before any radius, so it lies over the ring and reaches outside it.
    // Within 1.4 of its axis it is red, and from 1.4 to 2.2 it is the dark outline 'm'.
    if (tail <= TailHalf) return tail > TailRedHalf ? 'm' : 'r';
    // Radii pick bands from the outside in: beyond 14 transparent, 13 to 14 dark, 10.5 to 13 red,
    // 9.6 to 10.5 dark. Inside 9.6 lies the dial.
    if (r > RingOuter) return ' ';
    if (r > RingRed) return 'm';
    if (r > RingInner) return 'r';
    if (r > Dial) return 'm';
    // The needle is tested before the hub, so where they overlap the needle's yellow wins.
    if (SegmentDistance(px, py, CentreX, CentreY, NeedleToX, NeedleToY) <= NeedleHalf) return 'y';
    if (r <= Hub) return 's';
    // Tick marks around the dial, from the lower left round to the lower right.
    for (int k = 0; k < Ticks; ++k) {
        const double dx = std::cos(TickAngle(k)), dy = std::sin(TickAngle(k));
        const double d = SegmentDistance(px, py, CentreX + dx * TickFrom, CentreY + dy * TickFrom,
                                         CentreX + dx * TickTo, CentreY + dy * TickTo);
        if (d <= TickHalf) return k >= FirstRedTick ? 'r' : 'w';
    }
    return 'k';
}

// A key missing from the palette gives "None", which is transparent.
const char* ColourOf(char key)
{
    for (const PaletteEntry& entry : Palette())
        if (entry.key == key) return entry.colour;
    return "None";
}

// A key missing from the palette gives 0, a fully transparent pixel.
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

// For example, pixel (0, 0) samples (0.5, 0.5), about 20.5 from the centre and far from the tail,
// so it gives ' '.
char PixelKey(int x, int y) { return KeyAt(x + 0.5, y + 0.5); }

std::vector<std::uint32_t> Draw(int size)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    // Size 32 takes PixelKey unchanged, so its pixels match the XPM icon key for key.
    if (size == 32) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = ArgbOf(PixelKey(x, y));
        return pixels;
    }
    constexpr int Samples = 4;
    // One output pixel covers 32 / size design units. At size 16 that is 2 units, so the samples
    // sit at 0.25, 0.75, 1.25 and 1.75 within each pixel.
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
            // When all 16 samples are transparent, a stays 0 and the pixel stays 0; this also
            // avoids dividing by zero.
            if (a > 0) {
                const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
                // Alpha is the mean coverage, and dividing each sum by a removes the
                // premultiplication. For example, 8 opaque red samples and 8 transparent ones give
                // alpha lround(127.5) = 128 and red 255.
                value = channel(a * 255.0 / (Samples * Samples)) << 24 | channel(r / a) << 16 |
                        channel(g / a) << 8 | channel(b / a);
            }
            pixels[static_cast<std::size_t>(y) * size + x] = value;
        }
    return pixels;
}

std::string Svg()
{
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    char line[200];
    // Painted bottom first, in the reverse of the order KeyAt tries the shapes.
    const auto circle = [&](double radius, char key) {
        std::snprintf(line, sizeof line, "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n", CentreX, CentreY,
                      radius, ColourOf(key));
        svg += line;
    };
    const auto stroke = [&](double ax, double ay, double bx, double by, double half, char key) {
        std::snprintf(line, sizeof line,
                      "  <line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"%s\" stroke-width=\"%g\" "
                      "stroke-linecap=\"round\"/>\n",
                      ax, ay, bx, by, ColourOf(key), 2 * half);
        svg += line;
    };
    // The circles go largest first, so each one covers the middle of the one before, giving the
    // same bands as KeyAt's radius tests.
    circle(RingOuter, 'm');
    circle(RingRed, 'r');
    circle(RingInner, 'm');
    circle(Dial, 'k');
    for (int k = 0; k < Ticks; ++k) {
        const double dx = std::cos(TickAngle(k)), dy = std::sin(TickAngle(k));
        stroke(CentreX + dx * TickFrom, CentreY + dy * TickFrom, CentreX + dx * TickTo, CentreY + dy * TickTo, TickHalf,
               k >= FirstRedTick ? 'r' : 'w');
    }
    circle(Hub, 's');
    stroke(CentreX, CentreY, NeedleToX, NeedleToY, NeedleHalf, 'y');
    // The wide dark stroke goes down first, then the narrow red one over it, matching the 2.2 and
    // 1.4 tests.
    stroke(TailFromX, TailFromY, TailToX, TailToY, TailHalf, 'm');
    stroke(TailFromX, TailFromY, TailToX, TailToY, TailRedHalf, 'r');
    return svg + "</svg>\n";
}

}  // namespace icon_art
