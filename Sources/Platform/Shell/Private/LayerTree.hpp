#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <cstdint>
#include <vector>

namespace platform::shell {

class View;
class SceneView;

// One quad the window composites, in window pixels (y up), back to front.
struct LayerRecord {
    enum class Kind { layer, shadow, focusRing, scene };
    Kind kind = Kind::layer;
    const View* view = nullptr;
    const graphics::Bitmap* pixels = nullptr;              // null for scenes
    std::uint64_t generation = 0;                          // changes whenever the pixels change
    std::uint64_t previousGeneration = 0;                  // the generation of the last record
    geometry::Rect changedPixels = geometry::Rect::null(); // in the bitmap, since that record
    geometry::Rect deviceRect;                             // where the bitmap (or scene) goes
    geometry::Rect clip;                                   // what of it may show
    double alpha = 1;
};

struct LayerTreeStats {
    int viewsDrawn = 0;
    long pixelsDrawn = 0;
};

// Walks a window's tree, redraws the layers that are dirty or show at a new scale or part, and
// lists what to composite. Hidden subtrees and views outside every clip produce nothing.
class LayerTree {
public:
    // `pixels` is the window's size in pixels, `scale` its pixels per point.
    void update(View& root, geometry::Size pixels, double scale, const View* focusRingView);
    // One view's subtree alone, its frame filling `pixels` (its position in the window left out).
    void updateSubtree(View& root, geometry::Size pixels, double scale);
    const std::vector<LayerRecord>& records() const { return records_; }
    const LayerTreeStats& stats() const { return stats_; }

    // Composites the records into a bitmap of the window's size (scenes are left out).
    static void compositeInto(graphics::Bitmap& target, const std::vector<LayerRecord>& records);

private:
    void visit(View& view, const geometry::AffineTransform& toWindowPixels, geometry::Rect clip,
               double alpha);
    void addShadow(View& view, geometry::Rect device, geometry::Rect clip, double alpha);
    void addFocusRing(const View& view, const geometry::AffineTransform& toPixels, geometry::Rect clip);

    std::vector<LayerRecord> records_;
    LayerTreeStats stats_;
    double scale_ = 1;
    const View* focusRingView_ = nullptr;
    graphics::Bitmap focusRing_;
};

} // namespace platform::shell
