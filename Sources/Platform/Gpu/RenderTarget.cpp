#include "Platform/Gpu/RenderTarget.hpp"

#include "Platform/Gpu/GpuError.hpp"
#include "Private/Gl.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace platform::gpu {

RenderTarget::RenderTarget(int pixelWidth, int pixelHeight, double backingScale)
{
    auto& context = GpuContext::shared();
    int limit = context.maxTargetSize();
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > limit || pixelHeight > limit)
        throw GpuError(GpuErrorCode::badTargetSize, std::to_string(pixelWidth) + " x " +
                                                        std::to_string(pixelHeight) + " pixels (limit " +
                                                        std::to_string(limit) + ")");
    if (!std::isfinite(backingScale) || backingScale <= 0)
        throw GpuError(GpuErrorCode::badTargetSize, "backing scale " + std::to_string(backingScale));
    context.makeCurrent();
    width_ = pixelWidth;
    height_ = pixelHeight;
    scale_ = backingScale;

    auto& f = gl::functions();
    color_ = GpuObject(GpuObjectType::texture);
    f.glBindTexture(GL_TEXTURE_2D, color_.name());
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    framebuffer_ = GpuObject(GpuObjectType::framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.name(), 0);
    // Crops need only a stencil; a packed depth-stencil costs twice the memory traffic to clear,
    // so it is the fallback for drivers without plain stencil buffers.
    stencil_ = GpuObject(GpuObjectType::renderbuffer);
    f.glBindRenderbuffer(GL_RENDERBUFFER, stencil_.name());
    f.glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_.name());
    GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    stencil_.name());
        status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        release();
        throw GpuError(GpuErrorCode::targetIncomplete, "framebuffer status " + std::to_string(status));
    }
    clear();
}

RenderTarget::~RenderTarget() { release(); }

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept
{
    if (this != &other) {
        release();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        scale_ = other.scale_;
        framebuffer_ = std::move(other.framebuffer_);
        color_ = std::move(other.color_);
        stencil_ = std::move(other.stencil_);
    }
    return *this;
}

void RenderTarget::release()
{
    if (!framebuffer_ && !color_ && !stencil_) return;
    try {
        // Deleted on the context's own surface: a target may die while nothing is current.
        if (framebuffer_.isLive()) GpuContext::shared().makeCurrent();
    } catch (const GpuError&) {
    }
    framebuffer_.reset();
    color_.reset();
    stencil_.reset();
}

void RenderTarget::clear()
{
    GpuContext::shared().makeCurrent();
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glViewport(0, 0, width_, height_);
    f.glClearColor(0, 0, 0, 0);
    f.glClearStencil(0);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

graphics::Bitmap RenderTarget::readBack() const
{
    auto& context = GpuContext::shared();
    context.makeCurrent();
    if (!framebuffer_.isLive()) throw GpuError(GpuErrorCode::readBackFailed, "the target's context was lost");
    auto& f = gl::functions();
    graphics::Bitmap bitmap(width_, height_);
    while (f.glGetError() != GL_NO_ERROR) {
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows start at the bottom, as the bitmap's do: no flip.
    f.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.data());
    if (GLenum error = f.glGetError(); error != GL_NO_ERROR)
        throw GpuError(GpuErrorCode::readBackFailed, "GL error " + std::to_string(error));
    return bitmap;
}

} // namespace platform::gpu
