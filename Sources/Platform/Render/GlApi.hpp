#pragma once

// Render-internal: the one header of this folder that names Qt and GL types. Only the folder's
// own .cpp files include it.

#include "Platform/Render/RenderContext.hpp"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cstdint>

class QOffscreenSurface;
class QSurface;

namespace platform::render {

struct RenderContext::Impl {
    QOpenGLContext* context = nullptr;
    QOffscreenSurface* surface = nullptr;
    std::uint64_t generation = 0;
    int maxTargetSize = 0;

    bool create();
    void destroy();
    // Current on `target` (the offscreen surface when null); remakes a lost context once.
    void makeCurrent(QSurface* target);
};

namespace gl {
// The shared context's functions; the context must be current.
QOpenGLExtraFunctions& functions();
QOpenGLContext& qtContext();
// Makes the shared context current on a window's surface.
void makeCurrentOn(QSurface& surface);
} // namespace gl

} // namespace platform::render
