#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/CropNode.hpp"

#include <memory>

// The yellow-and-black striped band around the arena's edges; the scene keeps one in its world,
// hidden, and makes a new one for every world size.
namespace clanktide::FrameStripe {

// Width of the band along each edge and of one stripe.
inline constexpr double bandWidth = 10;
inline constexpr double stripeWidth = 8;

// The crop node "frame" for an arena of that size: 45° stripes masked to the four edge bands. A
// size that is not finite and positive gives the mask without stripes.
std::shared_ptr<platform::scene::CropNode> make(platform::geometry::Size size);

} // namespace clanktide::FrameStripe
