#pragma once

#include "Platform/Gpu/Framebuffer.hpp"

namespace platform::gpu {

// The toolkit window a surface draws on: the shell's QWindow, carried as an opaque pointer so
// this layer's headers stay free of toolkit types.
struct ToolkitWindow {
    void* qwindow = nullptr;
};

// Whether a window keeps an alpha channel.
enum class WindowAlpha {
    kept,   // a compositor may let the desktop through where a frame's alpha is below one
    opaque, // none: the display takes the frame without an alpha channel to convert, which is
            // cheaper to present (about half an empty frame under a virtual X display)
};

// A window's share of the shared context: a renderer begins a frame on it, draws into the
// framebuffer it hands out and presents it. The shell makes the window and handles its events;
// it never touches GL. Main thread only.
class WindowSurface {
public:
    // Sets the window up for the shared context; it must not have been shown yet and must outlive
    // the surface. Throws GpuError(noContext) when there is no GL.
    explicit WindowSurface(ToolkitWindow window, WindowAlpha alpha = WindowAlpha::kept);

    // The window's size in pixels now (its points times its device pixel ratio, at least 1 × 1)
    // and its pixels per point.
    Framebuffer framebuffer() const;
    // Makes the shared context current on the window; the framebuffer to draw this frame into.
    // Throws GpuError(lostContext) when the context cannot draw on it.
    Framebuffer beginFrame();
    // Shows what was drawn since `beginFrame`.
    void present();

private:
    void* window_;
};

} // namespace platform::gpu
