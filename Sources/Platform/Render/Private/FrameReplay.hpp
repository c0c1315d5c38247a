#pragma once

#include "GpuImageCache.hpp"
#include "Platform/Gpu/Framebuffer.hpp"
#include "Platform/Graphics/Color.hpp"
#include "QuadBatch.hpp"
#include "RecordedFrame.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::render {

// The last step of a frame, GL only: the recorded quads go up in one upload and the commands are
// played into the framebuffer.
class FrameReplay {
public:
    // Clears the framebuffer to `clear` and draws the recorded frame into it; how many draw calls
    // it made.
    int replay(const gpu::Framebuffer& target, graphics::Color clear, const std::vector<Command>& commands,
               QuadBatch& batch, const GpuImageCache& images, std::uint64_t frame);
    // Fills a framebuffer with an opaque colour, drawing nothing else.
    static void fill(const gpu::Framebuffer& target, graphics::Color color);

    // Forgets what it set on programs (the context that held them is gone).
    void clear() { programFrame_.clear(); }

    // Limits the next replays to a pixel rectangle (x, y, width, height) of the target, drawn over
    // what is there instead of cleared first; `nullopt` goes back to clearing the whole target.
    void setOverlay(std::optional<std::array<int, 4>> scissor) { overlay_ = scissor; }

private:
    void apply(const BatchState& want, const BatchState& applied, bool valid);

    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
    const GpuImageCache* images_ = nullptr;
    std::uint64_t frame_ = 0;
    std::unordered_map<gpu::Program*, std::pair<std::uint64_t, float>> programFrame_; // time set, mask
    std::optional<std::array<int, 4>> overlay_;
};

} // namespace platform::render
