#pragma once
// Our colours and pictures as Qt paints them.

#include <QColor>
#include <QImage>

#include "Colors.h"
#include "JpegPicture.h"

// The colour to paint with; system colours come from the application's palette.
QColor ToQColor(TColor color);

namespace platform {

QImage ToQImage(const Picture& picture);

}  // namespace platform
