#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"

#include <algorithm>

namespace clanktide::ArenaProjection {

double interfaceScale(Size view)
{
    double fit = std::min(view.height / referenceViewSize.height, view.width / referenceViewSize.width);
    return std::max(fit, minimumScale);
}

Size worldSize(Size view)
{
    // The scale comes from the raw size; only the dividends are raised.
    double s = interfaceScale(view);
    return {std::max(view.width, 1.0) / s, std::max(view.height, 1.0) / s};
}

Rect outerBounds(Size view) { return {{0, 0}, worldSize(view)}; }

} // namespace clanktide::ArenaProjection
