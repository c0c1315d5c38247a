#pragma once

#include "FrameRecorder.hpp"
#include "FrameReplay.hpp"
#include "GpuImageCache.hpp"
#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Gpu/GpuImage.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "QuadBatch.hpp"
#include "RecordedFrame.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform::render {

// Drawing-cached subtrees drawn from textures. A cached run's static items are baked at device
// pixels into layers: layer 0 holds every static item that no live item sorted before it
// overlaps; live items are drawn as themselves; a static item over a live one it overlaps goes
// into the next layer up (and so does every later static item over one of those), drawn after
// those live items. Layers above the first are drawn only in the small pixel tiles their items
// cover. A signature of the static items (node, transform, alpha, colours, revisions, textures,
// uniforms, crops) is checked every frame; any change bakes again, except a move of the whole
// run by whole pixels, which draws the same layers moved.
class DrawingCache {
public:
    // Works out for each cached run of the list whether its layers still hold, for a `width` ×
    // `height` target. `clearedTo` is the colour the frame starts from, none when it draws over
    // pixels already there: a run drawn first over a known colour has its base layer baked over
    // that colour and copied in, which costs far less than blending it.
    // Without `bakeLayers` nothing is cached: every item is drawn as it stands.
    void plan(const scene::DrawList& list, const geometry::AffineTransform& toPixels, int width, int height,
              std::uint64_t frame, std::optional<graphics::Color> clearedTo, bool bakeLayers = true);
    // Per item of the list: set when the frame draws it from a layer that still holds, so it needs
    // no preparing.
    const std::vector<char>& skipped() const { return skip_; }

    // Bakes the runs whose layers do not hold from the prepared items; then works out the frame's
    // steps. The context must be current.
    void bake(const scene::DrawList& list, const std::vector<PreparedItem>& items,
              const std::vector<PreparedItem>& masks, const geometry::AffineTransform& toPixels,
              FrameRecorder& recorder, FrameReplay& replay, QuadBatch& batch, const GpuImageCache& images,
              ShaderCache& shaders, std::uint64_t frame, FrameStats& stats);
    // What the frame records, in order.
    const std::vector<DrawStep>& steps() const { return steps_; }

    void sweep(std::uint64_t frame, std::uint64_t staleFrames);
    // Forgets every layer (the context that held them is gone).
    void clear()
    {
        slots_.clear();
        scratch_.reset();
    }

    // Tiles of `tile` pixels covering every rectangle within a `width` × `height` target, merged
    // into disjoint rectangles (runs along rows, equal runs of rows stacked).
    static void coverWithTiles(std::span<const geometry::Rect> rects, int width, int height, int tile,
                               std::vector<geometry::Rect>& out);
    // Each item's level: even for static items (0 the base layer), odd for live ones, and never
    // below an earlier item it overlaps (above it where one is static and the other live).
    // `footprints[i]` lists item i's rectangles as [offsets[i], offsets[i + 1]).
    static void assignLevels(std::span<const geometry::Rect> footprints, std::span<const size_t> offsets,
                             const std::vector<char>& live, std::vector<int>& levels);

private:
    struct Layer {
        std::unique_ptr<gpu::RenderTarget> target;
        // A blended layer's pixels as a plain image: a software GL samples those far faster than
        // a render target's.
        gpu::GpuImage image;
        std::vector<geometry::Rect> pieces; // pixels of the target it is drawn from
    };
    struct Slot {
        std::weak_ptr<const scene::Node> owner;
        std::uint64_t staticSignature = 0, liveSignature = 0;
        std::vector<int> levels;
        std::vector<Layer> layers;    // static level 2k is layer k
        int offsetX = 0, offsetY = 0; // the run's whole-pixel offset when baked
        bool onTarget = false;        // nothing static reached past the target when baked
        bool copiesBase = false;
        bool baked = false;
        int width = 0, height = 0;
        std::uint64_t lastFrame = 0;
    };
    // This frame's view of one cached run.
    struct Run {
        Slot* slot = nullptr;
        size_t begin = 0, end = 0;
        int crop = -1;
        int offsetX = 0, offsetY = 0;
        std::uint64_t staticSignature = 0, liveSignature = 0;
        bool holds = false;
        bool copiesBase = false; // its base layer holds the clear colour under it and is copied
    };

    void measure(const scene::DrawList& list, const Run& run, const geometry::AffineTransform& toPixels);
    bool bakeRun(const scene::DrawList& list, Run& run, const std::vector<PreparedItem>& items,
                 const std::vector<PreparedItem>& masks, const geometry::AffineTransform& toPixels,
                 FrameRecorder& recorder, FrameReplay& replay, QuadBatch& batch, const GpuImageCache& images,
                 std::uint64_t frame, FrameStats& stats);

    std::unordered_map<const scene::Node*, Slot> slots_;
    std::unique_ptr<gpu::RenderTarget> scratch_; // where blended layers are drawn before their upload
    std::vector<Run> runs_;
    std::vector<char> skip_;
    std::vector<char> cropSeen_; // crops hashed this frame
    std::vector<DrawStep> steps_;
    std::vector<PreparedItem> pieces_; // the layers' quads of this frame
    int width_ = 0, height_ = 0;
    graphics::Color clearedTo_;

    // Scratch for measuring a run.
    std::vector<geometry::Rect> footprints_;
    std::vector<size_t> offsets_;
    std::vector<char> live_;
    std::vector<int> levels_;
    std::vector<geometry::Rect> rects_;
    std::vector<DrawStep> bakeSteps_;
};

} // namespace platform::render
