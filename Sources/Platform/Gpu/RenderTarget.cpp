/*
 * Builds an offscreen framebuffer around a colour texture and reads its pixels back. With one
 * sample, drawing goes straight into that texture's framebuffer. With more, drawing goes into a
 * second framebuffer of multisampled buffers, and resolve copies the colour into the texture, so
 * it has to run after drawing and before the texture is used; clear and both forms of readBack
 * call it themselves. Each GL object is held by a GpuObject, and release makes the context current
 * first so that they can be deleted.
 */
#include "Platform/Gpu/RenderTarget.hpp"

#include "Platform/Gpu/GpuError.hpp"
#include "Private/Gl.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform::gpu {

namespace {

// Attaches a stencil buffer (with depth when asked) to the bound framebuffer; its status.
GLenum attachStencil(QOpenGLExtraFunctions& f, GpuObject& buffer, int width, int height, int samples,
                     bool depth)
{
    // Assigning also deletes whatever renderbuffer was held before.
    buffer = GpuObject(GpuObjectType::renderbuffer);
    f.glBindRenderbuffer(GL_RENDERBUFFER, buffer.name());
    // The sample count must match that of the colour attachment, or the framebuffer is incomplete.
    auto storage = [&](GLenum format) {
        if (samples > 1)
            f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            f.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    if (!depth) {
        // Crops need only a stencil; a packed depth-stencil costs twice the memory traffic to
        // clear, so it is the fallback for drivers without plain stencil buffers.
        storage(GL_STENCIL_INDEX8);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffer.name());
        GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) return status;
        // Plain stencil was refused: it is detached, and the same renderbuffer gets packed storage
        // below.
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    storage(GL_DEPTH24_STENCIL8);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffer.name());
    return f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

} // namespace

// The arguments are checked before any GL object is made, so a bad one throws with nothing to
// undo. The colour texture and its framebuffer come next, then one of three depth and stencil
// setups, and a final clear gives the new storage defined contents.
RenderTarget::RenderTarget(int pixelWidth, int pixelHeight, double backingScale, TargetFormat format)
{
    auto& context = GpuContext::shared();
    int limit = context.maxTargetSize();
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > limit || pixelHeight > limit)
        throw GpuError(GpuErrorCode::badTargetSize, std::to_string(pixelWidth) + " x " +
                                                        std::to_string(pixelHeight) + " pixels (limit " +
                                                        std::to_string(limit) + ")");
    // The finite test is what catches NaN, for which `<= 0` is false.
    if (!std::isfinite(backingScale) || backingScale <= 0)
        throw GpuError(GpuErrorCode::badTargetSize, "backing scale " + std::to_string(backingScale));
    if (format.samples < 1 || format.samples > 16)
        throw GpuError(GpuErrorCode::badTargetSize, std::to_string(format.samples) + " samples");
    if (format.samples > 1 && format.depth == TargetDepth::texture)
        throw GpuError(GpuErrorCode::badTargetSize, "a depth texture cannot be multisampled");
    // Must come before the first GpuObject: making one needs the context current, and this call
    // may remake the context and raise the generation they are stamped with.
    context.makeCurrent();
    width_ = pixelWidth;
    height_ = pixelHeight;
    scale_ = backingScale;
    depth_ = format.depth;

    auto& f = gl::functions();
    color_ = GpuObject(GpuObjectType::texture);
    f.glBindTexture(GL_TEXTURE_2D, color_.name());
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear sampling at an edge from blending in pixels of the opposite edge.
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    framebuffer_ = GpuObject(GpuObjectType::framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.name(), 0);
    // With a maximum of 4, a request for 8 samples becomes 4; a maximum of 0 becomes 1 and takes
    // the single-sample path.
    GLint maxSamples = 0;
    f.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver without (enough) multisampling draws with what it has.
    int asked = std::min(format.samples, std::max(1, int(maxSamples)));
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    // Multisampling was ruled out for this case above, so the depth texture goes on the
    // framebuffer still bound from the colour attachment.
    if (depth_ == TargetDepth::texture) {
        depthTexture_ = GpuObject(GpuObjectType::texture);
        f.glBindTexture(GL_TEXTURE_2D, depthTexture_.name());
        f.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width_, height_, 0, GL_DEPTH_STENCIL,
                       GL_UNSIGNED_INT_24_8, nullptr);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                 depthTexture_.name(), 0);
        status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    } else if (asked == 1) {
        status = attachStencil(f, stencil_, width_, height_, 1, depth_ == TargetDepth::buffer);
    } else {
        // Drawn into multisampled buffers, resolved into the texture.
        drawFramebuffer_ = GpuObject(GpuObjectType::framebuffer);
        // Bound from here on, so the colour buffer and the stencil attach to the drawing
        // framebuffer and not to the texture's.
        f.glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_.name());
        drawColor_ = GpuObject(GpuObjectType::renderbuffer);
        f.glBindRenderbuffer(GL_RENDERBUFFER, drawColor_.name());
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_RGBA8, width_, height_);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_.name());
        // GL may give more samples than asked, say 4 for 3. The stencil is then requested with the
        // count actually given, so that both attachments agree.
        GLint got = 0;
        f.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
        samples_ = std::max(1, int(got));
        status = attachStencil(f, stencil_, width_, height_, samples_, depth_ == TargetDepth::buffer);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The destructor does not run for an object whose constructor throws, so the objects made
        // so far are released here.
        release();
        throw GpuError(GpuErrorCode::targetIncomplete, "framebuffer status " + std::to_string(status));
    }
    clear();
}

RenderTarget::~RenderTarget() { release(); }

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept
{
    if (this != &other) {
        // Releasing first makes the context current, which the deletion of the old objects depends
        // on. The source is left with no objects and a size of 0 x 0.
        release();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        scale_ = other.scale_;
        samples_ = other.samples_;
        depth_ = other.depth_;
        framebuffer_ = std::move(other.framebuffer_);
        color_ = std::move(other.color_);
        stencil_ = std::move(other.stencil_);
        depthTexture_ = std::move(other.depthTexture_);
        drawFramebuffer_ = std::move(other.drawFramebuffer_);
        drawColor_ = std::move(other.drawColor_);
    }
    return *this;
}

void RenderTarget::release()
{
    // A moved-from or already released target stops here and does not switch the context.
    if (!framebuffer_ && !color_ && !stencil_) return;
    // This runs in the destructor and in a noexcept move, where an escaping exception would end
    // the program. If the context was remade or cannot be made current, the resets below just
    // forget the names.
    try {
        // Deleted on the context's own surface: a target may die while nothing is current.
        if (framebuffer_.isLive()) GpuContext::shared().makeCurrent();
    } catch (const GpuError&) {
    }
    drawFramebuffer_.reset();
    drawColor_.reset();
    framebuffer_.reset();
    color_.reset();
    stencil_.reset();
    depthTexture_.reset();
}

void RenderTarget::clear()
{
    GpuContext::shared().makeCurrent();
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer().name);
    f.glViewport(0, 0, width_, height_);
    f.glClearColor(0, 0, 0, 0);
    f.glClearStencil(0);
    f.glClearDepthf(1);
    // GL clears depth only while depth writes are on, and an earlier draw may have turned them
    // off.
    f.glDepthMask(GL_TRUE);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Carries the cleared colour into the texture too when the target is multisampled.
    resolve();
}

void RenderTarget::resolve() const
{
    // A single-sample target has no drawing framebuffer and returns here, as its texture already
    // holds the pixels.
    if (!drawFramebuffer_.isLive()) return;
    GpuContext::shared().makeCurrent();
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_.name());
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_.name());
    // The scissor would cut the blit short.
    GLboolean scissor = f.glIsEnabled(GL_SCISSOR_TEST);
    f.glDisable(GL_SCISSOR_TEST);
    // Resolving samples requires source and destination rectangles of equal size. Only colour is
    // copied; depth and stencil stay in the multisampled buffers.
    f.glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) f.glEnable(GL_SCISSOR_TEST);
    // Leaves the multisampled framebuffer bound for both reading and drawing, so later drawing
    // does not land in the resolved texture.
    f.glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_.name());
}

graphics::Bitmap RenderTarget::readBack() const
{
    auto& context = GpuContext::shared();
    context.makeCurrent();
    // Tested after makeCurrent, which may have remade a lost context; this target's objects then
    // belong to an older generation and hold nothing to read.
    if (!framebuffer_.isLive()) throw GpuError(GpuErrorCode::readBackFailed, "the target's context was lost");
    resolve();
    auto& f = gl::functions();
    graphics::Bitmap bitmap(width_, height_);
    // Drops errors left by earlier GL calls, so the check after the read does not blame it for
    // them.
    while (f.glGetError() != GL_NO_ERROR) {
    }
    // Needed after resolve, which leaves the multisampled framebuffer bound; glReadPixels fails on
    // one of those.
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows start at the bottom, as the bitmap's do: no flip.
    f.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
    if (GLenum error = f.glGetError(); error != GL_NO_ERROR)
        throw GpuError(GpuErrorCode::readBackFailed, "GL error " + std::to_string(error));
    return bitmap;
}

// Reads into the caller's memory with a row stride of the caller's choice, which may be wider than
// the pixels; the padding at the end of each row is left as it was.
graphics::BitmapView RenderTarget::readBack(std::span<std::uint8_t> bytes, std::size_t rowBytes) const
{
    // For 100 x 50 pixels a tight row is 400 bytes; with rows of 512 bytes the span must hold
    // 25600, the last row's padding included.
    const std::size_t tight = std::size_t(width_) * 4;
    if (rowBytes < tight || rowBytes % 4 != 0 || bytes.size() < rowBytes * std::size_t(height_))
        throw GpuError(GpuErrorCode::readBackFailed, "the read-back rows do not fit the target");
    auto& context = GpuContext::shared();
    context.makeCurrent();
    if (!framebuffer_.isLive()) throw GpuError(GpuErrorCode::readBackFailed, "the target's context was lost");
    resolve();
    auto& f = gl::functions();
    while (f.glGetError() != GL_NO_ERROR) {
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts the row length in pixels, so 512 bytes become 128; this is why the stride must be
    // a multiple of 4.
    f.glPixelStorei(GL_PACK_ROW_LENGTH, GLint(rowBytes / 4));
    f.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Back to GL's default, which the other readBack relies on: it packs its rows tightly without
    // setting this.
    f.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (GLenum error = f.glGetError(); error != GL_NO_ERROR)
        throw GpuError(GpuErrorCode::readBackFailed, "GL error " + std::to_string(error));
    return {bytes.data(), width_, height_, rowBytes};
}

} // namespace platform::gpu
