#pragma once

#include "ClanktideCore/Machines/SurfaceRig.hpp"
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Texture.hpp"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace clanktide {

// One cosmetic finish: how it paints the 2-D surface (stripe), the finishable parts' colour
// (part tint) and the rendered rig's paint (paint tint).
struct CosmeticFinish {
    std::string_view id;
    std::string_view displayName;
    platform::graphics::Color stripe;
    platform::graphics::Color partTint;
    platform::graphics::Color paintTint;
};

// The surface layer of every 2-D machine and the game's closed table of cosmetic finishes. Every
// operation taking a node finds the layer as: the node itself if it is a `SurfaceRig`, else its
// child "bot-surface-art", else the child "bot-surface-art" of its child "surface-detail" (direct
// children only); without one it does nothing. Main thread only.
namespace BotSurfaceArt {

// Builds the layer on `on` (the machine's surface-detail node) for the main hull and the other
// body hulls (in body-hull order), all in `on`'s coordinates; replaces any layer built before.
void install(platform::scene::Node& on, std::string_view kindID, const platform::geometry::Path& hull,
             double detail, std::span<const platform::geometry::Path> additionalHulls = {},
             bool mechanicalDetails = false);

// The machine's health fraction, with the hit that caused a drop when known (point and direction
// in `on`'s coordinates, the hit's component damage / 100): a drop places one wear mark, a return
// to full health clears them all.
void updateDamage(platform::scene::Node& on, double hpFraction,
                  std::optional<platform::geometry::Point> at = {},
                  std::optional<platform::geometry::Vector> direction = {},
                  std::optional<double> mechanicalDamageFraction = {});

// Turns the layer's lighting to the machine's total rotation in the scene.
void updateLighting(platform::scene::Node& on, double heading);

// Shows only the wear of the given body hulls; hides the whole layer without hull 0.
void applyAttachedHulls(platform::scene::Node& on, const std::set<int>& indices);

// Moves the main hull's wear crop out of the layer's clip onto `on` at z `at`, capping how far
// its marks are pulled inward.
void mountPrimaryDamage(platform::scene::Node& on, double at, std::optional<double> maximumInset);

// The finish's two accent stripes on the layer; none or an unknown id removes them.
void applyFinish(platform::scene::Node& on, std::optional<std::string_view> finishID);

// A part material's colour under a finish.
platform::graphics::Color materialColor(BotPartMaterial material, std::optional<std::string_view> finishID);

// The id of the finish with exactly this display name.
std::optional<std::string> finishID(std::string_view displayName);

// The three finishes: "tempered-cobalt", "furnace-copper", "blackened-steel".
std::span<const CosmeticFinish> finishes();
// The finish with exactly this id; null for none and for any other id.
const CosmeticFinish* finish(std::optional<std::string_view> id);
// What the rendered rig multiplies into its paint: white without a known finish.
platform::graphics::Color paintTint(std::optional<std::string_view> id);

// The surface layer reachable from a node, or null.
SurfaceRig* surfaceLayer(platform::scene::Node& node);

// The three 96 × 64 px wear-mark textures, drawn once per process.
const std::array<std::shared_ptr<const platform::scene::Texture>, 3>& damageTextures();

} // namespace BotSurfaceArt

} // namespace clanktide
