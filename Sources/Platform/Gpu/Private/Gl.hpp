#pragma once

// The GPU layer's view of Qt's OpenGL: only this folder's .cpp files include it.

#include "Platform/Gpu/GpuContext.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cstdint>

class QOffscreenSurface;
class QSurface;

namespace platform::gpu {

struct GpuContext::Impl {
    QOpenGLContext* context = nullptr;
    QOffscreenSurface* surface = nullptr;
    std::uint64_t generation = 0;
    int maxTargetSize = 0;

    bool create();
    void destroy();
    // Current on `target` (the offscreen surface when null); remakes a lost context once.
    void makeCurrent(QSurface* target);
};

GpuContext::Impl& implOf(GpuContext& context);

namespace gl {
// The shared context's functions; the context must be current.
QOpenGLExtraFunctions& functions();
QOpenGLContext& qtContext();
// Makes the shared context current on a window's surface.
void makeCurrentOn(QSurface& surface);
} // namespace gl

} // namespace platform::gpu
