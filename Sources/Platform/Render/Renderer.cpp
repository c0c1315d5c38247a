#include "Platform/Render/Renderer.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Gpu/GpuImage.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/Atlas.hpp"
#include "Platform/Render/LabelRaster.hpp"
#include "Platform/Render/QuadBatch.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Render/ShaderSource.hpp"
#include "Platform/Render/ShapeRaster.hpp"
#include "Platform/Render/WorkerPool.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"
#include "Private/Gl.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace platform::render {

using geometry::AffineTransform;
using geometry::Point;
using geometry::Rect;
using scene::BlendMode;
using scene::DrawItem;
using scene::Node;
using Clock = std::chrono::steady_clock;

namespace {

// Cached rasters and uploads not drawn for this many frames are let go.
constexpr std::uint64_t staleFrames = 600;
constexpr std::uint64_t sweepInterval = 120;

// Threads that rasterise shapes together, the frame's own included. Half the cores: a software
// GL's own threads are idle while the frame is recorded, and past eight the gain is small.
const size_t rasterThreads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 8);

// The largest stretch of a transform, so a raster is never magnified.
double deviceScaleOf(const AffineTransform& t)
{
    return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

// An image on the GPU: in an atlas cell when it is small and linear-filtered, so it batches
// with its neighbours; otherwise in a texture of its own.
struct Placed {
    Atlas* atlas = nullptr;
    AtlasCell cell;
    gpu::GpuImage own;

    Placed() = default;
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;
    ~Placed()
    {
        if (atlas) atlas->release(cell);
    }

    // `repeatEdges` for images sampled up to their border; rasters carry a transparent margin.
    void place(Atlas& pages, const graphics::Bitmap& image, bool linear, bool repeatEdges)
    {
        int w = image.width(), h = image.height();
        bool small = linear && w <= Atlas::maxImageSide && h <= Atlas::maxImageSide;
        if (atlas && !(small && Atlas::fits(cell, w, h))) {
            atlas->release(cell);
            atlas = nullptr;
        }
        if (small && !atlas) {
            if (auto made = pages.allocate(w, h)) {
                cell = *made;
                atlas = &pages;
            }
        }
        if (atlas)
            atlas->upload(cell, image, repeatEdges);
        else
            own.upload(image, linear ? gpu::ImageFilter::linear : gpu::ImageFilter::nearest);
    }
    unsigned texture() const { return atlas ? atlas->pageTexture(cell.page) : own.name(); }
    Rect unitRect() const { return atlas ? Atlas::unitRect(cell) : Rect{0, 0, 1, 1}; }
};

// What a shape's coverage depends on: colours are applied when drawing, so they are left out.
struct ShapeKey {
    geometry::Path path;
    double lineWidth = 0, miterLimit = 0, glowWidth = 0, scale = 0;
    scene::LineCap cap{};
    scene::LineJoin join{};
    bool antialiased = true, filled = false, stroked = false;

    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;

    static ShapeKey of(const scene::ShapeNode& s, double scale)
    {
        bool stroked = s.isStroked();
        return {s.path(),
                stroked ? s.lineWidth() : 0,
                stroked ? s.miterLimit() : 0,
                stroked ? s.glowWidth() : 0,
                scale,
                stroked ? s.lineCap() : scene::LineCap::butt,
                stroked ? s.lineJoin() : scene::LineJoin::miter,
                s.isAntialiased(),
                s.fillColor().alpha > 0 || bool(s.fillShader()),
                stroked};
    }

    std::uint64_t hash() const
    {
        // Whole words at a time: reshaped paths are hashed every frame.
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        auto mix = [&h](std::uint64_t v) {
            h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xFF51AFD7ED558CCDull;
        };
        auto bits = [](double d) {
            std::uint64_t v;
            std::memcpy(&v, &d, sizeof v);
            return v;
        };
        for (const auto& e : path.elements()) {
            mix(std::uint64_t(e.kind));
            for (int i = 0; i < e.pointCount(); ++i) {
                mix(bits(e.points[size_t(i)].x));
                mix(bits(e.points[size_t(i)].y));
            }
        }
        for (double d : {lineWidth, miterLimit, glowWidth, scale})
            mix(bits(d));
        mix(std::uint64_t(cap) | std::uint64_t(join) << 8 | std::uint64_t(antialiased) << 16 |
            std::uint64_t(filled) << 17 | std::uint64_t(stroked) << 18);
        return h;
    }
};

// One rasterised shape, shared by every node that draws the same path and style.
struct Coverage {
    ShapeKey key;
    Rect bounds;  // shape coordinates the raster spans
    Rect pathBox; // the path's bounding box, which fill shaders span
    Placed placed;
};

struct ShapeSlot {
    std::weak_ptr<const Node> owner;
    std::uint64_t revision = 0;
    double scale = 0;
    std::shared_ptr<Coverage> coverage;
    std::uint64_t lastFrame = 0;
};

struct LabelSlot {
    std::weak_ptr<const Node> owner;
    std::string text, fontName;
    double fontSize = 0, letterSpacing = 0, scale = 0;
    scene::HorizontalAlignment horizontal{};
    scene::VerticalAlignment vertical{};
    Rect bounds;
    bool drawable = false;
    Placed placed;
    std::uint64_t lastFrame = 0;

    bool matches(const scene::LabelNode& l, double s) const
    {
        return scale == s && fontSize == l.fontSize() && letterSpacing == l.letterSpacing() &&
               horizontal == l.horizontalAlignment() && vertical == l.verticalAlignment() &&
               text == l.text() && fontName == l.fontName();
    }
};

struct ImageSlot {
    Placed placed;
    bool linear = true;
    bool uploaded = false;
    std::uint64_t lastFrame = 0;
};

// Everything that forces a new draw call when it changes.
struct BatchState {
    gpu::Program* program = nullptr;
    const scene::Shader* shader = nullptr; // its uniforms are per node
    unsigned texture = 0;
    unsigned coverage = 0;
    BlendMode blend = BlendMode::alpha;
    bool mask = false;

    friend bool operator==(const BatchState&, const BatchState&) = default;
};

// One step of a recorded frame.
struct Command {
    enum class Op { draw, stencilBegin, stencilLevel, stencilUse, stencilOff };
    Op op = Op::draw;
    BatchState state;
    size_t first = 0, count = 0;
    int level = 0;
    int scissor[4] = {0, 0, 0, 0}; // stencilBegin: the pixels the crop can reach
};

void applyBlend(QOpenGLExtraFunctions& f, BlendMode mode)
{
    // Colours are premultiplied; alpha keeps "over" so exports stay transparent where they should.
    GLenum equation = GL_FUNC_ADD;
    GLenum src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    GLenum srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    switch (mode) {
    case BlendMode::alpha:
        break;
    case BlendMode::add:
        dst = GL_ONE;
        break;
    case BlendMode::subtract:
        equation = GL_FUNC_REVERSE_SUBTRACT;
        dst = GL_ONE;
        break;
    case BlendMode::multiply:
        src = GL_DST_COLOR;
        break;
    case BlendMode::multiplyX2:
        src = GL_DST_COLOR;
        dst = GL_SRC_COLOR;
        break;
    case BlendMode::screen:
        dst = GL_ONE_MINUS_SRC_COLOR;
        break;
    case BlendMode::replace:
        dst = GL_ZERO;
        dstAlpha = GL_ZERO;
        break;
    }
    f.glBlendEquationSeparate(equation, GL_FUNC_ADD);
    f.glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
}

} // namespace

// A frame is recorded first (rasterising and uploading what changed, gathering every quad and
// the state between them) and then replayed from one vertex upload.
struct Renderer::Impl {
    ShaderCache shaders;
    QuadBatch batch;
    scene::DrawList list;
    FrameStats stats;
    std::uint64_t frame = 0;
    std::uint64_t generation = 0;
    Clock::time_point start = Clock::now();

    // The atlas outlives the caches that hold its cells.
    Atlas atlas;
    std::unordered_map<const Node*, ShapeSlot> shapes;
    std::unordered_map<std::uint64_t, std::weak_ptr<Coverage>> coverages;
    std::unordered_map<const Node*, LabelSlot> labels;
    std::unordered_map<std::uint64_t, ImageSlot> images;
    std::unordered_map<std::uint64_t, gpu::Program*> programs;                       // by shader id
    std::unordered_map<gpu::Program*, std::pair<std::uint64_t, float>> programFrame; // time set, mask
    gpu::GpuImage white;

    // The frame being recorded.
    AffineTransform toPixels;
    int width = 0, height = 0;
    std::vector<Command> commands;
    bool masking = false;

    void beginFrame();
    void draw(unsigned framebuffer, int pixelWidth, int pixelHeight, const AffineTransform& toPixels,
              graphics::Color clear);
    void recordCrop(int crop);
    void recordItem(const DrawItem& item);
    void recordQuad(const AffineTransform& m, Rect local, Rect sample, Rect shaderBox, const BatchState& want,
                    QuadVertex base);
    bool offTarget(const AffineTransform& m, Rect local) const;
    void replay();
    void apply(const BatchState& want, const BatchState& applied, bool valid);
    void sweep();

    gpu::Program* programFor(const std::shared_ptr<scene::Shader>& shader, ProgramKind kind);
    ImageSlot* image(const scene::Texture& texture);
    const Coverage* coverageFor(const scene::ShapeNode& shape, double scale);
    // The shape's key when it must be rasterised for this frame, none when a raster it can use exists.
    std::optional<ShapeKey> needsRaster(const scene::ShapeNode& shape, double scale);
    void prepareShapes();

    // Shapes rasterised ahead of recording, several at a time.
    struct RasterJob {
        const scene::ShapeNode* shape;
        double scale;
        ShapeKey key;
        ShapeRaster result;
    };
    std::vector<RasterJob> jobs;
    std::unordered_map<const scene::ShapeNode*, size_t> prepared;
    std::unordered_set<std::uint64_t> pendingKeys;
    std::unique_ptr<WorkerPool> pool; // made when a frame first has many shapes to rasterise
    const LabelSlot* labelFor(const scene::LabelNode& label, double scale);
};

void Renderer::Impl::beginFrame()
{
    auto& context = gpu::GpuContext::shared();
    if (context.generation() != generation) {
        // Everything GL held died with the old context: forget it (nothing is deleted, as the
        // names belong to an older generation).
        shapes.clear();
        coverages.clear();
        labels.clear();
        images.clear();
        programs.clear();
        programFrame.clear();
        atlas.abandon();
        shaders.abandon();
        batch.abandon();
        white.reset();
        generation = context.generation();
    }
    if (white.isEmpty()) {
        graphics::Bitmap one(1, 1);
        one.at(0, 0) = {255, 255, 255, 255};
        white.upload(one, gpu::ImageFilter::nearest);
    }
    ++frame;
    stats = {};
}

void Renderer::Impl::draw(unsigned framebuffer, int pixelWidth, int pixelHeight,
                          const AffineTransform& pixels, graphics::Color clear)
{
    width = pixelWidth;
    height = pixelHeight;
    toPixels = pixels;
    auto began = Clock::now();
    commands.clear();
    batch.clear();
    prepareShapes();
    int crop = -1;
    for (const DrawItem& item : list.items()) {
        if (item.crop != crop) {
            recordCrop(item.crop);
            crop = item.crop;
        }
        recordItem(item);
    }

    auto recorded = Clock::now();
    stats.recordSeconds = std::chrono::duration<double>(recorded - began).count();
    auto& f = gl::functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f.glViewport(0, 0, width, height);
    f.glDisable(GL_DEPTH_TEST);
    f.glDisable(GL_CULL_FACE);
    f.glDisable(GL_SCISSOR_TEST);
    f.glDisable(GL_STENCIL_TEST);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glStencilMask(0xFF);
    f.glEnable(GL_BLEND);
    double a = std::clamp(clear.alpha, 0.0, 1.0);
    f.glClearColor(float(clear.red * a), float(clear.green * a), float(clear.blue * a), float(a));
    f.glClearStencil(0);
    // Each crop clears the stencil when it begins.
    f.glClear(GL_COLOR_BUFFER_BIT);
    std::uint64_t callsBefore = batch.drawCalls();
    replay();
    f.glDisable(GL_STENCIL_TEST);
    f.glDisable(GL_SCISSOR_TEST);
    stats.drawCalls = int(batch.drawCalls() - callsBefore);
    stats.submitSeconds = std::chrono::duration<double>(Clock::now() - recorded).count();
    if (frame % sweepInterval == 0) sweep();
}

// The stencil of a crop chain: level k holds where the first k masks all cover.
void Renderer::Impl::recordCrop(int crop)
{
    if (crop < 0) {
        commands.push_back({Command::Op::stencilOff, {}, 0, 0, 0});
        return;
    }
    int chain[64];
    int depth = 0;
    for (int c = crop; c >= 0 && depth < 64; c = list.crops()[size_t(c)].parent)
        chain[depth++] = c;
    // Nothing of the crop shows outside its masks, so its stencil work stays inside their bounds.
    Rect reach{0, 0, double(width), double(height)};
    for (int level = 0; level < depth; ++level) {
        const auto& context = list.crops()[size_t(chain[level])];
        Rect covered = Rect::null();
        for (size_t i = context.maskBegin; i < context.maskEnd; ++i) {
            const DrawItem& mask = list.maskItems()[i];
            Rect local = mask.node->contentBounds();
            // Glyphs and miter spikes reach past the content box.
            if (mask.node->kind() == Node::Kind::label)
                local = local.insetBy(-local.height(), -local.height());
            if (mask.node->kind() == Node::Kind::shape) {
                double reachOut = 2 * static_cast<const scene::ShapeNode&>(*mask.node).lineWidth();
                if (std::isfinite(reachOut)) local = local.insetBy(-reachOut, -reachOut);
            }
            if (!local.isNull())
                covered = covered.united(mask.transform.concatenating(toPixels).apply(local));
        }
        reach = reach.intersection(covered);
    }
    Command begin{Command::Op::stencilBegin, {}, 0, 0, 0};
    if (!reach.isNull()) {
        int x0 = std::max(0, int(std::floor(reach.minX()))), y0 = std::max(0, int(std::floor(reach.minY())));
        int x1 = std::min(width, int(std::ceil(reach.maxX()))),
            y1 = std::min(height, int(std::ceil(reach.maxY())));
        begin.scissor[0] = x0, begin.scissor[1] = y0;
        begin.scissor[2] = std::max(0, x1 - x0), begin.scissor[3] = std::max(0, y1 - y0);
    }
    commands.push_back(begin);
    masking = true;
    for (int level = 0; level < depth; ++level) {
        commands.push_back({Command::Op::stencilLevel, {}, 0, 0, level});
        const auto& context = list.crops()[size_t(chain[depth - 1 - level])];
        for (size_t i = context.maskBegin; i < context.maskEnd; ++i)
            recordItem(list.maskItems()[i]);
    }
    masking = false;
    commands.push_back({Command::Op::stencilUse, {}, 0, 0, depth});
}

gpu::Program* Renderer::Impl::programFor(const std::shared_ptr<scene::Shader>& shader, ProgramKind kind)
{
    if (!shader) return &shaders.builtin(kind);
    std::uint64_t key = shader->id() * 4 + std::uint64_t(kind);
    auto found = programs.find(key);
    if (found != programs.end()) return found->second;
    gpu::Program* program = shaders.program(shader->source(), kind);
    // A failed source was reported once by the cache; its nodes draw with the built-in shading.
    if (!program) program = &shaders.builtin(kind);
    programs.emplace(key, program);
    return program;
}

ImageSlot* Renderer::Impl::image(const scene::Texture& texture)
{
    if (texture.image().isEmpty()) return nullptr;
    bool linear = texture.filteringMode() == scene::FilteringMode::linear;
    auto& slot = images[texture.imageId()];
    if (!slot.uploaded || slot.linear != linear) {
        slot.placed.place(atlas, texture.image(), linear, true);
        slot.linear = linear;
        slot.uploaded = true;
    }
    slot.lastFrame = frame;
    return &slot;
}

const Coverage* Renderer::Impl::coverageFor(const scene::ShapeNode& shape, double scale)
{
    auto& slot = shapes[&shape];
    slot.lastFrame = frame;
    if (slot.owner.lock().get() == &shape && slot.revision == shape.revision() && slot.scale == scale)
        return slot.coverage.get();
    slot.owner = shape.weak_from_this();
    slot.revision = shape.revision();
    slot.scale = scale;
    auto job = prepared.find(&shape);
    bool ahead = job != prepared.end() && jobs[job->second].scale == scale;
    ShapeKey key = ahead ? std::move(jobs[job->second].key) : ShapeKey::of(shape, scale);
    // Unchanged coverage (only colours moved) keeps its raster.
    if (slot.coverage && slot.coverage->key == key) return slot.coverage.get();
    std::uint64_t hash = key.hash();
    if (auto shared = coverages[hash].lock(); shared && shared->key == key) {
        slot.coverage = shared;
        return shared.get();
    }
    ShapeRaster raster;
    if (ahead) {
        raster = std::move(jobs[job->second].result);
        prepared.erase(job);
    } else {
        auto began = Clock::now();
        raster = rasteriseShape(shape, scale);
        stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
        ++stats.shapesRasterised;
    }
    if (raster.coverage.isEmpty()) {
        slot.coverage.reset();
        return nullptr;
    }
    // A node that reshapes every frame keeps its own place when nobody shares it.
    std::shared_ptr<Coverage> made;
    if (slot.coverage && slot.coverage.use_count() == 1) {
        made = slot.coverage;
        coverages.erase(made->key.hash());
    } else {
        made = std::make_shared<Coverage>();
    }
    made->key = std::move(key);
    made->bounds = raster.bounds;
    made->pathBox = shape.path().boundingBox();
    auto uploading = Clock::now();
    made->placed.place(atlas, raster.coverage, true, false);
    stats.uploadSeconds += std::chrono::duration<double>(Clock::now() - uploading).count();
    coverages[hash] = made;
    slot.coverage = made;
    return made.get();
}

std::optional<ShapeKey> Renderer::Impl::needsRaster(const scene::ShapeNode& shape, double scale)
{
    auto found = shapes.find(&shape);
    const ShapeSlot* slot = found != shapes.end() ? &found->second : nullptr;
    if (slot && slot->owner.lock().get() == &shape && slot->revision == shape.revision() &&
        slot->scale == scale)
        return std::nullopt;
    ShapeKey key = ShapeKey::of(shape, scale);
    if (slot && slot->coverage && slot->coverage->key == key) return std::nullopt;
    auto shared = coverages.find(key.hash());
    if (shared != coverages.end())
        if (auto coverage = shared->second.lock(); coverage && coverage->key == key) return std::nullopt;
    return key;
}

// Rasterising is the frame's largest CPU cost when many shapes change at once (flames, saws);
// the rasters are independent, so they are made on a few threads before recording.
void Renderer::Impl::prepareShapes()
{
    jobs.clear();
    prepared.clear();
    pendingKeys.clear();
    auto consider = [&](const DrawItem& item) {
        if (item.node->kind() != Node::Kind::shape) return;
        const auto& shape = static_cast<const scene::ShapeNode&>(*item.node);
        if (shape.path().isEmpty()) return;
        AffineTransform m = item.transform.concatenating(toPixels);
        if (offTarget(m, shape.contentBounds())) return;
        double scale = bucketedScale(deviceScaleOf(m));
        if (prepared.contains(&shape)) return;
        auto key = needsRaster(shape, scale);
        // Equal shapes drawn by several nodes share one raster.
        if (!key || !pendingKeys.insert(key->hash()).second) return;
        prepared.emplace(&shape, jobs.size());
        jobs.push_back({&shape, scale, std::move(*key), {}});
    };
    for (const DrawItem& item : list.items())
        consider(item);
    for (const DrawItem& item : list.maskItems())
        consider(item);
    if (jobs.empty()) return;

    auto began = Clock::now();
    size_t workers = std::min(rasterThreads, jobs.size() / 8 + 1);
    if (workers > 1 && !pool) pool = std::make_unique<WorkerPool>(rasterThreads);
    auto work = [this](size_t i) { jobs[i].result = rasteriseShape(*jobs[i].shape, jobs[i].scale); };
    if (pool)
        pool->run(jobs.size(), workers, work);
    else
        for (size_t i = 0; i < jobs.size(); ++i)
            work(i);
    stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    stats.shapesRasterised += int(jobs.size());
}

const LabelSlot* Renderer::Impl::labelFor(const scene::LabelNode& label, double scale)
{
    auto& slot = labels[&label];
    slot.lastFrame = frame;
    if (slot.owner.lock().get() == &label && slot.matches(label, scale))
        return slot.drawable ? &slot : nullptr;
    slot.owner = label.weak_from_this();
    slot.text = label.text();
    slot.fontName = label.fontName();
    slot.fontSize = label.fontSize();
    slot.letterSpacing = label.letterSpacing();
    slot.horizontal = label.horizontalAlignment();
    slot.vertical = label.verticalAlignment();
    slot.scale = scale;
    auto began = Clock::now();
    LabelRaster raster = rasteriseLabel(label, scale);
    stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    ++stats.labelsRasterised;
    slot.drawable = !raster.image.isEmpty();
    if (!slot.drawable) return nullptr;
    slot.placed.place(atlas, raster.image, true, false);
    slot.bounds = raster.bounds;
    return &slot;
}

bool Renderer::Impl::offTarget(const AffineTransform& m, Rect local) const
{
    if (local.isNull()) return true;
    Rect box = m.apply(local);
    return !(box.maxX() > 0 && box.maxY() > 0 && box.minX() < width && box.minY() < height);
}

void Renderer::Impl::recordItem(const DrawItem& item)
{
    const Node& node = *item.node;
    AffineTransform m = item.transform.concatenating(toPixels);
    QuadVertex base;
    base.alpha = float(item.alpha);
    BatchState want;
    want.blend = item.blendMode;
    want.texture = white.name();
    want.mask = masking;
    Rect unit{0, 0, 1, 1};
    ++stats.items;

    switch (node.kind()) {
    case Node::Kind::sprite: {
        const auto& sprite = static_cast<const scene::SpriteNode&>(node);
        auto size = sprite.size();
        if (!(size.width != 0 && size.height != 0)) return;
        auto anchor = sprite.anchorPoint();
        Rect local{-anchor.x * size.width, -anchor.y * size.height, size.width, size.height};
        if (offTarget(m, local)) break;
        auto color = sprite.color();
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue);
        base.a = float(color.alpha);
        base.blendFactor = float(std::clamp(sprite.colorBlendFactor(), 0.0, 1.0));
        Rect sample = unit;
        auto kind = ProgramKind::color;
        if (const auto& texture = sprite.texture()) {
            ImageSlot* slot = image(*texture);
            if (!slot) return;
            want.texture = slot->placed.texture();
            Rect placed = slot->placed.unitRect(), r = texture->textureRect();
            sample = {placed.minX() + r.minX() * placed.width(), placed.minY() + r.minY() * placed.height(),
                      r.width() * placed.width(), r.height() * placed.height()};
            kind = ProgramKind::texture;
        } else if (color.alpha <= 0 && !sprite.shader()) {
            break;
        }
        want.program = programFor(sprite.shader(), kind);
        want.shader = sprite.shader().get();
        recordQuad(m, local, sample, local, want, base);
        return;
    }
    case Node::Kind::shape: {
        const auto& shape = static_cast<const scene::ShapeNode&>(node);
        if (shape.path().isEmpty()) return;
        if (offTarget(m, shape.contentBounds())) break;
        const Coverage* coverage = coverageFor(shape, bucketedScale(deviceScaleOf(m)));
        if (!coverage) return;
        auto fill = shape.fillColor(), stroke = shape.strokeColor();
        base.r = float(fill.red), base.g = float(fill.green), base.b = float(fill.blue),
        base.a = float(fill.alpha);
        if (shape.isStroked()) {
            base.sr = float(stroke.red), base.sg = float(stroke.green), base.sb = float(stroke.blue);
            base.sa = float(stroke.alpha);
        }
        want.coverage = coverage->placed.texture();
        want.program = programFor(shape.fillShader(), ProgramKind::shape);
        want.shader = shape.fillShader().get();
        recordQuad(m, coverage->bounds, coverage->placed.unitRect(), coverage->pathBox, want, base);
        return;
    }
    case Node::Kind::label: {
        const auto& label = static_cast<const scene::LabelNode&>(node);
        auto color = label.fontColor();
        if (color.alpha <= 0) break;
        if (offTarget(m, label.contentBounds().insetBy(-label.fontSize() * 0.2, -label.fontSize() * 0.2)))
            break;
        const LabelSlot* slot = labelFor(label, bucketedScale(deviceScaleOf(m)));
        if (!slot) return;
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue), base.a = 1;
        base.alpha *= float(color.alpha);
        base.blendFactor = 1;
        want.texture = slot->placed.texture();
        want.program = &shaders.builtin(ProgramKind::texture);
        recordQuad(m, slot->bounds, slot->placed.unitRect(), slot->bounds, want, base);
        return;
    }
    default:
        return;
    }
    ++stats.culled;
}

void Renderer::Impl::recordQuad(const AffineTransform& m, Rect local, Rect sample, Rect shaderBox,
                                const BatchState& want, QuadVertex base)
{
    // A node shader's texture uniforms are uploaded now, before any draw of the frame.
    if (want.shader)
        for (const auto& uniform : want.shader->uniforms())
            if (uniform->type() == scene::Uniform::Type::texture && uniform->texture())
                image(*uniform->texture());

    double sw = shaderBox.width() > 0 ? shaderBox.width() : 1,
           sh = shaderBox.height() > 0 ? shaderBox.height() : 1;
    QuadVertex v[4];
    for (int i = 0; i < 4; ++i) {
        double fx = (i & 1) ? 1 : 0, fy = (i & 2) ? 1 : 0;
        double lx = local.minX() + fx * local.width(), ly = local.minY() + fy * local.height();
        Point p = m.apply(Point{lx, ly});
        v[i] = base;
        v[i].x = float(p.x / width * 2 - 1);
        v[i].y = float(p.y / height * 2 - 1);
        v[i].s = float(sample.minX() + fx * sample.width());
        v[i].t = float(sample.minY() + fy * sample.height());
        v[i].u = float((lx - shaderBox.minX()) / sw);
        v[i].v = float((ly - shaderBox.minY()) / sh);
    }
    size_t index = batch.quadCount();
    batch.add(v[0], v[1], v[2], v[3]);
    if (!commands.empty() && commands.back().op == Command::Op::draw && commands.back().state == want)
        ++commands.back().count;
    else
        commands.push_back({Command::Op::draw, want, index, 1, 0});
}

void Renderer::Impl::replay()
{
    auto& f = gl::functions();
    if (!batch.isEmpty()) batch.upload();
    BatchState applied;
    bool valid = false;
    for (const Command& c : commands) {
        switch (c.op) {
        case Command::Op::draw:
            apply(c.state, applied, valid);
            applied = c.state;
            valid = true;
            batch.draw(c.first, c.count);
            break;
        case Command::Op::stencilBegin:
            f.glEnable(GL_SCISSOR_TEST);
            f.glScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
            f.glEnable(GL_STENCIL_TEST);
            f.glStencilMask(0xFF);
            f.glClear(GL_STENCIL_BUFFER_BIT);
            f.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            break;
        case Command::Op::stencilLevel:
            // Equal-to-level passes once per pixel, so overlapping mask pieces count once.
            f.glStencilFunc(GL_EQUAL, c.level, 0xFF);
            f.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            break;
        case Command::Op::stencilUse:
            f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            f.glStencilFunc(GL_EQUAL, c.level, 0xFF);
            f.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        case Command::Op::stencilOff:
            f.glDisable(GL_STENCIL_TEST);
            f.glDisable(GL_SCISSOR_TEST);
            break;
        }
    }
    batch.clear();
}

void Renderer::Impl::apply(const BatchState& want, const BatchState& applied, bool valid)
{
    auto& f = gl::functions();
    bool newProgram = !valid || want.program != applied.program;
    if (newProgram) f.glUseProgram(want.program->name());
    auto& [timeFrame, threshold] = programFrame[want.program];
    if (timeFrame != frame) {
        float seconds = std::chrono::duration<float>(Clock::now() - start).count();
        f.glUniform1f(want.program->location("u_time"), seconds);
        timeFrame = frame;
    }
    float wantThreshold = want.mask ? float(scene::CropNode::maskThreshold) : 0.0f;
    if (threshold != wantThreshold) {
        f.glUniform1f(want.program->location("u_mask_threshold"), wantThreshold);
        threshold = wantThreshold;
    }
    if (!valid || want.blend != applied.blend) applyBlend(f, want.blend);
    if (!valid || want.texture != applied.texture) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::textureUnit);
        f.glBindTexture(GL_TEXTURE_2D, want.texture);
    }
    if (!valid || want.coverage != applied.coverage) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::coverageUnit);
        f.glBindTexture(GL_TEXTURE_2D, want.coverage ? want.coverage : white.name());
    }
    // A node's own uniforms are set with every draw of it: they may change between frames.
    if (!want.shader) return;
    int unit = shader_source::firstUniformTextureUnit;
    for (const auto& uniform : want.shader->uniforms()) {
        int at = want.program->location(uniform->name());
        if (at < 0) continue;
        const auto& c = uniform->components();
        switch (uniform->type()) {
        case scene::Uniform::Type::floatValue:
            f.glUniform1f(at, float(c[0]));
            break;
        case scene::Uniform::Type::vec2:
            f.glUniform2f(at, float(c[0]), float(c[1]));
            break;
        case scene::Uniform::Type::vec3:
            f.glUniform3f(at, float(c[0]), float(c[1]), float(c[2]));
            break;
        case scene::Uniform::Type::vec4:
            f.glUniform4f(at, float(c[0]), float(c[1]), float(c[2]), float(c[3]));
            break;
        case scene::Uniform::Type::texture: {
            const auto& texture = uniform->texture();
            auto found = texture ? images.find(texture->imageId()) : images.end();
            f.glActiveTexture(GL_TEXTURE0 + unit);
            f.glBindTexture(GL_TEXTURE_2D,
                            found != images.end() ? found->second.placed.texture() : white.name());
            f.glUniform1i(at, unit++);
            break;
        }
        }
    }
}

void Renderer::Impl::sweep()
{
    auto stale = [&](std::uint64_t last) { return frame - last > staleFrames; };
    std::erase_if(shapes, [&](const auto& entry) { return stale(entry.second.lastFrame); });
    std::erase_if(coverages, [](const auto& entry) { return entry.second.expired(); });
    std::erase_if(labels, [&](const auto& entry) { return stale(entry.second.lastFrame); });
    std::erase_if(images, [&](const auto& entry) { return stale(entry.second.lastFrame); });
    // Only a memo of the shader cache; parts come and go with their shaders.
    if (programs.size() > 4096) programs.clear();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { gpu::GpuContext::shared().makeCurrent(); }

Renderer::~Renderer()
{
    // GL objects are deleted while the context is current.
    try {
        gpu::GpuContext::shared().makeCurrent();
    } catch (const gpu::GpuError&) {
    }
}

ShaderCache& Renderer::shaders() { return impl_->shaders; }

const FrameStats& Renderer::lastFrame() const { return impl_->stats; }

void Renderer::render(const scene::Scene& scene, gpu::RenderTarget& target)
{
    gpu::GpuContext::shared().makeCurrent();
    impl_->beginFrame();
    auto began = Clock::now();
    impl_->list.build(scene);
    impl_->stats.buildSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    double s = target.backingScale();
    auto view = scene.viewTransform(target.pointSize()).concatenating(AffineTransform::scale(s, s));
    impl_->draw(target.framebuffer().name, target.pixelWidth(), target.pixelHeight(), view,
                scene.backgroundColor());
}

void Renderer::render(const scene::Node& root, const AffineTransform& rootTransform,
                      gpu::RenderTarget& target)
{
    gpu::GpuContext::shared().makeCurrent();
    impl_->beginFrame();
    auto began = Clock::now();
    impl_->list.build(root, rootTransform);
    impl_->stats.buildSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    double s = target.backingScale();
    impl_->draw(target.framebuffer().name, target.pixelWidth(), target.pixelHeight(),
                AffineTransform::scale(s, s), graphics::Color::clear());
}

void Renderer::present(const scene::Scene* scene, gpu::WindowSurface& surface)
{
    gpu::Framebuffer target = surface.beginFrame();
    if (scene) {
        double scale = target.backingScale;
        if (target.pixelWidth >= 1 && target.pixelHeight >= 1 && scale > 0 && std::isfinite(scale)) {
            impl_->beginFrame();
            auto began = Clock::now();
            impl_->list.build(*scene);
            impl_->stats.buildSeconds = std::chrono::duration<double>(Clock::now() - began).count();
            auto view =
                scene->viewTransform(target.pointSize()).concatenating(AffineTransform::scale(scale, scale));
            impl_->draw(target.name, target.pixelWidth, target.pixelHeight, view, scene->backgroundColor());
        }
    } else {
        auto& f = gl::functions();
        f.glBindFramebuffer(GL_FRAMEBUFFER, target.name);
        f.glViewport(0, 0, target.pixelWidth, target.pixelHeight);
        f.glClearColor(0, 0, 0, 1);
        f.glClear(GL_COLOR_BUFFER_BIT);
    }
    surface.present();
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
    if (frame.isEmpty() || !std::isfinite(frame.width()) || !std::isfinite(frame.height())) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale))
        throw gpu::GpuError(gpu::GpuErrorCode::badTargetSize, "texture scale " + std::to_string(scale));
    int pw = int(std::ceil(frame.width() * scale - 1e-9));
    int ph = int(std::ceil(frame.height() * scale - 1e-9));
    gpu::RenderTarget target(std::max(pw, 1), std::max(ph, 1), scale);
    render(node, AffineTransform::translation(-frame.minX(), -frame.minY()), target);
    return scene::Texture::fromBitmap(target.readBack());
}

} // namespace platform::render
