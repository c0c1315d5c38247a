#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The player's driving and the wheel drive.
// Turns the held keys and the mouse aim into a drive and decides whether the weapon is engaged.
void drivePlayer(Match& m, double dt);
// Drives one machine for a slice: `throttle` −1…1 of top speed `speed` along its own forward,
// `yaw` the requested spin (rad/s, counter-clockwise). Gives the new velocity and spin and tries
// the slice's turn; false only when the other machine alone blocks that turn.
bool applyWheelDrive(Match& m, CombatantSlot slot, double throttle, double yaw, double speed, double dt);

// The driving rules that need no scene, for the driving and its tests.
namespace Driving {
inline constexpr double turnRate = 6.5;
inline constexpr double aimGain = 5;
inline constexpr double aimDeadZone = 10;
inline constexpr double topSpeed = 320;
inline constexpr double motorForce = 2600;
inline constexpr double steeringResponse = 16;

struct Request {
    double throttle = 0;
    double yaw = 0;
};
// The throttle and yaw the held keys and the aim ask for. An aim point that is not finite is ignored.
Request request(const std::set<std::uint16_t>& keys, bool aimArmed, platform::geometry::Point aim,
                platform::geometry::Point position, double heading, BotKind kind);
// The grip share left at match time `now` by a recovery lasting until `until`.
double grip(double until, double now);
} // namespace Driving

} // namespace clanktide
