#pragma once

#include "GpuImageCache.hpp"
#include "LabelCache.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "RecordedFrame.hpp"
#include "ShapeRasterCache.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::render {

// The first step of a frame: everything its items draw with is made ready (shapes and labels
// rasterised, rasters and images uploaded, programs built) and what each item draws is worked
// out, so recording needs no GL and replaying needs nothing but GL.
class FramePreparer {
public:
    FramePreparer(ShaderCache& shaders, GpuImageCache& images, ShapeRasterCache& shapes, LabelCache& labels)
        : shaders_(shaders), images_(images), shapes_(shapes), labels_(labels)
    {
    }

    // Prepares the items of the list and the masks of the crops they sit in, for a `width` ×
    // `height` target; items marked in `skip` (when given, one entry per item) are left
    // unprepared. The context must be current.
    void prepare(const scene::DrawList& list, const geometry::AffineTransform& toPixels, int width,
                 int height, std::uint64_t frame, FrameStats& stats, const std::vector<char>* skip = nullptr);

    // Per item of the list, and per mask item; a mask of a crop no item sits in stays unprepared.
    const std::vector<PreparedItem>& items() const { return items_; }
    const std::vector<PreparedItem>& masks() const { return masks_; }

    // Forgets the programs it memoised (the context that held them is gone).
    void clear() { programs_.clear(); }
    // Forgets memoised programs when their shaders come and go in great numbers.
    void sweep();

private:
    void prepareItem(const scene::DrawItem& item, PreparedItem& out);
    gpu::Program* programFor(const std::shared_ptr<scene::Shader>& shader, ProgramKind kind);
    void prepareUniformImages(const scene::Shader& shader);

    ShaderCache& shaders_;
    GpuImageCache& images_;
    ShapeRasterCache& shapes_;
    LabelCache& labels_;
    std::unordered_map<std::uint64_t, gpu::Program*> programs_; // by shader id and kind

    // The frame being prepared.
    geometry::AffineTransform toPixels_;
    int width_ = 0, height_ = 0;
    std::uint64_t frame_ = 0;
    FrameStats* stats_ = nullptr;
    std::vector<PreparedItem> items_, masks_;
    std::vector<char> maskReady_; // per mask item: prepared this frame
};

} // namespace platform::render
