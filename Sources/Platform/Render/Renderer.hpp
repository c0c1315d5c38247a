#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Forward.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::gpu {
struct Framebuffer;
class RenderTarget;
class WindowSurface;
} // namespace platform::gpu

namespace platform::render {

class ShaderCache;

// What the last frame cost, for benchmarks and diagnostics.
struct FrameStats {
    int items = 0;  // drawn items, masks included
    int culled = 0; // items skipped as off the target or fully transparent
    int drawCalls = 0;
    int shapesRasterised = 0;
    int labelsRasterised = 0;
    double rasterSeconds = 0; // time spent rasterising shapes and labels
    double buildSeconds = 0;  // flattening the tree into the draw list
    double recordSeconds = 0; // preparing (rasterising and uploading included) and recording
    double submitSeconds = 0; // replaying the recorded frame into GL
    double uploadSeconds = 0; // sending new shape rasters to GL, within preparing
    int cacheBakes = 0;       // drawing-cached runs baked into layers this frame
    int cachedItems = 0;      // static items drawn from layers instead of one by one
    double cacheSeconds = 0;  // checking the drawing caches and working out the frame's steps, bakes excluded
};

// Draws scenes and node subtrees with OpenGL into offscreen targets, and presents scenes in windows.
// Shapes and labels are rasterised on the CPU (antialiased) into coverage textures that are kept
// while the node keeps its path, style and device scale; everything else is textured quads.
// Premultiplied alpha throughout. A drawing-cached subtree's static items are drawn from layers
// baked at device pixels and kept until they change; its live items are drawn every frame.
// Main thread only.
class Renderer {
public:
    // Throws gpu::GpuError(noContext) when there is no GL.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The scene as a view of the target's point size shows it: background, camera, scale mode.
    // A multisampled target is resolved afterwards, ready to be sampled.
    void render(const scene::Scene& scene, gpu::RenderTarget& target);
    // A subtree on a transparent target; `rootTransform` maps the root's coordinates to the
    // target's points (the root's own transform is not applied).
    void render(const scene::Node& root, const geometry::AffineTransform& rootTransform,
                gpu::RenderTarget& target);

    // The scene rendered offscreen and read back (row 0 the bottom). Throws gpu::GpuError.
    graphics::Bitmap snapshot(const scene::Scene& scene, int pixelWidth, int pixelHeight,
                              double backingScale = 1);
    // The subtree's accumulated frame rendered at `scale` pixels per point, as a texture (null
    // for a subtree that draws nothing). Throws gpu::GpuError.
    std::shared_ptr<scene::Texture> textureFromNode(const scene::Node& node, double scale = 1);

    // Draws the scene as the window's surface shows it (opaque black without a scene) and
    // presents the frame. Throws gpu::GpuError(lostContext) when the window cannot be drawn on.
    void present(const scene::Scene* scene, gpu::WindowSurface& surface);

    // Draws the scene's content (not its background) as a view of `deviceRect` (pixels, y-up)
    // would show it, over what the framebuffer holds, only within `clip`. The context must be
    // current on the framebuffer (a window's surface between its frame's begin and present).
    // `viewSize` is the view's own size in its bounds units when they are not the window's points
    // (a view inside a scaled ancestor); the scene is laid out for that size and scaled onto the
    // rectangle.
    void drawOver(const scene::Scene& scene, const gpu::Framebuffer& target, geometry::Rect deviceRect,
                  geometry::Rect clip, std::optional<geometry::Size> viewSize = std::nullopt);

    ShaderCache& shaders();
    const FrameStats& lastFrame() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::render
