#pragma once

#include "PlacedImage.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/LabelNode.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform::render {

// Labels' text rasters on the GPU, by node: kept while a node keeps its text, font, layout and
// device scale.
class LabelCache {
public:
    struct Slot {
        std::weak_ptr<const scene::Node> owner;
        std::string text, fontName;
        double fontSize = 0, letterSpacing = 0, scale = 0;
        scene::HorizontalAlignment horizontal{};
        scene::VerticalAlignment vertical{};
        geometry::Rect bounds; // label coordinates the raster spans
        bool drawable = false;
        PlacedImage placed;
        std::uint64_t lastFrame = 0;

        bool matches(const scene::LabelNode& l, double s) const
        {
            return scale == s && fontSize == l.fontSize() && letterSpacing == l.letterSpacing() &&
                   horizontal == l.horizontalAlignment() && vertical == l.verticalAlignment() &&
                   text == l.text() && fontName == l.fontName();
        }
    };

    explicit LabelCache(Atlas& atlas) : atlas_(atlas) {}

    // The label's raster at a device scale, rasterised and uploaded when needed; null for a label
    // that draws nothing.
    const Slot* prepare(const scene::LabelNode& label, double scale, std::uint64_t frame, FrameStats& stats);

    // Lets go of rasters of labels not drawn in the last `staleFrames` frames.
    void sweep(std::uint64_t frame, std::uint64_t staleFrames);
    // Forgets everything (the context that held it is gone).
    void clear() { slots_.clear(); }

private:
    Atlas& atlas_;
    std::unordered_map<const scene::Node*, Slot> slots_;
};

} // namespace platform::render
