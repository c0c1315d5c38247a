#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Size.hpp"

namespace clanktide {

// How a wheel is drawn.
enum class BotWheelStyle { tread, covered, omni };

struct BotWheelSpec {
    // Centre in the machine frame.
    platform::geometry::Point center;
    // Width across the machine, length along it.
    platform::geometry::Size size;
    BotWheelStyle style = BotWheelStyle::tread;

    // The wheel's octagon about its own centre: a rectangle with its corners cut.
    Polygon localPolygon() const;
    // The octagon moved to the wheel's centre in the machine frame.
    Polygon placedPolygon() const;
};

} // namespace clanktide
