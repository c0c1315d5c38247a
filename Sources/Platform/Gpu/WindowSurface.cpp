/*
 * Lets a renderer draw the shared GL context's frames into a Qt window: the constructor gives the
 * window a format based on that context's, beginFrame makes the context current there and hands
 * out the framebuffer, and present swaps the buffers.
 */
#include "Platform/Gpu/WindowSurface.hpp"

#include "Private/Gl.hpp"

#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace platform::gpu {

namespace {

QWindow& windowOf(void* window) { return *static_cast<QWindow*>(window); }

} // namespace

WindowSurface::WindowSurface(ToolkitWindow window, WindowAlpha alpha) : window_(window.qwindow)
{
    QSurfaceFormat format = gl::qtContext().format(); // throws here when there is no GL
    if (alpha == WindowAlpha::opaque) format.setAlphaBufferSize(0);
    windowOf(window_).setSurfaceType(QSurface::OpenGLSurface);
    windowOf(window_).setFormat(format);
}

Framebuffer WindowSurface::framebuffer() const
{
    const QWindow& window = windowOf(window_);
    double scale = window.devicePixelRatio();
    int pw = std::max(1, int(std::lround(window.width() * scale)));
    int ph = std::max(1, int(std::lround(window.height() * scale)));
    return {0, pw, ph, scale};
}

Framebuffer WindowSurface::beginFrame()
{
    gl::makeCurrentOn(windowOf(window_));
    Framebuffer out = framebuffer();
    // framebuffer() puts 0 as the name; Qt's own default may differ, so it is asked for once the
    // context is current on this window.
    out.name = gl::qtContext().defaultFramebufferObject();
    return out;
}

void WindowSurface::present() { gl::qtContext().swapBuffers(&windowOf(window_)); }

} // namespace platform::gpu
