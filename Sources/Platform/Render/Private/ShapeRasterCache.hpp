#pragma once

#include "PlacedImage.hpp"
#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "ShapeRaster.hpp"
#include "WorkerPool.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::render {

// What a shape's coverage depends on: colours are applied when drawing, so they are left out.
struct ShapeKey {
    geometry::Path path;
    double lineWidth = 0, miterLimit = 0, glowWidth = 0, scale = 0;
    graphics::LineCap cap{};
    graphics::LineJoin join{};
    bool antialiased = true, filled = false, stroked = false;

    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;

    static ShapeKey of(const scene::ShapeNode& shape, double scale);
    std::uint64_t hash() const;
};

// Shapes' coverage rasters on the GPU, by node: kept while a node keeps its path, style and device
// scale, shared by every node that draws the same, and made several at a time before a frame is
// recorded when many shapes changed at once.
class ShapeRasterCache {
public:
    // One rasterised shape, shared by every node that draws the same path and style.
    struct Coverage {
        ShapeKey key;
        geometry::Rect bounds;  // shape coordinates the raster spans
        geometry::Rect pathBox; // the path's bounding box, which fill shaders span
        PlacedImage placed;
    };

    explicit ShapeRasterCache(Atlas& atlas) : atlas_(atlas) {}

    // Rasterises, on a few threads, the shapes among the list's items and masks that will draw on
    // a `width` × `height` target and have no raster they can use; items marked in `skip` (when
    // given, one entry per item) are passed over.
    void rasteriseChanged(const scene::DrawList& list, const geometry::AffineTransform& toPixels, int width,
                          int height, FrameStats& stats, const std::vector<char>* skip = nullptr);
    // The shape's coverage at a device scale, rasterised (when not done ahead) and uploaded when
    // needed; null for a shape that covers nothing.
    const Coverage* prepare(const scene::ShapeNode& shape, double scale, std::uint64_t frame,
                            FrameStats& stats);

    // Lets go of rasters of shapes not drawn in the last `staleFrames` frames.
    void sweep(std::uint64_t frame, std::uint64_t staleFrames);
    // Forgets everything (the context that held it is gone).
    void clear();

private:
    struct Slot {
        std::weak_ptr<const scene::Node> owner;
        std::uint64_t revision = 0;
        double scale = 0;
        std::shared_ptr<Coverage> coverage;
        std::uint64_t lastFrame = 0;
    };
    // A shape rasterised ahead of recording.
    struct Job {
        const scene::ShapeNode* shape;
        double scale;
        ShapeKey key;
        ShapeRaster result;
    };

    // The shape's key when it must be rasterised for this frame, none when a raster it can use exists.
    std::optional<ShapeKey> needsRaster(const scene::ShapeNode& shape, double scale);

    Atlas& atlas_;
    std::unordered_map<const scene::Node*, Slot> slots_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Coverage>> coverages_;
    std::vector<Job> jobs_;
    std::unordered_map<const scene::ShapeNode*, size_t> ahead_;
    std::vector<char> cropUsed_;
    std::unordered_set<std::uint64_t> pendingKeys_;
    std::unique_ptr<WorkerPool> pool_; // made when a frame first has many shapes to rasterise
};

} // namespace platform::render
