/*
 * Runs frames for scenes and node subtrees, into offscreen targets, windows or part of a
 * framebuffer. The entry points work out a transform from scene or node coordinates to pixels and
 * hand it to one shared routine, which builds the draw list, plans the cached layers, prepares
 * rasters, bakes, records and replays. The list, caches, batch and statistics live on between
 * frames, so frames must run one at a time. When the context's generation changes, the GPU-backed
 * state is dropped before anything is drawn.
 */
#include "Platform/Render/Renderer.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Private/Atlas.hpp"
#include "Private/DrawingCache.hpp"
#include "Private/FramePreparer.hpp"
#include "Private/FrameRecorder.hpp"
#include "Private/FrameReplay.hpp"
#include "Private/GpuImageCache.hpp"
#include "Private/LabelCache.hpp"
#include "Private/QuadBatch.hpp"
#include "Private/ShapeRasterCache.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace platform::render {

using geometry::AffineTransform;
using geometry::Rect;
using Clock = std::chrono::steady_clock;

namespace {

// Cached rasters and uploads not drawn for this many frames are let go.
constexpr std::uint64_t staleFrames = 600;
// Sweeping on every 120th frame spreads the cost, and lets an unused entry outstay the limit by up
// to about that many frames.
constexpr std::uint64_t sweepInterval = 120;

// The steady clock does not jump when the system time is changed, so a duration is never negative.
double secondsSince(Clock::time_point began)
{
    return std::chrono::duration<double>(Clock::now() - began).count();
}

} // namespace

// A frame flows one way: prepare (rasters, labels, uploads, programs) → record (quads and the
// state between them, no GL) → replay (GL only, from one vertex upload).
struct Renderer::Impl {
    ShaderCache shaders;
    QuadBatch batch;
    scene::DrawList list;
    FrameStats stats;
    std::uint64_t frame = 0;
    std::uint64_t generation = 0;

    // The atlas outlives the caches that hold its cells.
    Atlas atlas;
    GpuImageCache images{atlas};
    ShapeRasterCache shapes{atlas};
    LabelCache labels{atlas};
    // Built from the caches above, so it has to be declared after them.
    FramePreparer preparer{shaders, images, shapes, labels};
    FrameRecorder recorder;
    FrameReplay replay;
    DrawingCache cache;
    // Set while a frame draws over part of a framebuffer instead of clearing it.
    std::optional<std::array<int, 4>> overlay;

    // The one frame every entry point runs: the list built by `build`, drawn into `target` through
    // `toPixels` (the list's coordinates to the target's pixels) over `clear`. The context must
    // be current on the target.
    // A one-off frame (a node's texture) bakes no layers: they would keep full-size copies of a
    // picture that is never drawn again.
    template <class Build>
    void run(const gpu::Framebuffer& target, Build&& build, const AffineTransform& toPixels,
             graphics::Color clear, bool oneOff = false);
    // A subtree over a transparent target at the target's backing scale.
    void runSubtree(const scene::Node& root, const AffineTransform& rootTransform, gpu::RenderTarget& target,
                    bool oneOff);
    void beginFrame();
    void sweep();
};

// Every frame starts here, before its list is built. The generation is compared each time because
// the context may have been remade since the last frame, which would leave the caches holding dead
// names.
void Renderer::Impl::beginFrame()
{
    auto& context = gpu::GpuContext::shared();
    if (context.generation() != generation) {
        // Everything GL held died with the old context: forget it (nothing is deleted, as the
        // names belong to an older generation).
        shapes.clear();
        labels.clear();
        images.clear();
        preparer.clear();
        replay.clear();
        cache.clear();
        atlas.abandon();
        shaders.abandon();
        batch.abandon();
        // Stored last, so if a step above throws, the next frame starts the forgetting again.
        generation = context.generation();
    }
    images.setGeneration(generation);
    images.prepareWhite();
    ++frame;
    // The reference that lastFrame returns points at this object, so its numbers change as soon as
    // another frame begins.
    stats = {};
}

template <class Build>
void Renderer::Impl::run(const gpu::Framebuffer& target, Build&& build, const AffineTransform& toPixels,
                         graphics::Color clear, bool oneOff)
{
    beginFrame();
    auto began = Clock::now();
    build(list);
    stats.buildSeconds = secondsSince(began);

    auto preparing = Clock::now();
    // Planning comes before preparing because it marks the items that preparing may skip. With an
    // overlay there is no clear colour to give it, as the pixels underneath are whatever the
    // framebuffer holds.
    cache.plan(list, toPixels, target.pixelWidth, target.pixelHeight, frame,
               overlay ? std::nullopt : std::optional<graphics::Color>(clear), !oneOff);
    stats.cacheSeconds = secondsSince(preparing);
    preparer.prepare(list, toPixels, target.pixelWidth, target.pixelHeight, frame, stats, &cache.skipped());
    // Baking needs the prepared items and masks. It is handed the same recorder, replay and batch
    // as the frame itself, so it has to come before the frame's own recording.
    cache.bake(list, preparer.items(), preparer.masks(), toPixels, recorder, replay, batch, images, shaders,
               frame, stats);
    recorder.record(list, cache.steps(), preparer.masks(), toPixels, target.pixelWidth, target.pixelHeight,
                    batch, stats);
    auto recorded = Clock::now();
    // Counted from before planning, so this time includes cacheSeconds as well as the bakes.
    stats.recordSeconds = std::chrono::duration<double>(recorded - preparing).count();
    replay.setOverlay(overlay);
    stats.drawCalls = replay.replay(target, clear, recorder.commands(), batch, images, frame);
    // Taken off again so that the area does not carry over into a later use of the replay.
    replay.setOverlay(std::nullopt);
    stats.submitSeconds = secondsSince(recorded);
    // Sweeping waits until the replay is over, so nothing the recorded commands use is let go
    // before it is drawn.
    if (frame % sweepInterval == 0) sweep();
}

void Renderer::Impl::runSubtree(const scene::Node& root, const AffineTransform& rootTransform,
                                gpu::RenderTarget& target, bool oneOff)
{
    gpu::GpuContext::shared().makeCurrent();
    const double s = target.backingScale();
    // The list is built in points and the scale takes it to pixels: at a backing scale of 2, point
    // (10, 5) lands on pixel (20, 10).
    run(
        target.framebuffer(), [&](scene::DrawList& list) { list.build(root, rootTransform); },
        AffineTransform::scale(s, s), graphics::Color::clear(), oneOff);
}

void Renderer::Impl::sweep()
{
    shapes.sweep(frame, staleFrames);
    labels.sweep(frame, staleFrames);
    images.sweep(frame, staleFrames);
    preparer.sweep();
    cache.sweep(frame, staleFrames);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { gpu::GpuContext::shared().makeCurrent(); }

Renderer::~Renderer()
{
    // GL objects are deleted while the context is current.
    try {
        // The destructor's body runs before impl_ is destroyed, so the context is current by the
        // time the members delete their GL objects. A failure is swallowed because a destructor
        // must not throw.
        gpu::GpuContext::shared().makeCurrent();
    } catch (const gpu::GpuError&) {
    }
}

ShaderCache& Renderer::shaders() { return impl_->shaders; }

const FrameStats& Renderer::lastFrame() const { return impl_->stats; }

void Renderer::render(const scene::Scene& scene, gpu::RenderTarget& target)
{
    gpu::GpuContext::shared().makeCurrent();
    double s = target.backingScale();
    auto view = scene.viewTransform(target.pointSize()).concatenating(AffineTransform::scale(s, s));
    impl_->run(
        target.framebuffer(), [&](scene::DrawList& list) { list.build(scene); }, view,
        scene.backgroundColor());
}

void Renderer::render(const scene::Node& root, const AffineTransform& rootTransform,
                      gpu::RenderTarget& target)
{
    impl_->runSubtree(root, rootTransform, target, false);
}

// A surface with no pixels or an unusable scale gets no drawing but is still presented, so the
// frame begun on it is ended. An exception while drawing skips the present.
void Renderer::present(const scene::Scene* scene, gpu::WindowSurface& surface)
{
    gpu::Framebuffer target = surface.beginFrame();
    double s = target.backingScale;
    if (!scene) {
        FrameReplay::fill(target, graphics::Color::black());
    } else if (target.pixelWidth >= 1 && target.pixelHeight >= 1 && s > 0 && std::isfinite(s)) {
        auto view = scene->viewTransform(target.pointSize()).concatenating(AffineTransform::scale(s, s));
        impl_->run(
            target, [&](scene::DrawList& list) { list.build(*scene); }, view, scene->backgroundColor());
    }
    surface.present();
}

void Renderer::drawOver(const scene::Scene& scene, const gpu::Framebuffer& target, Rect deviceRect, Rect clip,
                        std::optional<geometry::Size> viewSize)
{
    Rect shown =
        clip.intersection(deviceRect).intersection(Rect(0, 0, target.pixelWidth, target.pixelHeight));
    double s = target.backingScale;
    // Written as a negated comparison so that a NaN scale is turned away too.
    if (shown.isNull() || shown.isEmpty() || !(s > 0) || !std::isfinite(s) || deviceRect.isEmpty()) return;
    geometry::Size points{deviceRect.width() / s, deviceRect.height() / s};
    double sx = s, sy = s;
    // The scene is laid out for the view's own size and stretched on each axis: a 400 x 200 pixel
    // rectangle with a 100 x 100 view gives sx = 4 and sy = 2. A size that is not positive and
    // finite is ignored, leaving the rectangle's size in points.
    if (viewSize && viewSize->width > 0 && viewSize->height > 0 && std::isfinite(viewSize->width) &&
        std::isfinite(viewSize->height)) {
        points = *viewSize;
        sx = deviceRect.width() / points.width;
        sy = deviceRect.height() / points.height;
    }
    // The order matters: the corner is in pixels, so the translation must follow the scaling or it
    // would be scaled as well.
    auto view = scene.viewTransform(points)
                    .concatenating(AffineTransform::scale(sx, sy))
                    .concatenating(AffineTransform::translation(deviceRect.minX(), deviceRect.minY()));
    // Rounded outwards so partly covered pixels are included: 10.3 to 20.2 becomes 10 to 21, a
    // width of 11. The area was already cut to the target's whole-pixel bounds, so rounding cannot
    // leave them.
    int x0 = int(std::floor(shown.minX())), y0 = int(std::floor(shown.minY()));
    int x1 = int(std::ceil(shown.maxX())), y1 = int(std::ceil(shown.maxY()));
    impl_->overlay = std::array<int, 4>{x0, y0, x1 - x0, y1 - y0};
    try {
        impl_->run(
            target, [&](scene::DrawList& list) { list.build(scene); }, view, graphics::Color::clear());
    } catch (...) {
        // Reset on both ways out; if it stayed set, the next ordinary render would draw over this
        // area instead of clearing its target.
        impl_->overlay.reset();
        throw;
    }
    impl_->overlay.reset();
}

graphics::Bitmap Renderer::snapshot(const scene::Scene& scene, int pixelWidth, int pixelHeight,
                                    double backingScale)
{
    gpu::RenderTarget target(pixelWidth, pixelHeight, backingScale);
    render(scene, target);
    return target.readBack();
}

std::shared_ptr<scene::Texture> Renderer::textureFromNode(const scene::Node& node, double scale)
{
    Rect frame = node.accumulatedFrame(node);
    // Tested before the scale, so an empty node gives null even when the scale is bad.
    if (frame.isEmpty() || !std::isfinite(frame.width()) || !std::isfinite(frame.height())) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale))
        throw gpu::GpuError(gpu::GpuErrorCode::badTargetSize, "texture scale " + std::to_string(scale));
    // Rounding up keeps a fractional edge from being cut off. The small allowance absorbs
    // floating-point error: 100 x 0.07 comes out just above 7 and would otherwise give 8 pixels.
    // It can also bring a tiny size down to 0, hence the minimum of 1 below.
    int pw = int(std::ceil(frame.width() * scale - 1e-9));
    int ph = int(std::ceil(frame.height() * scale - 1e-9));
    gpu::RenderTarget target(std::max(pw, 1), std::max(ph, 1), scale);
    // The translation puts the frame's minimum corner at the target's origin, so content at
    // negative coordinates is kept.
    impl_->runSubtree(node, AffineTransform::translation(-frame.minX(), -frame.minY()), target, true);
    return scene::Texture::fromBitmap(target.readBack());
}

} // namespace platform::render
