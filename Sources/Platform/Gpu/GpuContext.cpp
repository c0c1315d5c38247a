#include "Platform/Gpu/GpuContext.hpp"

#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Graphics/GuiApplication.hpp"
#include "Private/Gl.hpp"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QSurfaceFormat>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::gpu {

namespace {

// Past this a single target would take more than a gigabyte.
constexpr int targetSizeCap = 16384;

QSurfaceFormat contextFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    return format;
}

// A software GL frees and takes again megabytes of binning memory every frame; by default the
// allocator hands the top of the heap back each time, and every frame then pays page faults
// to get it again. Keeping up to 64 MB cuts several milliseconds from a busy frame there.
void keepFreedHeap()
{
#if defined(__GLIBC__)
    static const bool kept = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    (void)kept;
#endif
}

} // namespace

bool GpuContext::Impl::create()
{
    keepFreedHeap();
    auto format = contextFormat();
    context = new QOpenGLContext;
    context->setFormat(format);
    if (!context->create()) return destroy(), false;
    auto got = context->format();
    if (got.renderableType() == QSurfaceFormat::OpenGLES || got.version() < qMakePair(3, 3))
        return destroy(), false;
    surface = new QOffscreenSurface;
    surface->setFormat(got);
    surface->create();
    if (!surface->isValid() || !context->makeCurrent(surface)) return destroy(), false;
    auto& f = *context->extraFunctions();
    GLint maxTexture = 0, maxRenderbuffer = 0;
    f.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    f.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    maxTargetSize = std::min({int(maxTexture), int(maxRenderbuffer), targetSizeCap});
    ++generation;
    return true;
}

void GpuContext::Impl::destroy()
{
    if (context) context->doneCurrent();
    delete context;
    delete surface;
    context = nullptr;
    surface = nullptr;
}

void GpuContext::Impl::makeCurrent(QSurface* target)
{
    if (!target) target = surface;
    if (context && QOpenGLContext::currentContext() == context && context->surface() == target) return;
    if (context && context->isValid() && context->makeCurrent(target)) return;
    // A window that cannot be drawn on (not yet made, already gone) says nothing about the context:
    // remaking it would throw away every image and program for nothing.
    if (target != surface && context && context->isValid() && context->makeCurrent(surface))
        throw GpuError(GpuErrorCode::lostContext, "the context cannot draw on this surface");
    // Lost (driver reset, device gone): remake once, so callers see a fresh generation.
    destroy();
    if (!create()) throw GpuError(GpuErrorCode::lostContext, "the context could not be remade");
    if (target != nullptr && target != surface && !context->makeCurrent(target))
        throw GpuError(GpuErrorCode::lostContext, "the context cannot draw on this surface");
}

GpuContext::Impl& implOf(GpuContext& context) { return *context.impl_; }

GpuContext::GpuContext() : impl_(std::make_unique<Impl>()) {}

GpuContext::~GpuContext() { impl_->destroy(); }

GpuContext& GpuContext::shared()
{
    // Built once; a failed attempt is retried on the next call (a display may appear later).
    // Kept for the whole process: tearing GL down among static destructors at exit races Qt's own.
    static GpuContext* instance = nullptr;
    if (instance) return *instance;
    try {
        // Tools and tests may render before (or without) making an application of their own.
        graphics::ensureGuiApplication();
    } catch (const std::exception& error) {
        throw GpuError(GpuErrorCode::noContext, error.what());
    }
    std::unique_ptr<GpuContext> made(new GpuContext);
    if (!made->impl_->create())
        throw GpuError(GpuErrorCode::noContext, "OpenGL 3.3 is not available on this display");
    instance = made.release();
    return *instance;
}

void GpuContext::makeCurrent() { impl_->makeCurrent(nullptr); }

void GpuContext::finish()
{
    // Current on a window is as good: switching surfaces would cost more than the wait.
    if (!impl_->context || QOpenGLContext::currentContext() != impl_->context) makeCurrent();
    impl_->context->functions()->glFinish();
}

std::uint64_t GpuContext::generation() const { return impl_->generation; }

int GpuContext::maxTargetSize() const { return impl_->maxTargetSize; }

std::string GpuContext::rendererName() const
{
    auto& ctx = const_cast<Impl&>(*impl_);
    ctx.makeCurrent(nullptr);
    auto* name = ctx.context->functions()->glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

namespace gl {

QOpenGLExtraFunctions& functions() { return *implOf(GpuContext::shared()).context->extraFunctions(); }

QOpenGLContext& qtContext() { return *implOf(GpuContext::shared()).context; }

void makeCurrentOn(QSurface& surface) { implOf(GpuContext::shared()).makeCurrent(&surface); }

} // namespace gl

} // namespace platform::gpu
