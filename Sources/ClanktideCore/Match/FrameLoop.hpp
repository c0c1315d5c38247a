#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// A slice never exceeds this.
inline constexpr double sliceSeconds = 1.0 / 120;
// The first frame after a reset, a pause or a resume.
inline constexpr double firstFrameSeconds = 1.0 / 60;

// Slices for a frame of `dt` (≥ 0): max(1, ⌈120 dt − 1e-9⌉), so a frame measured as 1/120 s off by
// an ulp still runs one slice.
int sliceCount(double dt);

// The host's frame: timing, warm-up, slices, condition badges, sound, lights, statistics.
void frameUpdate(Match& m, double currentTime);
// Cuts `dt` into slices and runs them while the match is neither paused nor reset; then the clock
// and the HUD record.
void step(Match& m, double dt);
void countdownSlice(Match& m, double s);
// One fight slice: every combat system in its fixed order.
void stepSlice(Match& m, double dt);
void advanceResultPresentation(Match& m, double s);
// The timed conditions of one side acting on its machine's velocity and weapon.
void applyConditionWindows(Match& m, CombatantSlot slot, double dt);

// Velocity parking around the host's physics step, which must not move the machines.
void parkVelocities(Match& m);
void restoreVelocities(Match& m);

} // namespace clanktide
