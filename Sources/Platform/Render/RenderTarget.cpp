/*
 * Owns a colour texture, a stencil renderbuffer and the framebuffer that joins them, from
 * allocation through clearing and reading back to deletion. The context generation is kept beside
 * the GL names, because the names mean nothing once that context is remade. A zero name stands for
 * nothing held, which is what moving and releasing rely on.
 */
#include "Platform/Render/RenderTarget.hpp"

#include "Platform/Render/GlApi.hpp"
#include "Platform/Render/RenderError.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace platform::render {

RenderTarget::RenderTarget(int pixelWidth, int pixelHeight, double backingScale)
{
    auto& context = RenderContext::shared();
    int limit = context.maxTargetSize();
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > limit || pixelHeight > limit)
        throw RenderError(RenderErrorCode::badTargetSize,
                          std::to_string(pixelWidth) + " x " + std::to_string(pixelHeight) +
                              " pixels (limit " + std::to_string(limit) + ")");
    // NaN fails no ordering test, so the finite check is what keeps it out.
    if (!std::isfinite(backingScale) || backingScale <= 0)
        throw RenderError(RenderErrorCode::badTargetSize, "backing scale " + std::to_string(backingScale));
    context.makeCurrent();
    width_ = pixelWidth;
    height_ = pixelHeight;
    scale_ = backingScale;
    // Read after makeCurrent, which may remake the context and raise the generation.
    generation_ = context.generation();

    auto& f = gl::functions();
    f.glGenTextures(1, &color_);
    f.glBindTexture(GL_TEXTURE_2D, color_);
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete for sampling.
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f.glGenFramebuffers(1, &framebuffer_);
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    // Crops need only a stencil; a packed depth-stencil costs twice the memory traffic to clear,
    // so it is the fallback for drivers without plain stencil buffers.
    f.glGenRenderbuffers(1, &depthStencil_);
    f.glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    f.glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The stencil attachment is emptied first, then the same renderbuffer, still bound, gets
        // new storage and is attached as depth and stencil together. The status has to be asked
        // for again, as the first answer was for the old attachment.
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    depthStencil_);
        status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // A constructor that throws does not run its destructor, so the names are let go here.
        release();
        throw RenderError(RenderErrorCode::targetIncomplete, "framebuffer status " + std::to_string(status));
    }
    clear();
}

RenderTarget::~RenderTarget() { release(); }

// The members' defaults hold no names, so the release inside the assignment returns at once.
RenderTarget::RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept
{
    if (this != &other) {
        // This target's own objects go before the other's names are taken over, or they would
        // leak. The other is left with zero names, so its destructor deletes nothing.
        release();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        scale_ = other.scale_;
        framebuffer_ = std::exchange(other.framebuffer_, 0);
        color_ = std::exchange(other.color_, 0);
        depthStencil_ = std::exchange(other.depthStencil_, 0);
        generation_ = other.generation_;
    }
    return *this;
}

void RenderTarget::release()
{
    // Moved-from and already released targets leave here without touching the context.
    if (!framebuffer_ && !color_ && !depthStencil_) return;
    // The destructor and the noexcept move both come through here, so a render error from the
    // context must not get out.
    try {
        auto& context = RenderContext::shared();
        // Objects of a lost context died with it.
        if (context.generation() == generation_) {
            context.makeCurrent();
            auto& f = gl::functions();
            f.glDeleteFramebuffers(1, &framebuffer_);
            f.glDeleteTextures(1, &color_);
            f.glDeleteRenderbuffers(1, &depthStencil_);
        }
    } catch (const RenderError&) {
    }
    // Zeroed even when nothing was deleted, so that a second release does nothing.
    framebuffer_ = color_ = depthStencil_ = 0;
}

void RenderTarget::clear()
{
    RenderContext::shared().makeCurrent();
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    f.glViewport(0, 0, width_, height_);
    f.glClearColor(0, 0, 0, 0);
    f.glClearStencil(0);
    // Naming the depth buffer does no harm when the target has only a stencil, since GL ignores
    // buffers that are absent.
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

graphics::Bitmap RenderTarget::readBack() const
{
    auto& context = RenderContext::shared();
    context.makeCurrent();
    // Checked after makeCurrent, since that call may itself remake the context and leave this
    // target's names behind.
    if (context.generation() != generation_ || !framebuffer_)
        throw RenderError(RenderErrorCode::readBackFailed, "the target's context was lost");
    auto& f = gl::functions();
    graphics::Bitmap bitmap(width_, height_);
    // Errors left by earlier calls are drained, so the check after the read reports only what
    // happened from here on.
    while (f.glGetError() != GL_NO_ERROR) {
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // RGBA8 rows are a multiple of 4 bytes at any width (3 pixels take 12), so this alignment adds
    // no padding between rows.
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows start at the bottom, as the bitmap's do: no flip.
    f.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
    if (GLenum error = f.glGetError(); error != GL_NO_ERROR)
        throw RenderError(RenderErrorCode::readBackFailed, "GL error " + std::to_string(error));
    return bitmap;
}

} // namespace platform::render
