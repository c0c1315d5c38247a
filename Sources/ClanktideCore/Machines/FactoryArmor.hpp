#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Armour panels and hardware faces cut from the two generated atlases ("LauncherArt/armor-atlas.jpg"
// and "LauncherArt/hardware-atlas.jpg") and baked into part outlines at 380 px on the longer side.
// Every bake is cached for the process under its key; the key ignores the outline, so the first
// outline baked under a key is reused, stretched, and callers keep keys distinct per outline.
// A missing or unreadable atlas logs one line and bakes transparent pieces of the normal sizes,
// so the node structure (and the lit metal under it) stays. Main thread only.
namespace clanktide::FactoryArmor {

// The hardware faces, numbered by their cell of the hardware atlas.
enum class Hardware {
    saw = 0,
    weapon = 1,
    bar = 2,
    plate = 3,
    drum = 4,
    die = 5,
    hub = 6,
    actuator = 7,
    tire = 8,
    pod = 9,
    cuttingEdge = 10,
    forks = 11,
    jaw = 12,
    flywheelEdge = 13,
    rotorArms = 14,
};
inline constexpr int hardwareCount = 15;

// An armour panel named "factory-armor-" + `part` for an outline in the caller's coordinates. A
// primary panel wears the machine's own texture cut into an unnamed centre and four detachable
// strips "ablative-<part>-1" … "-4"; any other panel is one sprite of the generic texture.
// `edition` is always none in this game; any edition is treated as none.
platform::scene::NodePtr panel(BotKind kind, const std::optional<std::string>& edition, std::string_view part,
                               const platform::geometry::Path& path, bool primary);

// A sprite of the face's texture over the outline's bounding box, at its centre.
std::shared_ptr<platform::scene::SpriteNode> hardwareFace(Hardware face, BotKind kind, std::string_view key,
                                                          const platform::geometry::Path& path);

// The face a blueprint part wears, or none when it keeps its plain drawing.
std::optional<Hardware> material(const BotPartSpec& part);

// Scores one scratch scar into an armour sprite at a point of its own coordinates (origin at its
// centre); four scars at most per sprite, until the scene removes its "impact-scars".
void score(platform::scene::SpriteNode& sprite, platform::geometry::Point at);

} // namespace clanktide::FactoryArmor
