/*
 * Renders a view and its subtree into an offscreen bitmap, apart from the window's own frame. The
 * subtree is laid out, a temporary LayerTree redraws what is out of date, and the resulting
 * records are composited on the GPU, or on the CPU when a GpuError is thrown. The layer bitmaps
 * live in the views' caches, which the window uses too, so the generations are noted before the
 * update and compared after it.
 */
#include "Platform/Shell/View.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/LayerCompositor.hpp"
#include "Platform/Shell/Private/LayerCache.hpp"
#include "Platform/Shell/Private/LayerTree.hpp"

#include <cmath>
#include <unordered_map>

namespace platform::shell {

namespace {

void collectGenerations(View& view, std::unordered_map<const View*, std::uint64_t>& out)
{
    out[&view] = view.layerCache().generation;
    for (auto& child : view.subviews())
        collectGenerations(*child, out);
}

} // namespace

graphics::Bitmap View::cacheDisplay(double scale)
{
    // Written as a negated test so that NaN falls back to 1 as well.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    const geometry::Size frameSize = frame().size;
    const int w = int(std::lround(frameSize.width * scale)), h = int(std::lround(frameSize.height * scale));
    // 5000 points at scale 2 make 10000 pixels, over the limit, so the result is empty.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return {};

    layoutSubtreeIfNeeded();
    // The window keeps its own record of what it still has to upload; a layer redrawn here must
    // still reach it whole.
    std::unordered_map<const View*, std::uint64_t> before;
    collectGenerations(*this, before);
    LayerTree tree;
    tree.updateSubtree(*this, {double(w), double(h)}, scale);
    for (auto& [view, generation] : before) {
        LayerCache& cache = view->layerCache();
        if (cache.generation != generation && !cache.bitmap.isEmpty())
            cache.uploadPixels = {0, 0, double(cache.bitmap.width()), double(cache.bitmap.height())};
    }

    try {
        gpu::GpuContext::shared().makeCurrent();
        gpu::RenderTarget target(w, h, scale);
        render::LayerCompositor compositor;
        compositor.begin(target.framebuffer(), graphics::Color::clear());
        for (const LayerRecord& r : tree.records()) {
            if (r.kind == LayerRecord::Kind::scene || !r.pixels) continue;
            render::CompositeLayer layer;
            // The kind sits in the two low bits, so layers of one view get different keys while
            // kinds stay below 4.
            layer.key = (reinterpret_cast<std::uintptr_t>(r.view) << 2) | std::uintptr_t(r.kind);
            layer.pixels = r.pixels;
            layer.generation = r.generation;
            // This compositor is new and holds no earlier upload, so the whole bitmap counts as
            // changed.
            layer.changedPixels = {0, 0, double(r.pixels->width()), double(r.pixels->height())};
            layer.deviceRect = r.deviceRect;
            layer.clip = r.clip;
            layer.alpha = r.alpha;
            compositor.draw(layer);
        }
        compositor.end();
        return target.readBack();
    } catch (const gpu::GpuError&) {
        // Without GL the layers still composite, on the CPU.
        graphics::Bitmap out(w, h);
        LayerTree::compositeInto(out, tree.records());
        return out;
    }
}

} // namespace platform::shell
