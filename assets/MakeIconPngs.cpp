// Writes the program icon as PNG files in the layout of the hicolor icon
// theme: OUTPUT_FOLDER/SIZExSIZE/apps/quendrix.png for each usual size, and
// the scalable one, OUTPUT_FOLDER/scalable/apps/quendrix.svg.
//
// usage: make_icon_pngs OUTPUT_FOLDER

#include <QDir>
#include <QSaveFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <iostream>
#include <vector>

#include "IconArt.h"

// Renders the shared icon drawing at eight sizes into ARGB32 images and saves each as
// FOLDER/NxN/apps/quendrix.png, after creating that folder. It then writes the SVG text through
// QSaveFile, which replaces quendrix.svg only when commit succeeds. Draw's 0xAARRGGBB values go
// straight into setPixel, since Format_ARGB32 is non-premultiplied and uses that same layout. A
// failure to create a folder, save an image, write the whole SVG or commit prints the folder and
// returns 1. A wrong argument count returns 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_icon_pngs OUTPUT_FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::vector<std::uint32_t> pixels = icon_art::Draw(size);
        QImage image(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) image.setPixel(x, y, pixels[static_cast<std::size_t>(y) * size + x]);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(apps) || !image.save(apps + QStringLiteral("/quendrix.png"), "PNG")) {
            std::cerr << "make_icon_pngs: cannot write into " << apps.toStdString() << "\n";
            return 1;
        }
    }
    const QString scalable = folder + QStringLiteral("/scalable/apps");
    const std::string svg = icon_art::Svg();
    QSaveFile file(scalable + QStringLiteral("/quendrix.svg"));
    if (!QDir().mkpath(scalable) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(svg.data(), static_cast<qint64>(svg.size())) != static_cast<qint64>(svg.size()) || !file.commit()) {
        std::cerr << "make_icon_pngs: cannot write into " << scalable.toStdString() << "\n";
        return 1;
    }
    return 0;
}
