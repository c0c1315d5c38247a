#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"

#include <optional>
#include <span>

namespace clanktide {

// Whose colour a stadium light shows, and who won a match (neutral for a draw).
enum class StadiumTeam { player, opponent, neutral };
// The match events the stadium reacts to.
enum class StadiumReaction { bigHit, knockout, countdownTick };

// The team's light colour.
platform::graphics::Color stadiumColor(StadiumTeam team);

// What one light shows: its node's alpha and its colour.
struct StadiumLightLook {
    double alpha = 0;
    platform::graphics::Color color;
    friend bool operator==(const StadiumLightLook&, const StadiumLightLook&) = default;
};

// The stadium lights' state as plain data: idle breathing, a live match, countdown flashes, a
// big hit's pulse on the nearest boundary bar and the winner's colour after a knockout. The
// backdrop owns one, writes its looks into the light nodes, and keeps it across rebuilds.
struct StadiumLighting {
    // The shared shimmer phase, radians, kept in [0, 2π).
    double lightingPhase = 0;
    double hitRemaining = 0;
    double hitCooldown = 0;
    double countdownRemaining = 0;
    double knockoutRemaining = 0;
    // The boundary light the big-hit pulse lights.
    int hitSection = 0;
    std::optional<StadiumTeam> winner;
    bool matchIdle = true;
    bool reducedMotion = false;

    static constexpr double hitSeconds = 0.22;
    static constexpr double hitCooldownSeconds = 0.65;
    static constexpr double countdownSeconds = 0.18;
    static constexpr double knockoutSeconds = 0.65;
    static constexpr double phaseRate = 0.55; // radians per second

    // One frame: a negative, infinite or undefined `dt` counts as 0.
    void advance(double dt, bool reducedMotion);
    void knockout(StadiumTeam winner);
    void countdownTick();
    // A big hit at `point`, nearest bar among `boundaryCenters` (their index order) with `bounds`
    // the playfield grown by 1.6. Returns false when it is ignored (nothing changed).
    bool bigHit(platform::geometry::Point point, platform::geometry::Rect bounds,
                std::span<const platform::geometry::Point> boundaryCenters);
    void setMatchIdle(bool idle);

    // The looks of boundary light `index` and of a crowd light, of their own team and phase.
    StadiumLightLook boundary(int index, StadiumTeam team, double phase) const;
    StadiumLightLook crowd(StadiumTeam team, double phase) const;
};

// The boundary bar nearest to `point`: each bar's centre moved along its side towards the point
// by at most an eighth of the side (`bounds`' width or height); sides 0 and 2 (lights 0…3 and
// 8…11) run along x. On equal distances the lower index wins; none without bars.
std::optional<int> nearestBoundaryLight(platform::geometry::Point point, platform::geometry::Rect bounds,
                                        std::span<const platform::geometry::Point> centers);

} // namespace clanktide
