#pragma once

#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "ClanktideCore/Model/Combat/DebrisSnapshot.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

// Machine parts that came off and lie in the arena: they slide to a stop inside the field, block
// flames and obstacle probes, and fade out when their time is up. The match scene keeps one.
struct BlockingDebris {
    struct Body {
        // Unique within the match.
        std::uint64_t id = 0;
        // The damage component the piece came from.
        std::string componentID;
        // The piece's outline in arena coordinates.
        PolygonList polygons;
        // Units per second.
        platform::geometry::Vector velocity;
        // Seconds before the piece disappears.
        double remaining = 0;
        BotPartMaterial material = BotPartMaterial::steel;
        // The cosmetic finish of the machine it came from.
        std::optional<std::string> finishID;

        friend bool operator==(const Body&, const Body&) = default;
    };

    // Sliding speed lost per second.
    static constexpr double friction = 90;

    // Oldest first.
    std::vector<Body> bodies;
    // The last id handed out; a new body takes the next one.
    std::uint64_t nextID = 0;

    // Slides every body for `dt` seconds without leaving the field, slows it and drops the bodies
    // whose time has run out. A step that is not a positive number of seconds changes nothing.
    void advance(double dt, platform::geometry::Rect field);

    // Every body's outlines, bodies in order.
    PolygonList polygons() const;
    std::vector<DebrisSnapshot> snapshots() const;
    // The same written over earlier snapshots, reusing their storage.
    void snapshots(std::vector<DebrisSnapshot>& into) const;

    friend bool operator==(const BlockingDebris&, const BlockingDebris&) = default;
};

} // namespace clanktide
