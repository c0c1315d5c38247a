#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Gpu/Program.hpp"
#include "Platform/Scene/BlendMode.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/Forward.hpp"
#include "QuadBatch.hpp"

#include <cstddef>
#include <cstdint>

namespace platform::render {

// Everything that forces a new draw call when it changes.
struct BatchState {
    gpu::Program* program = nullptr;
    const scene::Shader* shader = nullptr; // its uniforms are per node
    unsigned texture = 0;
    unsigned coverage = 0;
    scene::BlendMode blend = scene::BlendMode::alpha;
    bool mask = false;

    friend bool operator==(const BatchState&, const BatchState&) = default;
};

// One step of a recorded frame.
struct Command {
    enum class Op { draw, stencilBegin, stencilLevel, stencilUse, stencilOff, copy };
    Op op = Op::draw;
    BatchState state;
    size_t first = 0, count = 0;
    int level = 0;
    int scissor[4] = {0, 0, 0, 0}; // stencilBegin: the pixels the crop can reach; copy: the source pixels
    unsigned source = 0;           // copy: the framebuffer copied from
    int offset[2] = {0, 0};        // copy: where the source pixels land, relative to where they are
};

// What recording needs of one draw item, worked out while the frame was prepared: its rasters
// and images are on the GPU and its program is built.
struct PreparedItem {
    // `copy`: the pixels `local` of the framebuffer `state.texture` names, moved by `m`'s
    // translation, replace the target's (a cached base layer baked over the frame's clear colour).
    enum class Outcome : std::uint8_t { nothing, culled, quad, copy };
    Outcome outcome = Outcome::nothing;
    BatchState state;            // all but the mask flag, which recording sets
    geometry::AffineTransform m; // the item's coordinates to the target's pixels
    geometry::Rect local;        // the quad, item coordinates
    geometry::Rect sample;       // where its texture or coverage is sampled
    geometry::Rect shaderBox;    // what the shader's texture coordinate spans
    QuadVertex base;             // colours and alpha of every corner
};

// One thing a frame records, in order: a prepared item (of the list, or a cached layer's piece)
// and the crop it is drawn in.
struct DrawStep {
    const PreparedItem* item = nullptr;
    int crop = -1;
};

// The crops an item sits in, innermost first (at most 64 deep); their count.
inline int cropChain(const scene::DrawList& list, int crop, int (&chain)[64])
{
    int depth = 0;
    for (int c = crop; c >= 0 && depth < 64; c = list.crops()[size_t(c)].parent)
        chain[depth++] = c;
    return depth;
}

} // namespace platform::render
