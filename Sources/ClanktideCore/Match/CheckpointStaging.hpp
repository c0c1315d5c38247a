#pragma once

#include "ClanktideCore/Match/Match.hpp"

#include <string_view>

namespace clanktide {

// One fixed, frozen picture for a checkpoint state: "arena-gameplay" (kilnjaw against slagbar,
// weapons spun up, their first contact resolved) or "bot-closeup-<machine id>" (that machine as
// the player, framed by the camera, everything else hidden). Any other text only resets the
// round and places the machines the scene already has. Leaves the scene paused; never touches
// gameplay input.
void prepareVisualCheckpoint(Match& m, std::string_view state);

// The close-up camera scale factor for a scene size: 1 at 1280 × 800, never below 0.05.
double checkpointCloseupFactor(platform::geometry::Size sceneSize);

// How much of its view a close-up machine fills in its tighter direction.
inline constexpr double checkpointCloseupFill = 0.72;
// Points the machine's frame is grown by on every side before it is framed.
inline constexpr double checkpointCloseupMargin = 8;

} // namespace clanktide
