#pragma once

#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <memory>
#include <span>

// The vector art of the special gear: its two shared colours, an open polyline and the launched
// modules, drawn in code.
namespace clanktide::GearArt {

inline constexpr platform::graphics::Color steel = platform::graphics::Color::rgb(0.48, 0.55, 0.6);
inline constexpr platform::graphics::Color dark = platform::graphics::Color::rgb(0.075, 0.09, 0.1);

// The pieces the gear art is built from: a filled and stroked shape, a rounded rectangle of
// width × height centred on the origin, and a circle about the origin.
std::shared_ptr<platform::scene::ShapeNode> shape(platform::geometry::Path path,
                                                  platform::graphics::Color fill,
                                                  platform::graphics::Color stroke, double width = 1);
platform::geometry::Path centredBox(double width, double height, double corner);
platform::geometry::Path disc(double radius);

// An open polyline through the points, stroked and not filled; no points give an empty path,
// one point a path that draws nothing.
std::shared_ptr<platform::scene::ShapeNode> line(std::span<const platform::geometry::Point> points,
                                                 platform::graphics::Color color, double width);
inline std::shared_ptr<platform::scene::ShapeNode>
line(std::initializer_list<platform::geometry::Point> points, platform::graphics::Color color, double width)
{
    return line(std::span<const platform::geometry::Point>(points.begin(), points.size()), color, width);
}

// The module of malware, hook, weight, net, saw or drone, centred on its origin and pointing along
// local +y; an empty node for the other gears.
platform::scene::NodePtr module(BattleGear gear);

} // namespace clanktide::GearArt
