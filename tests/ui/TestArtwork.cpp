// The embedded background picture, its decoding, and the icon.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BackgroundPicture.h"
#include "JpegPicture.h"
#include "QtColors.h"
#include "QuendrixIcon.h"
#include "TestSupport.h"

namespace {

// Scans the raw bytes for 0xFF followed by the given byte anywhere in the data, not only at marker
// positions; the bound i + 1 < size keeps the pair inside the data, so fewer than two bytes give
// false.
bool HasMarker(unsigned char second)
{
    for (std::size_t i = 0; i + 1 < BackgroundJpegSize; ++i)
        if (BackgroundJpeg[i] == 0xFF && BackgroundJpeg[i + 1] == second) return true;
    return false;
}

// ReadJpegLayout reads the frame header without decoding; the first component sampled 2 and 2 and
// the other two 1 and 1 is 4:2:0.
TEST(Background, IsABaselineJpegOf502By307WithThreeComponentsAt420)
{
    const platform::JpegLayout layout = platform::ReadJpegLayout(BackgroundJpeg, BackgroundJpegSize);
    EXPECT_EQ(layout.width, 502);
    EXPECT_EQ(layout.height, 307);
    EXPECT_EQ(layout.components, 3);
    EXPECT_FALSE(layout.progressive);
    EXPECT_EQ(layout.sampling[0][0], 2);
    EXPECT_EQ(layout.sampling[0][1], 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(layout.sampling[c][0], 1);
        EXPECT_EQ(layout.sampling[c][1], 1);
    }
    EXPECT_TRUE(HasMarker(0xC0));   // baseline frame
    EXPECT_FALSE(HasMarker(0xC2));  // no progressive frame
}

// Decoded colours are checked at fixed points within a tolerance per spot, since JPEG decoding is
// lossy; outlines and the surface get the widest tolerances.
TEST(Background, DecodesToTheLayoutTheControlsAreOn)
{
    const QImage picture = platform::ToQImage(platform::DecodeJpeg(BackgroundJpeg, BackgroundJpegSize));
    // Every spot position below assumes exactly this size.
    ASSERT_EQ(picture.size(), QSize(502, 307));

    struct Spot {
        const char* what;
        QPoint at;
        QColor about;
        int tolerance;
    };
    const Spot spots[] = {
        {"top bar, top", {250, 0}, {120, 120, 120}, 12},
        {"top bar, bottom", {250, 24}, {0, 0, 0}, 12},
        {"surface", {250, 40}, {150, 157, 133}, 30},
        {"surface under the boxes", {380, 80}, {150, 157, 133}, 30},
        {"bottom bar, top", {250, 283}, {118, 118, 118}, 12},
        {"bottom bar, bottom", {250, 306}, {0, 0, 0}, 12},
        {"panel", {120, 150}, {255, 180, 8}, 14},
        {"panel outline", {21, 150}, {52, 36, 4}, 40},
        {"first bar, top", {380, 156}, {210, 100, 105}, 25},
        {"first bar, bottom", {380, 181}, {100, 10, 13}, 25},
        {"third bar, top", {380, 228}, {210, 100, 105}, 25},
        {"bar outline", {287, 200}, {38, 4, 6}, 40},
    };
    // Each channel is compared on its own, and the spot's text names any miss.
    for (const Spot& spot : spots) {
        const QColor got = picture.pixelColor(spot.at);
        EXPECT_NEAR(got.red(), spot.about.red(), spot.tolerance) << spot.what;
        EXPECT_NEAR(got.green(), spot.about.green(), spot.tolerance) << spot.what;
        EXPECT_NEAR(got.blue(), spot.about.blue(), spot.tolerance) << spot.what;
    }
}

// Each broken input must throw JpegError rather than end the program, and the real picture must
// still decode afterwards.
TEST(Background, BrokenDataIsAFailureNotTheEndOfTheProgram)
{
    const std::vector<unsigned char> cut(BackgroundJpeg, BackgroundJpeg + BackgroundJpegSize / 2);
    std::vector<unsigned char> garbage(BackgroundJpeg, BackgroundJpeg + BackgroundJpegSize);
    // Overwrites the first 64 bytes, the start marker among them, with i * 7 cut to a byte: byte 1
    // becomes 7 and byte 37 becomes 259 - 256 = 3.
    for (std::size_t i = 0; i < 64; ++i) garbage[i] = static_cast<unsigned char>(i * 7);
    // A real pointer with a size of zero, so only the size marks the empty case.
    const unsigned char nothing[1] = {0};

    struct Case {
        const char* what;
        const unsigned char* data;
        std::size_t size;
    };
    const Case cases[] = {
        {"cut in half", cut.data(), cut.size()},
        {"not a JPEG", garbage.data(), garbage.size()},
        {"empty", nothing, 0},
    };
    for (const Case& c : cases) {
        try {
            platform::DecodeJpeg(c.data, c.size);
            // Reached only when no exception came.
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const platform::JpegError& error) {
            // With the next check: the message holds the fixed prefix and is not the prefix alone,
            // so some reason comes with it.
            EXPECT_STRNE(error.what(), "The picture could not be decoded: ") << c.what;
            EXPECT_NE(std::string(error.what()).find("The picture could not be decoded: "), std::string::npos);
        }
    }
    // And the decoder still works afterwards.
    EXPECT_EQ(platform::DecodeJpeg(BackgroundJpeg, BackgroundJpegSize).width, 502);
}

// Fully transparent pixels are skipped; the rest must use 3 to 16 distinct colours and number more
// than 400 of the 1024.
TEST(Icon, Is32By32In16Colours)
{
    const QImage icon = QPixmap(QuendrixIconXpm).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0) continue;
            ++opaque;
            colours.insert(pixel);
        }
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 3);
    EXPECT_GT(opaque, 400);
}


// The icon files the packages carry, drawn from the same shapes as the icon.
QImage IconPng(int size)
{
    // Both %1 take the size, so 32 opens the file in the 32x32 folder below the folder the build
    // names; a missing file gives a null image, which the callers' size checks catch, and ARGB32
    // makes pixel values comparable with the XPM icon's.
    return QImage(QStringLiteral(QUENDRIX_ICON_PNGS "/%1x%1/apps/quendrix.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

TEST(IconFiles, The32PixelPngIsThe16ColourIconPixelForPixel)
{
    const QImage png = IconPng(32);
    const QImage icon = QPixmap(QuendrixIconXpm).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(png.pixel(x, y), icon.pixel(x, y)) << x << "," << y;
}

TEST(IconFiles, EverySizeShowsTheDialInItsRing)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage png = IconPng(size);
        ASSERT_EQ(png.size(), QSize(size, size)) << size;
        // Positions in the 32 x 32 design, scaled.
        const auto at = [&](double x, double y) { return png.pixel(int(x * size / 32), int(y * size / 32)); };
        EXPECT_EQ(qAlpha(at(0.5, 0.5)), 0) << size << ": the corner is not transparent";
        EXPECT_EQ(qAlpha(at(31.5, 0.5)), 0) << size;
        // At 16 pixels the ring spot lands on pixel (7, 1), since 15.5 * 16 / 32 = 7.75 and 3.8 *
        // 16 / 32 = 1.9 are cut toward zero; at 256 it is (124, 30).
        const QRgb ring = at(15.5, 3.8);
        EXPECT_EQ(qAlpha(ring), 255) << size;
        EXPECT_GT(qRed(ring), 200) << size << ": the ring is not red";
        EXPECT_LT(qGreen(ring), 60) << size;
        const QRgb dial = at(15.0, 19.5);
        EXPECT_EQ(qAlpha(dial), 255) << size;
        // Black is taken as an opaque pixel whose channels sum to under 90.
        EXPECT_LT(qRed(dial) + qGreen(dial) + qBlue(dial), 90) << size << ": the dial is not black";
    }
}

// The scalable icon, rasterised by librsvg as a desktop would, shows the
// pixels of the PNG of that size but for its edges' smoothing.
TEST(IconFiles, TheScalableIconDrawsTheSameShapesAsThePngs)
{
    const QString svg = QStringLiteral(QUENDRIX_ICON_PNGS "/scalable/apps/quendrix.svg");
    const testsupport::TempFolder folder;
    // The smoothed sizes: 32 is the 16-colour icon, whose hard edges fall a
    // pixel either way.
    for (int size : {64, 256}) {
        // One output file per size, in the temporary folder.
        const QString out = QString::fromStdString((folder.Path() / ("svg-" + std::to_string(size) + ".png")).string());
        QProcess rsvg;
        // rsvg-convert must be on the path; -w and -h set the output size in pixels and -o the
        // file.
        rsvg.start(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"), QString::number(size),
                    QStringLiteral("-o"), out, svg});
        // Twenty seconds at most; a tool that cannot start also ends the test here, with the
        // package that holds it in the message.
        ASSERT_TRUE(rsvg.waitForFinished(20000)) << "rsvg-convert (librsvg2-bin) did not run";
        ASSERT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
        // Premultiplied, a fully transparent pixel has every channel zero, so transparent areas
        // compare equal whatever colour they hide.
        const QImage drawn = QImage(out).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage png = IconPng(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(drawn.size(), png.size()) << size;
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = drawn.pixel(x, y), b = png.pixel(x, y);
                // The largest difference over the four channels; more than 96 counts the pixel as
                // differing, and fewer than 1% may differ, 40 pixels at 64 and 655 at 256.
                const int most = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                           std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                if (most > 96) ++differing;
            }
        // Only pixels on the shapes' edges may land on the other side.
        EXPECT_LT(differing, size * size / 100) << size << ": " << differing << " pixels differ";
    }
}

// Qt's ico reader steps through each image of the file; each is compared with the PNG of its
// width, alpha exactly, colour exactly where opaque, within 2 where partly transparent, and not at
// all where transparent.
TEST(IconFiles, TheWindowsIconHoldsTheSameImagesAsThePngs)
{
    QImageReader reader(QStringLiteral(QUENDRIX_ICON_ICO), "ico");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << i << ": " << reader.errorString().toStdString();
        ASSERT_EQ(image.width(), image.height());
        sizes.append(image.width());
        const QImage png = IconPng(image.width());
        ASSERT_EQ(png.size(), image.size()) << image.width();
        // Qt reads the bitmaps through premultiplied colour: a step of rounding
        // in the half-transparent edge pixels.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = png.pixel(x, y);
                const int alpha = qAlpha(b);
                ASSERT_EQ(qAlpha(a), alpha) << image.width() << ": " << x << "," << y;
                if (alpha == 0) continue;
                const int slack = alpha == 255 ? 0 : 2;
                ASSERT_LE(std::abs(qRed(a) - qRed(b)), slack) << image.width() << ": " << x << "," << y;
                ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), slack) << image.width() << ": " << x << "," << y;
                ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), slack) << image.width() << ": " << x << "," << y;
            }
    }
    // The widths in the file's order, so both the set of sizes and their order are fixed.
    EXPECT_EQ(sizes, QList<int>({16, 24, 32, 48, 256}));
}

}  // namespace
