#pragma once

// Private to this folder's .cpp files: it carries Qt types, which public headers never do.

#include "Platform/Graphics/Font.hpp"

#include <QFont>
#include <QFontMetricsF>

namespace platform::graphics {

struct Font::Face {
    QFont font; // sized so that one of our points is one device pixel
    QFontMetricsF metrics;
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    double size = 0;
    FontWeight weight;
};

// The font with absolute letter spacing, as drawing and measuring both use it.
QFont spacedFont(const Font& font, double letterSpacing);
// Qt's point size that spans `size` pixels on images and in metrics without a device, both of which
// use the default resolution. (Metrics for an explicit device drop the letter spacing.)
double qtPointSize(double size);

} // namespace platform::graphics
