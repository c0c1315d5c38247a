#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/Forward.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::shell {
class SceneView;
struct Image;
} // namespace platform::shell

namespace clanktide {
class BotNode;
}

// The garage's two live previews: one machine node on its soft contact shadow over the workshop
// bay, in a paused scene of its own, fitted to the view and turned by dragging. Scene coordinates
// are y-up. Main thread only.
namespace clanktide::GaragePreview {

inline constexpr std::string_view modelName = "inspection-model";
inline constexpr std::string_view shadowName = "inspection-shadow";
inline constexpr std::string_view stageName = "inspection-stage";
inline constexpr double initialHeading = 2.58;
// Radians per point dragged to the right: clockwise.
inline constexpr double turnPerPoint = -0.014;
inline constexpr double inspectionDetail = 3;
inline constexpr double finishDetail = 2.7;
// The least room kept around the machine, points.
inline constexpr double margin = 24;
inline constexpr const char* toolTip = "Drag to rotate the machine.";

// Sets a preview view up: 30 frames a second, opaque on steel, the tool tip and a label.
void configure(platform::shell::SceneView& view, const std::string& accessibilityLabel);

// Builds the machine (no physics body, turned to the initial heading) on its shadow in a new
// paused scene the view's size and presents it; returns the machine.
std::shared_ptr<BotNode> present(platform::shell::SceneView& view, BotSelection machine, double detail);

// How a box (at scale 1, around the machine's origin) is fitted into a view: never enlarged, at
// least `margin` clear on each side where there is room, centred.
struct Fit {
    double scale = 1;
    platform::geometry::Point position;
};
std::optional<Fit> fit(platform::geometry::Rect box, platform::geometry::Size view);

// The machine's box at scale 1: its rig's projected bounds, or the whole drawn node's frame for a
// machine without a rig (or a node that is no machine).
platform::geometry::Rect measure(const platform::scene::Node& model);

// The backdrop of a view size: the bay picture covering it, or without one a steel plate with
// four bolts.
platform::scene::NodePtr stage(platform::geometry::Size size, const platform::shell::Image* bay);

// Fits the machine and its shadow to the view and rebuilds the backdrop unless `stageSize` already
// holds the view's size and the scene still has it. Nothing for a view without a scene or of 1
// point or less. True when the backdrop was rebuilt.
bool layout(platform::shell::SceneView& view, std::optional<platform::geometry::Size>& stageSize);

} // namespace clanktide::GaragePreview
