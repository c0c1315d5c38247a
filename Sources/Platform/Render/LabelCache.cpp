/*
 * Keeps rasterised labels between frames, so that a label is drawn to a bitmap again only when its
 * slot no longer matches it or the scale. Slots are keyed by node address and swept once unused
 * for too long.
 */
#include "Private/LabelCache.hpp"

#include "Private/LabelRaster.hpp"

#include <chrono>

namespace platform::render {

using Clock = std::chrono::steady_clock;

const LabelCache::Slot* LabelCache::prepare(const scene::LabelNode& label, double scale, std::uint64_t frame,
                                            FrameStats& stats)
{
    auto& slot = slots_[&label];
    slot.lastFrame = frame;
    // A new label can get the address of a destroyed one. The weak owner then no longer leads to
    // this label, so the old slot isn't taken for its own.
    if (slot.owner.lock().get() == &label && slot.matches(label, scale))
        return slot.drawable ? &slot : nullptr;
    slot.owner = label.weak_from_this();
    slot.text = label.text();
    slot.fontName = label.fontName();
    slot.fontSize = label.fontSize();
    slot.letterSpacing = label.letterSpacing();
    slot.horizontal = label.horizontalAlignment();
    slot.vertical = label.verticalAlignment();
    slot.scale = scale;
    auto began = Clock::now();
    LabelRaster raster = rasteriseLabel(label, scale);
    stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    ++stats.labelsRasterised;
    // An empty raster is remembered as well, so a blank label isn't rasterised in every frame.
    slot.drawable = !raster.image.isEmpty();
    if (!slot.drawable) return nullptr;
    slot.placed.place(atlas_, raster.image, true, false);
    slot.bounds = raster.bounds;
    return &slot;
}

void LabelCache::sweep(std::uint64_t frame, std::uint64_t staleFrames)
{
    std::erase_if(slots_, [&](const auto& entry) { return frame - entry.second.lastFrame > staleFrames; });
}

} // namespace platform::render
