#pragma once

#include "Clanktide/Diagnostics/CheckpointFacts.hpp"
#include "Clanktide/Diagnostics/CheckpointLayoutReadiness.hpp"
#include "Clanktide/Diagnostics/CheckpointState.hpp"

#include <cstdint>
#include <optional>

namespace clanktide {

// What a checkpoint run keeps between its checks.
struct CheckpointRecord {
    std::optional<CheckpointSignature> camera;          // at staging and at each settle attempt
    std::optional<CheckpointSignature> geometry;        // at commit
    std::optional<std::uint64_t> targetID;              // the window's number at commit
    std::optional<CheckpointSignature> screenSignature; // when the layout settled
};

// The rules of a checkpoint run, pure functions of the facts and what the run kept.
namespace checkpoint_rules {

// Differences the checks forgive: half a point of content size, a thousandth of a point or
// radian of geometry and camera, float noise in the HUD's design scale.
inline constexpr double contentSizeTolerance = 0.5;
inline constexpr double geometryTolerance = 0.001;
inline constexpr double hudBoundsTolerance = 1e-9;
// The garage's controls window keeps this margin inside the visible frame.
inline constexpr double garageInset = 16;

// Visible frame x, y, width, height and backing scale.
CheckpointSignature screenSignature(const ScreenFacts& screen);
// Frame, content size, scene size, then the projection and world nodes' placements, each only
// when there is one.
CheckpointSignature geometrySignature(const WindowFacts& window, const CheckpointFacts& facts);
// The camera's x, y, xScale, yScale, zRotation; none without a scene camera.
std::optional<CheckpointSignature> cameraRecord(const CheckpointFacts& facts);

// The arena window, view, HUD and scene exactly cover the visible frame.
bool arenaMatches(const CheckpointFacts& facts, platform::geometry::Rect visibleFrame);
bool fits(const CheckpointFacts& facts, const CheckpointState& state, const ScreenFacts& screen);
bool isStable(const CheckpointFacts& facts, const std::optional<CheckpointState>& state,
              const CheckpointRecord& record);

} // namespace checkpoint_rules

} // namespace clanktide
