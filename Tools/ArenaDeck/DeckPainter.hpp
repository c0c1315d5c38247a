#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <cstdint>

// The arena deck: heavy welded steel plates seen from above, brushed along each plate, some with
// raised tread, bevelled seams with weld beads and countersunk bolts, and the wear of many fights
// (scuffs, tyre and skid marks, scorch, oil, rust in the seams). No markings: the game paints them.
namespace arenadeck {

inline constexpr int width = 2048;
inline constexpr int height = 1280;
inline constexpr double jpegQuality = 0.9;
inline constexpr std::uint64_t seed = 0x0A7E4ADECCull;
// The deck's mean colour, so the plain floor that stands in for it looks alike.
inline constexpr double meanRed = 0.17, meanGreen = 0.19, meanBlue = 0.21;

// The same pixels on every call: all variation comes from the seeded generator.
platform::graphics::Bitmap paintDeck(std::uint64_t seed = arenadeck::seed);

} // namespace arenadeck
