#pragma once

#include "Platform/Geometry/Point.hpp"

#include <variant>

namespace clanktide {

// How a blueprint part moves with its machine's weapon phase. For `spin` and `axle` the phase is an
// angle that keeps growing while the weapon turns; for `swing`, `lift` and `orbit` one stroke runs
// from phase 0 to 1.
struct BotPartMotion {
    struct Spin {
        double multiplier = 1;
        double offset = 0;
    };
    // A shift back and forth along the machine's y axis.
    struct Axle {
        double travel = 0;
        double offset = 0;
    };
    // A turn about the pivot from the rest angle to the full-stroke angle.
    struct Swing {
        double from = 0;
        double to = 0;
    };
    // A plate tilting up, seen from above: its y extent shrinks by this fraction at full stroke.
    struct Lift {
        double shortening = 0;
    };
    // The part rides an arm carrying `offset` about the pivot, turning `turns` times per unit of phase.
    struct Orbit {
        platform::geometry::Point offset;
        double from = 0;
        double to = 0;
        double turns = 0;
    };
    struct Fixed {};

    enum class Kind { spin, axle, swing, lift, orbit, fixed };

    std::variant<Spin, Axle, Swing, Lift, Orbit, Fixed> value = Fixed{};

    static constexpr BotPartMotion spin(double multiplier, double offset)
    {
        return {Spin{multiplier, offset}};
    }
    static constexpr BotPartMotion axle(double travel, double offset) { return {Axle{travel, offset}}; }
    static constexpr BotPartMotion swing(double from, double to) { return {Swing{from, to}}; }
    static constexpr BotPartMotion lift(double shortening) { return {Lift{shortening}}; }
    static constexpr BotPartMotion orbit(platform::geometry::Point offset, double from, double to,
                                         double turns)
    {
        return {Orbit{offset, from, to, turns}};
    }
    static constexpr BotPartMotion fixed() { return {Fixed{}}; }

    constexpr Kind kind() const { return static_cast<Kind>(value.index()); }
};

} // namespace clanktide
