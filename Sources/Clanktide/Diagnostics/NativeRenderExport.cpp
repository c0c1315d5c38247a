/*
 * Renders a live view tree to a PNG and writes a JSON manifest beside it. write() has composite()
 * lay out and pause the tree and run a Compositor over it, then encodes the bitmap, takes the
 * digests and builds the manifest text before it touches the disk. The Compositor takes the
 * content's direct children in order: a scene view is rendered offscreen, and a plain view is
 * drawn as one cached layer with its nested scenes laid on top. GPU errors on the way become
 * Failure, while errors from hashing or writing files pass through.
 */
#include "Clanktide/Diagnostics/NativeRenderExport.hpp"

#include "Clanktide/Diagnostics/JsonText.hpp"
#include "Clanktide/Diagnostics/SourceDigest.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/CameraNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/BackdropView.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/Window.hpp"
#include "Platform/Storage/AtomicFile.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>

namespace clanktide::NativeRenderExport {

using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::shell::SceneView;
using platform::shell::View;

namespace {

// Every scene view under the content, paused for the export; each flag goes back in the order it
// was recorded, however the export ends.
class SceneFreeze {
public:
    // Pausing happens on construction, so the object's scope is the span of the freeze;
    // composite() keeps it alive until the Compositor is done.
    explicit SceneFreeze(View& content) { freeze(content); }
    ~SceneFreeze()
    {
        for (const Entry& e : entries_) {
            if (e.scene) e.scene->setPaused(e.scenePaused);
            e.view->setPaused(e.viewPaused);
        }
    }
    SceneFreeze(const SceneFreeze&) = delete;
    SceneFreeze& operator=(const SceneFreeze&) = delete;

private:
    struct Entry {
        // Not owned: the view has to outlive the freeze, since the destructor calls it again.
        SceneView* view;
        bool viewPaused;
        // Holds the very scene that was paused, so the flag goes back to it even if the view
        // presents another one by then.
        std::shared_ptr<platform::scene::Scene> scene;
        bool scenePaused;
    };

    // Goes depth first and stops at each scene view, so anything nested below one is left alone. A
    // hidden child is skipped with its whole subtree, which matches the drawing walk: what is
    // hidden is not rendered either.
    void freeze(View& view)
    {
        for (auto& child : view.subviews()) {
            if (child->isHidden()) continue;
            if (auto* scene = dynamic_cast<SceneView*>(child.get())) {
                auto presented = scene->scene();
                // Both flags are read before either is set, otherwise the entry would record the
                // pause made here. A view without a scene records false, which the destructor does
                // not use.
                entries_.push_back({scene, scene->isPaused(), presented, presented && presented->isPaused()});
                scene->setPaused(true);
                if (presented) presented->setPaused(true);
                continue;
            }
            freeze(*child);
        }
    }

    std::vector<Entry> entries_;
};

// A window's own renderer is preferred. Content outside a window shares one renderer that is built
// on first need and then kept for the life of the process; if building it throws, the pointer
// stays empty and the next call tries again.
platform::render::Renderer& rendererFor(View& content)
{
    try {
        if (auto* window = content.window()) return window->sceneRenderer();
        static std::unique_ptr<platform::render::Renderer> own;
        if (!own) own = std::make_unique<platform::render::Renderer>();
        return *own;
    } catch (const platform::gpu::GpuError&) {
        throw Failure("No native OpenGL context");
    }
}

// Draws into a bitmap owned by the caller, which must outlive it. The canvas is scaled once, so
// all later drawing is in content points: at scale 2, a frame 100 points wide covers 200 pixels.
class Compositor {
public:
    Compositor(View& content, double scale, Bitmap& out)
        : content_(content), scale_(scale), canvas_(out), renderer_(rendererFor(content))
    {
        // Layers and scenes are rasterised at this same scale, so no smoothing between samples is
        // wanted when they are copied.
        canvas_.setInterpolation(platform::graphics::Interpolation::none);
        canvas_.scale(scale, scale);
    }

    std::vector<SceneRecord> scenes;
    int nativeSubtrees = 0;

    void run()
    {
        for (auto& child : content_.subviews()) {
            View& view = *child;
            if (view.isHiddenOrHasHiddenAncestor()) continue;
            // The tint that stands in for a blur of what lies behind the window.
            if (dynamic_cast<platform::shell::BackdropView*>(&view)) continue;
            if (auto* scene = dynamic_cast<SceneView*>(&view)) {
                // A scene clipped away entirely is neither rendered nor recorded, so it does not
                // count towards the one scene that composite() requires.
                if (!view.visibleRect().isEmpty()) drawScene(*scene);
                continue;
            }
            Bitmap layer = view.cacheDisplay(scale_);
            // One missing layer ends the whole export instead of leaving a hole in the picture.
            if (layer.isEmpty()) throw Failure("Native view bitmap unavailable");
            canvas_.drawImage(layer, inContent(view, view.bounds()));
            ++nativeSubtrees;
            // Comes after the layer so that nested scenes land on top of it. They also cover any
            // plain sibling that overlaps them, because the layer is already flat by then.
            embeddedScenes(view);
        }
    }

private:
    Rect inContent(const View& view, Rect r) const { return view.convertRectTo(r, &content_); }

    // Looks only for scene views, since the plain views on the way are already part of the cached
    // layer.
    void embeddedScenes(View& view)
    {
        for (auto& child : view.subviews()) {
            if (child->isHidden()) continue;
            if (auto* scene = dynamic_cast<SceneView*>(child.get())) {
                if (!child->visibleRect().isEmpty()) drawScene(*scene);
                continue;
            }
            embeddedScenes(*child);
        }
    }

    void drawScene(SceneView& view)
    {
        auto scene = view.scene();
        if (!scene) throw Failure("Production scene view has no scene");
        const Rect bounds = view.bounds();
        // The size comes from the full bounds, not the visible part; clipping happens later, on
        // the canvas. A side that rounds to 0 or exceeds the maximum fails the export.
        auto w = pixelCount(bounds.width(), scale_), h = pixelCount(bounds.height(), scale_);
        if (!w || !h) throw Failure("Invalid native viewport or bitmap allocation");

        // Optional so that the target can be built inside the try block and still be used after
        // it.
        std::optional<platform::gpu::RenderTarget> target;
        try {
            target.emplace(*w, *h, scale_);
            target->clear();
        } catch (const platform::gpu::GpuError&) {
            throw Failure("OpenGL export resource allocation failed");
        }
        try {
            renderer_.render(*scene, *target);
        } catch (const platform::gpu::GpuError&) {
            throw Failure("OpenGL native render command failed");
        }
        // The padding makes rows longer than the pixels need: a width of 100 gives 400 bytes,
        // padded to 512, while a width of 64 gives exactly 256. The read-back has to be told this
        // stride.
        const std::size_t rowBytes = paddedRowBytes(*w);
        // The buffer is shared by all scenes of the run, so each one must be drawn to the canvas
        // before the next overwrites it.
        rows_.assign(rowBytes * std::size_t(*h), 0);
        platform::graphics::BitmapView pixels;
        try {
            pixels = target->readBack(rows_, rowBytes);
        } catch (const platform::gpu::GpuError&) {
            throw Failure("OpenGL readback unavailable");
        }
        if (pixels.isEmpty()) throw Failure("Native OpenGL image conversion failed");

        const Rect frame = inContent(view, bounds);
        // The image keeps its full frame and the clip cuts off what ancestors hide, so a
        // half-visible scene is cropped and not squeezed. Save and restore keep that clip from
        // affecting later drawing.
        canvas_.save();
        canvas_.clip(inContent(view, view.visibleRect()));
        canvas_.drawImage(pixels, frame);
        canvas_.restore();

        SceneRecord record;
        record.viewClass = view.viewClassName();
        record.frame = frame;
        record.pixelWidth = *w;
        record.pixelHeight = *h;
        // Without a camera the field stays empty, and manifestText() then leaves the key out.
        if (auto camera = scene->camera())
            record.camera = std::vector<double>{camera->position().x, camera->position().y, camera->xScale(),
                                                camera->yScale()};
        record.sceneSize = scene->size();
        record.sceneScaleMode = int(scene->scaleMode());
        const auto c = scene->backgroundColor();
        record.sceneBackgroundRGBA = {c.red, c.green, c.blue, c.alpha};
        record.viewAllowsTransparency = view.allowsTransparency();
        scenes.push_back(std::move(record));
    }

    View& content_;
    double scale_;
    Canvas canvas_;
    platform::render::Renderer& renderer_;
    std::vector<std::uint8_t> rows_;
};

// The text takes 20 characters and a NUL, which fits the 32-byte buffer.
std::string utcNow()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

nlohmann::json rect(Rect r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

} // namespace

std::string executableSHA256()
{
    // The running program itself, whatever name or relative path started it.
    platform::storage::Sha256 hash;
    hash.updateWithFile("/proc/self/exe");
    return platform::storage::Sha256::hex(hash.finish());
}

std::optional<int> pixelCount(double points, double scale)
{
    const double pixels = std::round(points * scale); // halves away from zero
    // Tested before the cast, because converting NaN or an out-of-range double to int is
    // undefined. At scale 2, 0.2 points round to 0 and are refused, 4096.2 points give 8192 and
    // pass, and 4096.25 points round up to 8193 and are refused.
    if (!std::isfinite(pixels) || pixels < 1 || pixels > maximumPixels) return std::nullopt;
    return int(pixels);
}

// Cuts three characters without looking at them, so the path must already end in "png"; write()
// has checked that. For example, "a-native-render.png" becomes "a-native-render.json".
std::string manifestPath(const std::string& pngPath)
{
    return pngPath.substr(0, pngPath.size() - 3) + "json";
}

Composite composite(View& content)
{
    // Layout runs first, so the sizes and frames read below are current.
    content.layoutSubtreeIfNeeded();
    SceneFreeze freeze(content);
    const double scale = content.window() ? content.window()->backingScale() : 1;
    const Size points = content.bounds().size;
    auto w = pixelCount(points.width, scale), h = pixelCount(points.height, scale);
    if (!w || !h) throw Failure("Invalid native viewport or bitmap allocation");

    Composite result;
    result.backingScale = scale;
    result.viewportPoints = points;
    result.image = Bitmap(*w, *h);
    // Keeps a reference to result.image, so the bitmap must have its final size before this line.
    Compositor compositor(content, scale, result.image);
    compositor.run();
    // A picture without a single drawn scene counts as a failed export, even if plain views were
    // drawn.
    if (compositor.scenes.empty()) throw Failure("Native export encoding failed");
    result.scenes = std::move(compositor.scenes);
    result.nativeSubtrees = compositor.nativeSubtrees;
    return result;
}

std::string manifestText(const Manifest& m)
{
    nlohmann::json scenes = nlohmann::json::array();
    for (const SceneRecord& s : m.scenes) {
        // The JSON library reads a braced list as an object only when every item is a pair
        // starting with a string, so the outer list becomes an object and a list such as the two
        // pixel sizes stays an array.
        nlohmann::json record = {
            {"viewClass", s.viewClass},
            {"frame", rect(s.frame)},
            {"pixels", {s.pixelWidth, s.pixelHeight}},
            {"sceneSize", {s.sceneSize.width, s.sceneSize.height}},
            {"sceneScaleMode", s.sceneScaleMode},
            {"sceneBackgroundRGBA", s.sceneBackgroundRGBA},
            {"viewAllowsTransparency", s.viewAllowsTransparency},
        };
        if (s.camera) record["camera"] = *s.camera;
        scenes.push_back(std::move(record));
    }
    nlohmann::json j = {
        {"provenance", "native app-render export, not OS screenshot"},
        {"renderer",
         "Production arena scene via the game's OpenGL scene renderer; actual view-tree layer "
         "rendering; embedded production scene views composited at native frames and ancestor clips"},
        {"state", m.state},
        {"createdUTC", m.createdUTC},
        {"pixelSize", {m.pixelWidth, m.pixelHeight}},
        {"viewportPoints", {m.viewportPoints.width, m.viewportPoints.height}},
        {"backingScale", m.backingScale},
        {"scenes", scenes},
        {"nativeSubtrees", m.nativeSubtrees},
        {"pngSHA256", m.pngSHA256},
        {"binarySHA256", m.binarySHA256},
        {"sourceSHA256", m.sourceSHA256},
        {"limitations",
         "No OS window/titlebar/desktop capture or input proof. RGBA transparency preserved; any "
         "validation backing is app-owned. Embedded OpenGL previews overlaid inside their native "
         "clips."},
        {"transparencyPreserved", true},
        {"operatingSystemScreenshot", false},
        {"nativeInputValidated", false},
        {"desktopPixelsRead", false},
    };
    // The replace handler swaps invalid UTF-8, say in a state name, for the replacement character;
    // the default handler would throw.
    return withEscapedSlashes(j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + "\n";
}

void write(View& content, const std::string& state, const std::string& path)
{
    if (!path.ends_with(requiredSuffix)) throw Failure("Export filename must end in -native-render.png");

    Composite picture = composite(content);
    std::vector<std::uint8_t> png;
    try {
        png = platform::graphics::encodePng(picture.image);
    } catch (const platform::graphics::ImageFileError&) {
        throw Failure("Native export encoding failed");
    }
    // Both digests read files and can throw, so they are taken while nothing has been written yet.
    const std::string executable = executableSHA256();
    const std::string source = SourceDigest::sha256(SourceDigest::root());

    Manifest manifest;
    manifest.state = state;
    manifest.createdUTC = utcNow();
    manifest.pixelWidth = picture.image.width();
    manifest.pixelHeight = picture.image.height();
    manifest.viewportPoints = picture.viewportPoints;
    manifest.backingScale = picture.backingScale;
    manifest.scenes = std::move(picture.scenes);
    manifest.nativeSubtrees = picture.nativeSubtrees;
    using platform::storage::Sha256;
    // Hashes the encoded bytes that are written below, so the digest can be checked against the
    // PNG file itself.
    manifest.pngSHA256 = Sha256::hex(Sha256::of(png));
    manifest.binarySHA256 = executable;
    manifest.sourceSHA256 = source;
    const std::string text = manifestText(manifest);

    platform::storage::writeFileAtomically(path, png);
    // Written last, so a new manifest describes a picture that is already in place.
    platform::storage::writeFileAtomically(manifestPath(path), text);
}

} // namespace clanktide::NativeRenderExport
