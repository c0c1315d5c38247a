#pragma once

#include "Platform/Render/Renderer.hpp"
#include "QuadBatch.hpp"
#include "RecordedFrame.hpp"

#include <vector>

namespace platform::render {

// The second step of a frame, with no GL: the prepared items become quads in the batch and the
// commands between them (state changes, the stencil work of crops).
class FrameRecorder {
public:
    // Records the steps in order (the list's items as prepared, cached layers), for a `width` ×
    // `height` target; `list` holds the crops the steps name.
    void record(const scene::DrawList& list, const std::vector<DrawStep>& steps,
                const std::vector<PreparedItem>& masks, const geometry::AffineTransform& toPixels, int width,
                int height, QuadBatch& batch, FrameStats& stats);

    const std::vector<Command>& commands() const { return commands_; }

private:
    void recordCrop(int crop);
    void recordItem(const PreparedItem& item);
    void recordQuad(const PreparedItem& item, const BatchState& want);

    // The frame being recorded.
    const scene::DrawList* list_ = nullptr;
    const std::vector<PreparedItem>* masks_ = nullptr;
    geometry::AffineTransform toPixels_;
    int width_ = 0, height_ = 0;
    QuadBatch* batch_ = nullptr;
    FrameStats* stats_ = nullptr;
    std::vector<Command> commands_;
    bool masking_ = false;
};

} // namespace platform::render
