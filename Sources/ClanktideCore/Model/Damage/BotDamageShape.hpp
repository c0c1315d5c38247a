#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Rect.hpp"

namespace clanktide {

// The outline of a damage zone in the machine frame.
struct BotDamageShape {
    enum class Kind { polygon, ellipse, legacyWedgeLip };

    Kind kind = Kind::polygon;
    // The outline of a `polygon`.
    Polygon points;
    // The rectangle an `ellipse` is inscribed in.
    platform::geometry::Rect rect;

    static BotDamageShape polygon(Polygon points) { return {Kind::polygon, std::move(points), {}}; }
    static BotDamageShape ellipse(platform::geometry::Rect rect) { return {Kind::ellipse, {}, rect}; }
    static BotDamageShape legacyWedgeLip() { return {Kind::legacyWedgeLip, {}, {}}; }

    // Wedge's lip, counter-clockwise like every other outline.
    static const Polygon& legacyWedgeLipPolygon();
};

} // namespace clanktide
