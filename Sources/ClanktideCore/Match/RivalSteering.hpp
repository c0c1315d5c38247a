#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <array>
#include <string>
#include <string_view>

namespace clanktide {

// The rival's decisions as plain functions over plain values, in the order it takes them.
namespace RivalSteering {

// The coach link's vocabulary: the tactics it may ask for, and the longest it may hold one.
inline constexpr std::array<std::string_view, 5> tactics{"balanced", "flank_left", "flank_right", "pressure",
                                                         "keep_distance"};
inline constexpr double longestTactic = 15;
inline constexpr double topSpeed = 270;
inline constexpr double engageHeading = 0.65;
inline constexpr double engageMargin = 20;
inline constexpr double stuckLimit = 0.22;
inline constexpr double recoveryTime = 0.8;

// An exact tactic name, else "balanced".
std::string tacticName(std::string_view asked);
// The match time until which an asked duration holds: at most 15 s, none unless finite and above 0.
double tacticDeadline(double now, double duration);

using platform::geometry::Point;
using platform::geometry::Vector;

Point tacticTarget(std::string_view tactic, Point player, double playerHeading, Point rival);
// Where to drive to pin the player against its nearest wall; `reach` = both touch reaches + 24.
Point wallPinTarget(platform::geometry::Rect field, Point player, Point rival, double reach);
// The standoff constant: how far inside its reach the rival closes.
double standoff(std::string_view tactic);
// Closing throttle toward a target `distance` away with heading error `error`, for reach `reach`.
double closingThrottle(double distance, double reach, double error, double standoff, double detail);
// The direction of a recovery drive: away from walls nearer than 28, else sideways from the target.
Vector recoveryDirection(platform::geometry::Rect field, platform::geometry::Rect bodyBounds,
                         Vector toTarget);

struct Drive {
    double throttle = 0;
    double yaw = 0;
};
Drive recoveryDrive(Vector direction, double heading, double preferredForwardSign);

} // namespace RivalSteering

} // namespace clanktide
