#pragma once

#include "Platform/Gpu/GpuObject.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::render {

// One corner of a drawn quad, laid out as the built-in vertex shader reads it.
struct QuadVertex {
    float x = 0, y = 0;                   // clip space
    float s = 0, t = 0;                   // where the texture (or coverage) is sampled
    float u = 0, v = 0;                   // the shader's texture coordinate, 0…1 y-up
    float r = 1, g = 1, b = 1, a = 1;     // colour, straight alpha
    float sr = 0, sg = 0, sb = 0, sa = 0; // a shape's stroke colour, straight alpha
    float alpha = 1;                      // inherited alpha
    float blendFactor = 0;                // colour-blend factor of a textured sprite
    float kind = 0;                       // shader_source::kind…
    float unused = 0;
};

// A frame's quads, gathered first and sent to the GPU in one upload, then drawn range by range
// as the state changes between them.
class QuadBatch {
public:
    QuadBatch() = default;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Corners in the order bottom-left, bottom-right, top-left, top-right.
    void add(const QuadVertex& bl, const QuadVertex& br, const QuadVertex& tl, const QuadVertex& tr)
    {
        vertices_.push_back(bl);
        vertices_.push_back(br);
        vertices_.push_back(tl);
        vertices_.push_back(tr);
    }
    bool isEmpty() const { return vertices_.empty(); }
    size_t quadCount() const { return vertices_.size() / 4; }

    // Sends the gathered quads to the GPU, binding the vertex array; they stay until `clear`.
    void upload();
    // Draws quads [first, first + count) of the last upload with whatever program and state are bound.
    void draw(size_t first, size_t count);
    void clear() { vertices_.clear(); }
    // Uploads, draws every quad and empties; whether anything was drawn.
    bool flush();
    // How many draw calls flush has made.
    std::uint64_t drawCalls() const { return drawCalls_; }

    // Forgets its GPU objects (the context that held them is gone).
    void abandon();

private:
    void ensureObjects(size_t quads);

    // Frames rotate through a few buffers, so a frame never writes one a queued draw still reads
    // and none is reallocated once it is big enough.
    static constexpr int bufferCount = 3;

    std::vector<QuadVertex> vertices_;
    gpu::GpuObject vertexArray_;
    gpu::GpuObject buffers_[bufferCount];
    size_t capacity_[bufferCount] = {};
    int current_ = 0;
    gpu::GpuObject indexBuffer_;
    size_t indexCapacity_ = 0;
    std::uint64_t drawCalls_ = 0;
};

} // namespace platform::render
