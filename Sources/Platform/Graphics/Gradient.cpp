#include "Platform/Graphics/Gradient.hpp"

#include <algorithm>

namespace platform::graphics {

Color Gradient::colorAt(double t) const
{
    if (stops.empty()) return Color::clear();
    // Stops may come in any order; the ones with the smaller location count first.
    const GradientStop* below = nullptr;
    const GradientStop* above = nullptr;
    for (const GradientStop& stop : stops) {
        if (stop.location <= t && (!below || stop.location >= below->location)) below = &stop;
        if (stop.location >= t && (!above || stop.location < above->location)) above = &stop;
    }
    if (!below) return above->color;
    if (!above || above->location == below->location) return below->color;
    return below->color.blended((t - below->location) / (above->location - below->location), above->color);
}

} // namespace platform::graphics
