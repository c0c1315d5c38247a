/*
 * Stacks bitmap layers and solid rectangles onto a framebuffer in the order they are submitted.
 * Each frame runs begin, then draw and fill calls, then end. Every layer key has a texture that
 * lasts between frames, and generation numbers decide whether draw uploads all of its pixels, only
 * the changed part or none. Both kinds of quad share one program and the set-up in Impl::prepare,
 * and end frees textures that have long gone undrawn.
 */
#include "Platform/Render/LayerCompositor.hpp"

#include "Platform/Gpu/Framebuffer.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuImage.hpp"
#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Gpu/ProgramCache.hpp"
#include "Private/Gl.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace platform::render {

using geometry::Rect;

namespace {

// Layers not drawn for this many frames give their textures back.
constexpr std::uint64_t staleFrames = 120;

// Four corners from the vertex index: no vertex buffer at all.
constexpr const char* vertexSource = R"(#version 330 core
uniform vec4 u_rect; // clip-space x0, y0, x1, y1
out vec2 v_uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    v_uv = corner;
    gl_Position = vec4(mix(u_rect.xy, u_rect.zw, corner), 0.0, 1.0);
}
)";

// Multiplying all four channels by u_alpha fades a premultiplied colour correctly.
constexpr const char* fragmentSource = R"(#version 330 core
uniform sampler2D u_image;
uniform vec4 u_color; // premultiplied; used when u_solid is 1
uniform float u_alpha;
uniform float u_solid;
in vec2 v_uv;
out vec4 fragColor;
void main()
{
    vec4 c = u_solid > 0.5 ? u_color : texture(u_image, v_uv);
    fragColor = c * u_alpha;
}
)";

// The generation is that of the layer's pixels last uploaded, and lastFrame is the compositor
// frame that last drew them.
struct Texture {
    gpu::GpuImage image;
    std::uint64_t generation = 0;
    std::uint64_t lastFrame = 0;
};

} // namespace

struct LayerCompositor::Impl {
    gpu::ProgramCache programs;
    gpu::GpuObject vertexArray;
    std::unordered_map<std::uint64_t, Texture> textures;
    std::uint64_t frame = 0;
    // This is the GPU context's generation, unlike the one in Texture. A mismatch in begin means
    // that all GL objects held here are gone.
    std::uint64_t generation = 0;
    gpu::Framebuffer target;

    gpu::Program* program() { return programs.program(vertexSource, fragmentSource); }

    // Everything the quads need, set again before each one: scenes drawn between layers change it.
    bool prepare(Rect clip)
    {
        gpu::Program* p = program();
        if (!p) return false;
        auto& f = gl::functions();
        f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
        f.glViewport(0, 0, target.pixelWidth, target.pixelHeight);
        f.glDisable(GL_DEPTH_TEST);
        f.glDisable(GL_STENCIL_TEST);
        f.glDisable(GL_CULL_FACE);
        f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        f.glEnable(GL_BLEND);
        f.glBlendEquation(GL_FUNC_ADD);
        f.glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f.glEnable(GL_SCISSOR_TEST);
        // The clip rounds outwards to whole pixels, so a layer ending at 10.2 still reaches pixel
        // 10.
        int x0 = int(std::floor(clip.minX())), y0 = int(std::floor(clip.minY()));
        int x1 = int(std::ceil(clip.maxX())), y1 = int(std::ceil(clip.maxY()));
        f.glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        f.glUseProgram(p->name());
        // Core profile GL refuses to draw without a bound vertex array, even though this one has
        // no attributes.
        if (!vertexArray) vertexArray = gpu::GpuObject(gpu::GpuObjectType::vertexArray);
        f.glBindVertexArray(vertexArray.name());
        return true;
    }

    // Needs a successful prepare just before it, since it uses the program unchecked. In a target
    // 800 pixels wide, a rectangle from 200 to 600 spans -0.5 to 0.5 in clip space.
    void quad(Rect device)
    {
        gpu::Program* p = program();
        auto& f = gl::functions();
        auto clipX = [&](double x) { return float(x / target.pixelWidth * 2 - 1); };
        auto clipY = [&](double y) { return float(y / target.pixelHeight * 2 - 1); };
        f.glUniform4f(p->location("u_rect"), clipX(device.minX()), clipY(device.minY()), clipX(device.maxX()),
                      clipY(device.maxY()));
        f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

LayerCompositor::LayerCompositor() : impl_(std::make_unique<Impl>()) {}

// impl_ is destroyed after this body, and its textures, programs and vertex array with it, so the
// context has to be current by then. An exception leaving a destructor would end the program,
// hence the empty catch.
LayerCompositor::~LayerCompositor()
{
    try {
        gpu::GpuContext::shared().makeCurrent();
    } catch (...) {
    }
}

void LayerCompositor::begin(const gpu::Framebuffer& target, graphics::Color clear)
{
    auto& context = gpu::GpuContext::shared();
    if (context.generation() != impl_->generation) {
        // Textures of a lost context died with it.
        impl_->textures.clear();
        // These objects can't be used in the new context; programs and the vertex array are made
        // again on demand, and layers upload in full.
        impl_->programs.clear();
        impl_->vertexArray = {};
        impl_->generation = context.generation();
    }
    ++impl_->frame;
    stats_ = {};
    impl_->target = target;
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
    f.glViewport(0, 0, target.pixelWidth, target.pixelHeight);
    f.glDisable(GL_SCISSOR_TEST);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    double a = std::clamp(clear.alpha, 0.0, 1.0);
    f.glClearColor(float(clear.red * a), float(clear.green * a), float(clear.blue * a), float(a));
    f.glClearStencil(0);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// A layer that is empty, invisible or clipped away returns before its texture is touched. It isn't
// counted as drawn, so its texture ages towards removal.
void LayerCompositor::draw(const CompositeLayer& layer)
{
    if (!layer.pixels || layer.pixels->isEmpty() || layer.alpha <= 0) return;
    Rect shown = layer.clip.intersection(layer.deviceRect);
    if (shown.isNull() || shown.isEmpty()) return;
    Texture& texture = impl_->textures[layer.key];
    const graphics::Bitmap& pixels = *layer.pixels;
    // A frame built but never composited (a window not yet shown) changed pixels this texture missed.
    bool fresh = texture.image.isEmpty() || texture.image.width() != pixels.width() ||
                 texture.image.height() != pixels.height() ||
                 (texture.generation != layer.generation && texture.generation != layer.previousGeneration);
    // A partial update is enough only if the texture holds the generation just before this one.
    // With the texture at 5 and a layer going from 6 to 7, the change from 5 to 6 was missed, so
    // everything is uploaded; a texture at 6 takes just changedPixels.
    if (fresh) {
        texture.image.upload(pixels, gpu::ImageFilter::nearest);
        stats_.pixelsUploaded += long(pixels.width()) * pixels.height();
    } else if (texture.generation != layer.generation && !layer.changedPixels.isNull()) {
        Rect whole(0, 0, pixels.width(), pixels.height());
        Rect part = layer.changedPixels.intersection(whole);
        if (!part.isNull() && !part.isEmpty()) {
            // The part grows to whole pixels: 2.4 to 5.1 becomes x 2 and width 4. Truncation works
            // as floor here because the intersection has removed negative coordinates.
            int x = int(part.minX()), y = int(part.minY());
            int w = int(std::ceil(part.maxX())) - x, h = int(std::ceil(part.maxY())) - y;
            auto& f = gl::functions();
            // Rows of the part are `width` pixels apart in the bitmap.
            f.glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.width());
            texture.image.write(x, y, w, h, &pixels.at(x, y));
            // The row length is global GL state; left set, it would skew later uploads of bitmaps
            // with another width.
            f.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            stats_.pixelsUploaded += long(w) * h;
        }
    }
    texture.generation = layer.generation;
    texture.lastFrame = impl_->frame;

    if (!impl_->prepare(shown)) return;
    gpu::Program* p = impl_->program();
    auto& f = gl::functions();
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, texture.image.name());
    f.glUniform1i(p->location("u_image"), 0);
    // draw and fill share one program, whose uniforms keep their last values, so each must set
    // u_solid for itself.
    f.glUniform1f(p->location("u_solid"), 0);
    f.glUniform1f(p->location("u_alpha"), float(std::clamp(layer.alpha, 0.0, 1.0)));
    // The quad covers the full deviceRect and the scissor does the clipping, so a partly hidden
    // layer keeps its image in place instead of squeezing it into the visible part.
    impl_->quad(layer.deviceRect);
    ++stats_.layers;
}

void LayerCompositor::fill(Rect deviceRect, Rect clip, graphics::Color color, double alpha)
{
    Rect shown = clip.intersection(deviceRect);
    if (shown.isNull() || shown.isEmpty() || color.alpha * alpha <= 0) return;
    if (!impl_->prepare(shown)) return;
    gpu::Program* p = impl_->program();
    auto& f = gl::functions();
    // The colour's own alpha is multiplied in here and the separate alpha in the shader: red 1
    // with both at 0.5 ends as red 0.25 and alpha 0.25.
    double a = std::clamp(color.alpha, 0.0, 1.0);
    f.glUniform4f(p->location("u_color"), float(color.red * a), float(color.green * a), float(color.blue * a),
                  float(a));
    f.glUniform1f(p->location("u_solid"), 1);
    f.glUniform1f(p->location("u_alpha"), float(std::clamp(alpha, 0.0, 1.0)));
    impl_->quad(deviceRect);
    ++stats_.layers;
}

void LayerCompositor::end()
{
    auto& f = gl::functions();
    f.glDisable(GL_SCISSOR_TEST);
    f.glBindVertexArray(0);
    // Stale textures are looked for only in every 30th frame. One last drawn in frame 1 is 119
    // frames old at frame 120 and stays, then goes at frame 150.
    if (impl_->frame % 30 != 0) return;
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (impl_->frame - it->second.lastFrame > staleFrames)
            it = impl_->textures.erase(it);
        else
            ++it;
    }
}

} // namespace platform::render
