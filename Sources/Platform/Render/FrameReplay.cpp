/*
 * Executes a recorded command list on a framebuffer. replay sets the fixed GL state, uploads the
 * batch once and then walks the commands, while apply changes only the program, blending and
 * textures that differ from the previous draw. The scissor and stencil state set by crop commands
 * lasts until a later command replaces it, so the order of commands matters. With an overlay
 * rectangle set, the target keeps its old pixels and drawing stays inside that rectangle.
 */
#include "Private/FrameReplay.hpp"

#include "Platform/Render/ShaderSource.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"
#include "Private/Gl.hpp"

#include <algorithm>

namespace platform::render {

using scene::BlendMode;

namespace {

// Only the colour factors follow the mode in most cases; the alpha equation stays additive
// throughout. For an opaque source of 0.5 over 0.8, multiply gives 0.5 * 0.8 + 0.8 * 0 = 0.4,
// multiplyX2 gives 0.8, screen gives 0.5 + 0.8 * 0.5 = 0.9, and subtract gives 0.8 - 0.5 = 0.3.
void applyBlend(QOpenGLExtraFunctions& f, BlendMode mode)
{
    // Colours are premultiplied; alpha keeps "over" so exports stay transparent where they should.
    GLenum equation = GL_FUNC_ADD;
    GLenum src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    GLenum srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    switch (mode) {
    case BlendMode::alpha:
        break;
    case BlendMode::add:
        dst = GL_ONE;
        break;
    case BlendMode::subtract:
        equation = GL_FUNC_REVERSE_SUBTRACT;
        dst = GL_ONE;
        break;
    case BlendMode::multiply:
        src = GL_DST_COLOR;
        break;
    case BlendMode::multiplyX2:
        src = GL_DST_COLOR;
        dst = GL_SRC_COLOR;
        break;
    case BlendMode::screen:
        dst = GL_ONE_MINUS_SRC_COLOR;
        break;
    case BlendMode::replace:
        dst = GL_ZERO;
        dstAlpha = GL_ZERO;
        break;
    }
    f.glBlendEquationSeparate(equation, GL_FUNC_ADD);
    f.glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
}

} // namespace

// Returns the number of draw calls made, as the growth of the batch's running total. The batch is
// cleared before that total is read, so clearing must leave the total alone. The batch is empty
// afterwards and has to be recorded anew for another replay.
int FrameReplay::replay(const gpu::Framebuffer& target, graphics::Color clear,
                        const std::vector<Command>& commands, QuadBatch& batch, const GpuImageCache& images,
                        std::uint64_t frame)
{
    images_ = &images;
    frame_ = frame;
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
    f.glViewport(0, 0, target.pixelWidth, target.pixelHeight);
    f.glDisable(GL_DEPTH_TEST);
    f.glDisable(GL_CULL_FACE);
    f.glDisable(GL_SCISSOR_TEST);
    f.glDisable(GL_STENCIL_TEST);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glStencilMask(0xFF);
    f.glEnable(GL_BLEND);
    // The clear colour is premultiplied like everything drawn over it: red 1 at alpha 0.5 clears
    // to (0.5, 0, 0, 0.5).
    double a = std::clamp(clear.alpha, 0.0, 1.0);
    f.glClearColor(float(clear.red * a), float(clear.green * a), float(clear.blue * a), float(a));
    f.glClearStencil(0);
    // Each crop clears the stencil when it begins.
    if (overlay_) {
        const auto& o = *overlay_;
        f.glEnable(GL_SCISSOR_TEST);
        f.glScissor(o[0], o[1], o[2], o[3]);
    } else {
        f.glClear(GL_COLOR_BUFFER_BIT);
    }

    std::uint64_t callsBefore = batch.drawCalls();
    if (!batch.isEmpty()) batch.upload();
    // Until valid is set, applied says nothing about the real GL state, so the first draw sets
    // everything. Other code may have changed that state since the last replay.
    BatchState applied;
    bool valid = false;
    for (const Command& c : commands) {
        switch (c.op) {
        case Command::Op::draw:
            apply(c.state, applied, valid);
            applied = c.state;
            valid = true;
            batch.draw(c.first, c.count);
            break;
        case Command::Op::stencilBegin: {
            f.glEnable(GL_SCISSOR_TEST);
            int x0 = c.scissor[0], y0 = c.scissor[1], x1 = c.scissor[0] + c.scissor[2],
                y1 = c.scissor[1] + c.scissor[3];
            // The crop's box is cut down to the overlay by its edges, not its sizes: a box from 10
            // to 40 and an overlay from 20 to 70 leave 20 to 40, width 20. Boxes that don't meet
            // would give a negative size, which GL rejects, hence the clamp to 0 below.
            if (overlay_) {
                const auto& o = *overlay_;
                x0 = std::max(x0, o[0]);
                y0 = std::max(y0, o[1]);
                x1 = std::min(x1, o[0] + o[2]);
                y1 = std::min(y1, o[1] + o[3]);
            }
            f.glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            f.glEnable(GL_STENCIL_TEST);
            f.glStencilMask(0xFF);
            // glClear obeys the scissor and the stencil mask, so this wipes just the crop's box.
            // Old values outside it do no harm, as the same scissor keeps the crop's draws out of
            // there.
            f.glClear(GL_STENCIL_BUFFER_BIT);
            // Masks must leave their mark in the stencil alone; stencilUse turns colour writing on
            // again.
            f.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            break;
        }
        case Command::Op::stencilLevel:
            // Equal-to-level passes once per pixel, so overlapping mask pieces count once.
            f.glStencilFunc(GL_EQUAL, c.level, 0xFF);
            // A pixel passes level k only if it holds k, and is then raised to k + 1. A pixel
            // missed by one level therefore stays behind and fails all later ones.
            f.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            break;
        case Command::Op::stencilUse:
            f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            f.glStencilFunc(GL_EQUAL, c.level, 0xFF);
            f.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        case Command::Op::copy: {
            // A plain copy of pixels: the scissor of an overlay still bounds it.
            int x0 = c.scissor[0], y0 = c.scissor[1], x1 = x0 + c.scissor[2], y1 = y0 + c.scissor[3];
            f.glBindFramebuffer(GL_READ_FRAMEBUFFER, c.source);
            f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name);
            // A blit ignores blending and the stencil test, so a copy overwrites the target's
            // pixels as they are. Source and target rectangles have equal size, so nothing is
            // scaled.
            f.glBlitFramebuffer(x0, y0, x1, y1, x0 + c.offset[0], y0 + c.offset[1], x1 + c.offset[0],
                                y1 + c.offset[1], GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Binding GL_FRAMEBUFFER sets both the read and the draw binding, so later draws find
            // the target again.
            f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
            break;
        }
        case Command::Op::stencilOff:
            f.glDisable(GL_STENCIL_TEST);
            if (overlay_) {
                const auto& o = *overlay_;
                f.glScissor(o[0], o[1], o[2], o[3]);
            } else {
                f.glDisable(GL_SCISSOR_TEST);
            }
            break;
        }
    }
    batch.clear();
    f.glDisable(GL_STENCIL_TEST);
    f.glDisable(GL_SCISSOR_TEST);
    return int(batch.drawCalls() - callsBefore);
}

// The alpha is forced to 1, so the colour needs no premultiplying. The scissor test and colour
// mask are taken as they stand; a clear reaches the whole target only while neither restricts it.
void FrameReplay::fill(const gpu::Framebuffer& target, graphics::Color color)
{
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
    f.glViewport(0, 0, target.pixelWidth, target.pixelHeight);
    f.glClearColor(float(color.red), float(color.green), float(color.blue), 1);
    f.glClear(GL_COLOR_BUFFER_BIT);
}

// Expects applied to describe the previous draw of this replay when valid is true; otherwise it is
// ignored.
void FrameReplay::apply(const BatchState& want, const BatchState& applied, bool valid)
{
    auto& f = gl::functions();
    bool newProgram = !valid || want.program != applied.program;
    if (newProgram) f.glUseProgram(want.program->name());
    // Uniform values live in the program object and outlast a switch to another program, so what
    // was last set is remembered per program and not in applied. The program must already be in
    // use here, because glUniform calls act on the current one.
    auto& [timeFrame, threshold] = programFrame_[want.program];
    // The time is read once per program and frame, so all draws of a program within one frame see
    // the same value.
    if (timeFrame != frame_) {
        float seconds = std::chrono::duration<float>(Clock::now() - start_).count();
        f.glUniform1f(want.program->location("u_time"), seconds);
        timeFrame = frame_;
    }
    float wantThreshold = want.mask ? float(scene::CropNode::maskThreshold) : 0.0f;
    if (threshold != wantThreshold) {
        f.glUniform1f(want.program->location("u_mask_threshold"), wantThreshold);
        threshold = wantThreshold;
    }
    if (!valid || want.blend != applied.blend) applyBlend(f, want.blend);
    if (!valid || want.texture != applied.texture) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::textureUnit);
        f.glBindTexture(GL_TEXTURE_2D, want.texture);
    }
    if (!valid || want.coverage != applied.coverage) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::coverageUnit);
        // A coverage name of 0 means the draw has none, and the white texture takes its place so
        // that the unit doesn't keep an earlier draw's coverage.
        f.glBindTexture(GL_TEXTURE_2D, want.coverage ? want.coverage : images_->white());
    }
    // A node's own uniforms are set with every draw of it: they may change between frames.
    if (!want.shader) return;
    // Each texture uniform takes the next unit, so two of them use firstUniformTextureUnit and the
    // one after it. Uniforms the program doesn't have are skipped before they can use up a unit.
    int unit = shader_source::firstUniformTextureUnit;
    for (const auto& uniform : want.shader->uniforms()) {
        int at = want.program->location(uniform->name());
        if (at < 0) continue;
        const auto& c = uniform->components();
        switch (uniform->type()) {
        case scene::Uniform::Type::floatValue:
            f.glUniform1f(at, float(c[0]));
            break;
        case scene::Uniform::Type::vec2:
            f.glUniform2f(at, float(c[0]), float(c[1]));
            break;
        case scene::Uniform::Type::vec3:
            f.glUniform3f(at, float(c[0]), float(c[1]), float(c[2]));
            break;
        case scene::Uniform::Type::vec4:
            f.glUniform4f(at, float(c[0]), float(c[1]), float(c[2]), float(c[3]));
            break;
        case scene::Uniform::Type::texture: {
            const auto& texture = uniform->texture();
            f.glActiveTexture(GL_TEXTURE0 + unit);
            f.glBindTexture(GL_TEXTURE_2D,
                            texture ? images_->textureOr(*texture, images_->white()) : images_->white());
            f.glUniform1i(at, unit++);
            break;
        }
        }
    }
}

} // namespace platform::render
