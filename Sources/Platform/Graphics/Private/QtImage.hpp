#pragma once

// Private to this folder's .cpp files: it carries Qt types, which public headers never do.

#include "Platform/Graphics/Bitmap.hpp"

#include <QImage>

namespace platform::graphics {

// Views of a bitmap's own memory. Bitmap rows run bottom first, so in these views Qt's y grows
// upwards: geometry needs no flip, only glyphs and files do.
inline QImage qtView(Bitmap& bitmap)
{
    return QImage(reinterpret_cast<uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                  bitmap.width() * 4, QImage::Format_RGBA8888_Premultiplied);
}
inline QImage qtView(const Bitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                  bitmap.width() * 4, QImage::Format_RGBA8888_Premultiplied);
}

// A copy of an image in the bitmap's layout; `topRowFirst` images (files) are turned upright.
Bitmap bitmapFromQt(const QImage& image, bool topRowFirst);

} // namespace platform::graphics
