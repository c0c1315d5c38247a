/*
 * Draws a window's layer records through the GPU, either on the window's surface or in an
 * offscreen target that is read back as a bitmap. Both paths share compose, which walks the
 * records in order: scene records are rendered live, the others go to the layer compositor as
 * pixels. On a GPU error a present drops the frame, a snapshot composites without GL and a node
 * texture comes back null.
 */
#include "Platform/Shell/Private/WindowCompositor.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/LayerCompositor.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/SceneView.hpp"

#include <chrono>

namespace platform::shell {

// Members are destroyed in reverse order, so the renderer and the layer compositor go before the
// surface.
struct WindowCompositor::Impl {
    Window::Native& window;
    gpu::WindowSurface surface;
    render::LayerCompositor layers;
    std::unique_ptr<render::Renderer> renderer;

    explicit Impl(Window::Native& w) : window(w), surface({static_cast<QWindow*>(&w)}) {}

    // Created on the first call and then kept, so a window that draws no scene and no node texture
    // does without a renderer.
    render::Renderer& sceneRenderer()
    {
        if (!renderer) renderer = std::make_unique<render::Renderer>();
        return *renderer;
    }

    // An opaque window overrides the alpha of its background: a colour with alpha 0.5 clears at 1.
    graphics::Color clearColor() const
    {
        graphics::Color c = window.owner.backgroundColor();
        if (window.owner.isOpaque()) c.alpha = 1;
        return c;
    }

    // Draws the records into a framebuffer the context is current on.
    void compose(const gpu::Framebuffer& target, const std::vector<LayerRecord>& records,
                 WindowFrameStats* stats)
    {
        // All fills, scenes and layers of the frame go between begin and end, and the layer
        // statistics are read after end.
        layers.begin(target, clearColor());
        for (const LayerRecord& r : records) {
            if (r.kind == LayerRecord::Kind::scene) {
                // The record's kind is all that backs this cast, so a scene record must carry a
                // SceneView.
                auto* view = static_cast<const SceneView*>(r.view);
                auto scene = view->scene();
                // Without a scene not even a background is filled, and the view's draw request
                // stays set.
                if (!scene) continue;
                layers.fill(r.deviceRect, r.clip, scene->backgroundColor(), r.alpha);
                auto began = std::chrono::steady_clock::now();
                sceneRenderer().drawOver(*scene, target, r.deviceRect, r.clip, view->bounds().size);
                if (stats)
                    stats->sceneCpuMilliseconds +=
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                            .count();
                const_cast<SceneView*>(view)->sceneDrawn();
                if (stats) ++stats->scenesDrawn;
                continue;
            }
            render::CompositeLayer layer;
            // The kind sits in the two low bits, so one view can own several layers with distinct
            // keys: a view at 0x1000 with kind 2 gives 0x4002. Kinds must stay within 0 to 3, or
            // keys could clash.
            layer.key = (reinterpret_cast<std::uintptr_t>(r.view) << 2) | std::uintptr_t(r.kind);
            layer.pixels = r.pixels;
            layer.generation = r.generation;
            layer.previousGeneration = r.previousGeneration;
            layer.changedPixels = r.changedPixels;
            layer.deviceRect = r.deviceRect;
            layer.clip = r.clip;
            layer.alpha = r.alpha;
            layers.draw(layer);
        }
        layers.end();
        if (stats) {
            stats->layersComposited = layers.stats().layers;
            stats->pixelsUploaded = layers.stats().pixelsUploaded;
        }
    }
};

WindowCompositor::WindowCompositor(Window::Native& window) : impl_(std::make_unique<Impl>(window)) {}
WindowCompositor::~WindowCompositor() = default;

void WindowCompositor::present(const std::vector<LayerRecord>& records, WindowFrameStats& stats)
{
    try {
        using clock = std::chrono::steady_clock;
        auto ms = [](clock::time_point a, clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        gpu::Framebuffer target = impl_->surface.beginFrame();
        impl_->compose(target, records, &stats);
        auto recorded = clock::now();
        // Waiting for the GPU stalls the frame, so it is done only on request. Without it the two
        // clock readings follow each other directly and gpuMilliseconds is close to 0.
        if (impl_->window.owner.measuresGpuTime()) gpu::GpuContext::shared().finish();
        auto finished = clock::now();
        stats.gpuMilliseconds = ms(recorded, finished);
        impl_->surface.present();
        stats.presentMilliseconds = ms(finished, clock::now());
    } catch (const gpu::GpuError&) {
        // A window that cannot be drawn on shows its last frame; the next one tries again.
    }
}

graphics::Bitmap WindowCompositor::snapshot(const std::vector<LayerRecord>& records, int w, int h,
                                            double scale)
{
    try {
        // No surface begins a frame on this path, so the context has to be made current before the
        // target is created.
        gpu::GpuContext::shared().makeCurrent();
        gpu::RenderTarget target(w, h, scale);
        impl_->compose(target.framebuffer(), records, nullptr);
        return target.readBack();
    } catch (const gpu::GpuError&) {
        // Without GL the layers still composite; scenes are left out.
        graphics::Bitmap out(w, h);
        graphics::Color background = impl_->clearColor();
        if (background.alpha > 0) out.fill(graphics::Pixel::premultiplied(background));
        LayerTree::compositeInto(out, records);
        return out;
    }
}

render::Renderer& WindowCompositor::sceneRenderer() { return impl_->sceneRenderer(); }

// The renderer's creation is inside the try as well, so a GPU error there also yields null;
// sceneRenderer itself lets such an error through to its caller.
std::shared_ptr<scene::Texture> WindowCompositor::textureFromNode(const scene::Node& node, double scale)
{
    try {
        return impl_->sceneRenderer().textureFromNode(node, scale);
    } catch (const gpu::GpuError&) {
        return nullptr;
    }
}

} // namespace platform::shell
