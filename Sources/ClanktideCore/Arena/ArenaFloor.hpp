#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The arena floor: the deck image stretched over the playfield, darkened a little and painted
// with the arena's markings, baked once per floor size and kept for the last two sizes.
// Coordinates are the floor's own in points: origin at its lower left corner, y up. Main thread.
namespace clanktide::ArenaFloor {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

inline constexpr std::string_view imageResource = "LauncherArt/arena-deck.jpg";
inline constexpr std::string_view nodeName = "arena-floor-material";
// A deck image larger than this on a side is refused before it is decoded.
inline constexpr int largestImageSide = 8192;
inline constexpr double opacity = 0.84, clearOpacity = 0.38;

// Pixels per point of the bake: twice the points, at most 2048 pixels on the longer side.
double bakeScale(Size floor);
struct PixelSize {
    int width = 0, height = 0;
    friend constexpr bool operator==(PixelSize, PixelSize) = default;
};
PixelSize bitmapSize(Size floor);

// The centre circle's radius: 13 % of the shorter side, within 48…96.
double circleRadius(Size floor);
// A spawn bracket's corners in drawing order, open towards the centre.
std::array<Point, 4> bracket(Size floor, bool player);
// The lettering's typographic box (letter spacing 2), centred on the floor's middle.
Rect letteringBox(Size floor);
// The hazard-yellow underline: three quarters of the lettering's width, 38 below the centre.
Rect underline(Size floor, double letteringWidth);

// The cached or newly baked floor texture; null when the deck image cannot be loaded (nothing is
// cached then, so the next call tries again).
std::shared_ptr<const platform::scene::Texture> floorTexture(Size floor);
// The floor sprite for the playfield: the baked texture, or the plain floor colour without one.
std::shared_ptr<platform::scene::SpriteNode> makeSprite(Rect playfield, bool clearFloor);

// Paints the markings over a floor of `floor` points; the canvas's user space is the floor.
void drawMarkings(platform::graphics::Canvas& canvas, Size floor);

// The width and height a PNG or JPEG file declares, read from its header; none when the header
// cannot be read.
std::optional<PixelSize> declaredImageSize(const std::filesystem::path& file);

// For tests: bakes made so far, the cached sizes oldest first, a deck image file to use instead
// of the resources (none goes back to the resources), and an empty cache.
int bakeCount();
std::vector<Size> cachedSizes();
void setImageFileForTesting(std::optional<std::filesystem::path> file);
void forgetCachedFloors();

} // namespace clanktide::ArenaFloor
