/*
 * Sends quads of four vertices each to GL and draws them as indexed triangles. An upload makes
 * sure the vertex array and enough indices exist, moves on to the next vertex buffer and points
 * the attributes at it. Draws take ranges of what was uploaded last, so an upload must come first.
 */
#include "Private/QuadBatch.hpp"

#include "Private/Gl.hpp"

#include <cstddef>

namespace platform::render {

// The capacities return to zero along with the buffers, so the next upload allocates storage again
// instead of writing into new buffers that have none.
void QuadBatch::abandon()
{
    vertexArray_.reset();
    indexBuffer_.reset();
    for (int i = 0; i < bufferCount; ++i)
        buffers_[i].reset(), capacity_[i] = 0;
    indexCapacity_ = 0;
}

void QuadBatch::ensureObjects(size_t quads)
{
    auto& f = gl::functions();
    if (!vertexArray_) {
        vertexArray_ = gpu::GpuObject(gpu::GpuObjectType::vertexArray);
        for (auto& buffer : buffers_)
            buffer = gpu::GpuObject(gpu::GpuObjectType::buffer);
        indexBuffer_ = gpu::GpuObject(gpu::GpuObjectType::buffer);
        // The vertex array stores the attribute enables and the element buffer binding, so it must
        // be bound before both are set.
        f.glBindVertexArray(vertexArray_.name());
        for (int i = 0; i < 6; ++i)
            f.glEnableVertexAttribArray(GLuint(i));
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.name());
    }
    f.glBindVertexArray(vertexArray_.name());
    // The indices depend only on a quad's position, so they are rewritten just to grow, at least
    // doubling: from 1024, a need for 1500 gives 2048. Quad 2 gets 8, 9, 10 and 10, 9, 11, two
    // triangles sharing an edge.
    if (quads > indexCapacity_) {
        size_t capacity = std::max<size_t>(indexCapacity_ * 2, std::max<size_t>(quads, 1024));
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t q = 0; q < capacity; ++q) {
            std::uint32_t o = q * 4;
            indices.insert(indices.end(), {o, o + 1, o + 2, o + 2, o + 1, o + 3});
        }
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.name());
        f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                       indices.data(), GL_STATIC_DRAW);
        indexCapacity_ = capacity;
    }
}

void QuadBatch::upload()
{
    ensureObjects(std::max<size_t>(quadCount(), 1));
    auto& f = gl::functions();
    // Taking the buffers in turn keeps this write off the one that the previous upload's draws may
    // still be reading.
    current_ = (current_ + 1) % bufferCount;
    f.glBindBuffer(GL_ARRAY_BUFFER, buffers_[current_].name());
    size_t bytes = vertices_.size() * sizeof(QuadVertex);
    if (bytes > capacity_[current_]) {
        capacity_[current_] = std::max(bytes, capacity_[current_] * 2);
        f.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_[current_]), nullptr, GL_DYNAMIC_DRAW);
    }
    f.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
    // The attributes follow the buffer of this frame.
    auto attribute = [&](GLuint index, int size, size_t offset) {
        f.glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                                reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(QuadVertex, x));
    attribute(1, 2, offsetof(QuadVertex, s));
    attribute(2, 2, offsetof(QuadVertex, u));
    attribute(3, 4, offsetof(QuadVertex, r));
    attribute(4, 4, offsetof(QuadVertex, sr));
    attribute(5, 4, offsetof(QuadVertex, alpha));
}

// Quads 3 and 4 (first 3, count 2) use vertices 12 to 19 and twelve indices from byte 72. A zero
// count must leave early, or the end of an empty range at 0 would wrap below zero.
void QuadBatch::draw(size_t first, size_t count)
{
    if (!count) return;
    auto& f = gl::functions();
    f.glBindVertexArray(vertexArray_.name());
    // The vertex range spares the driver a scan of the indices for it.
    f.glDrawRangeElements(GL_TRIANGLES, GLuint(first * 4), GLuint((first + count) * 4 - 1),
                          GLsizei(count * 6), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
    ++drawCalls_;
}

bool QuadBatch::flush()
{
    if (vertices_.empty()) return false;
    upload();
    draw(0, quadCount());
    clear();
    return true;
}

} // namespace platform::render
