#pragma once

#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace clanktide {

class WorldLitPlate;

// The shared tools of every metal surface: brushed textures baked once per size and colour, soft
// shadow sprites, inset paths and the lit-plate routine. Main thread only.
namespace MetalFace {

// Pixels per point of every baked bitmap.
inline constexpr double bakeScale = 2;

// The drawing scale in which insets and rims are given, 1 unless a `PointScale` is alive.
double pointScale();

// Draws at another scale while it lives: the scale it replaced comes back when it ends, so nested
// drawings restore each other's scale.
class PointScale {
public:
    explicit PointScale(double scale);
    ~PointScale();
    PointScale(const PointScale&) = delete;
    PointScale& operator=(const PointScale&) = delete;

private:
    double previous_;
};

// How many brushed textures stay cached; the least recently used one goes first beyond it. The
// arena's machines use a few dozen sizes and colours.
inline constexpr std::size_t textureCacheCapacity = 256;
// Brushed textures currently cached.
std::size_t cachedTextureCount();

// The grain direction of a brushed texture: vertical streaks run up and down (cells 12 points
// across x, 40 along y); horizontal ones, for wide plates, run along x.
enum class BrushAxis { vertical, horizontal };

// A colour's sRGB components, 0…1.
struct RGB {
    double red = 0, green = 0, blue = 0;
    static RGB of(platform::graphics::Color color);
};

// The cache key of a brushed texture.
std::string textureKey(platform::geometry::Size size, platform::graphics::Color base,
                       platform::graphics::Color streak, BrushAxis along);

// The cached brushed texture for a size in points. The streak colour takes part in the key only.
// Textures are shared: a texture evicted from the cache lives on in the nodes that show it.
std::shared_ptr<const platform::scene::Texture> linearTexture(platform::geometry::Size size,
                                                              platform::graphics::Color base,
                                                              platform::graphics::Color streak,
                                                              BrushAxis along);

// Adds the value-noise grain to every pixel of a bitmap of `width` × `height` pixels.
void surfaceGrain(platform::graphics::Bitmap& bitmap, int width, int height, BrushAxis along);

// A soft shadow of a path: placed at the position of the path's owner it lies exactly under it.
std::shared_ptr<platform::scene::SpriteNode> shadowSprite(const platform::geometry::Path& path, double alpha,
                                                          double blur);

// A Gaussian blur of `radius` pixels, cropped to the image, as a texture.
std::shared_ptr<const platform::scene::Texture> blurImage(const platform::graphics::Bitmap& image,
                                                          double radius);

// The path shrunk by `inset` on each side, scaled about the centre of `bounds`; never below a
// fifth of its size, so a large inset cannot turn it inside out.
platform::geometry::Path insetPath(const platform::geometry::Path& path, platform::geometry::Rect bounds,
                                   double inset);

// Every lit plate, cap and blade of a subtree: the root first, then depth first in child order.
std::vector<platform::scene::NodePtr> lightingNodes(platform::scene::Node& root);

// The lit plate for an outline already in drawing coordinates, at the current point scale.
std::shared_ptr<WorldLitPlate> litPlate(const platform::geometry::Path& path, platform::graphics::Color base,
                                        platform::graphics::Color streak, BrushAxis along);
// The same with the texture sized to `bounds` instead of the path's box, and another relief.
std::shared_ptr<WorldLitPlate> litPlate(const platform::geometry::Path& path, platform::geometry::Rect bounds,
                                        platform::graphics::Color base, platform::graphics::Color streak,
                                        BrushAxis along, MetalProfile profile);

} // namespace MetalFace

} // namespace clanktide
