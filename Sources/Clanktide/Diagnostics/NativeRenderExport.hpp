#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {
class View;
}

namespace clanktide {

// The game's own rendering of a window's content as an RGBA PNG, never a desktop screenshot:
// scene views rendered offscreen through the scene renderer, other views through their own
// layers, composited back to front at the window's backing scale with transparency kept, and a
// manifest beside it naming the sizes, the scenes and the digests of the picture, the executable
// and the source tree.
namespace NativeRenderExport {

inline constexpr std::string_view requiredSuffix = "-native-render.png";
inline constexpr int maximumPixels = 8192;

// An export that cannot be made; its message is the description.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    static constexpr std::string_view domain = "NativeRenderExport";
};

// One composited scene view, in compositing order.
struct SceneRecord {
    std::string viewClass;
    platform::geometry::Rect frame; // in the content view's points
    int pixelWidth = 0, pixelHeight = 0;
    std::optional<std::vector<double>> camera; // x, y, xScale, yScale
    platform::geometry::Size sceneSize;
    int sceneScaleMode = 0;
    std::vector<double> sceneBackgroundRGBA;
    bool viewAllowsTransparency = false;
};

struct Manifest {
    std::string state;
    std::string createdUTC;
    int pixelWidth = 0, pixelHeight = 0;
    platform::geometry::Size viewportPoints;
    double backingScale = 1;
    std::vector<SceneRecord> scenes;
    int nativeSubtrees = 0;
    std::string pngSHA256, binarySHA256, sourceSHA256;
};

// Rows of the scene read-back, padded to a multiple of 256 bytes: ⌈4w / 256⌉ × 256.
constexpr std::size_t paddedRowBytes(int width) { return (std::size_t(width) * 4 + 255) / 256 * 256; }
// s × points rounded half away from zero, when it is 1 … 8192.
std::optional<int> pixelCount(double points, double scale);
// The manifest's path: the PNG's with its final "png" made "json".
std::string manifestPath(const std::string& pngPath);

// What compositing gave: the picture (premultiplied, row 0 the bottom) and what went into it.
struct Composite {
    platform::graphics::Bitmap image;
    double backingScale = 1;
    platform::geometry::Size viewportPoints;
    std::vector<SceneRecord> scenes;
    int nativeSubtrees = 0;
};

// The content view composited with every scene view under it paused for the duration (each gets
// its own flags back on every exit). Throws Failure.
Composite composite(platform::shell::View& content);

// SHA-256 of the running executable's file, hex. Throws std::system_error when it cannot be read.
std::string executableSHA256();

// Pretty-printed, keys sorted, "/" escaped.
std::string manifestText(const Manifest& manifest);

// The whole export: the suffix checked first, then the picture, the digests and the two files
// written atomically (the PNG first). A failure before the PNG is written writes nothing. Throws
// Failure, or passes platform errors on (reading the executable or sources, writing the files).
void write(platform::shell::View& content, const std::string& state, const std::string& path);

} // namespace NativeRenderExport

} // namespace clanktide
