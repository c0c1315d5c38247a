#include "Platform/Render/Renderer.hpp"

#include "Platform/Render/GlApi.hpp"
#include "Platform/Render/LabelRaster.hpp"
#include "Platform/Render/QuadBatch.hpp"
#include "Platform/Render/RenderError.hpp"
#include "Platform/Render/RenderTarget.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Render/ShaderSource.hpp"
#include "Platform/Render/ShapeRaster.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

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

// The largest stretch of a transform, so a raster is never magnified.
double deviceScaleOf(const AffineTransform& t)
{
    return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

// A GL texture of the shared context, deleted with its owner unless the context was lost.
struct GlTexture {
    unsigned name = 0;
    std::uint64_t generation = 0;
    int width = 0, height = 0;

    GlTexture() = default;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    ~GlTexture()
    {
        if (name && RenderContext::shared().generation() == generation && QOpenGLContext::currentContext())
            gl::functions().glDeleteTextures(1, &name);
    }

    void upload(const graphics::Bitmap& bitmap, bool linear)
    {
        auto& f = gl::functions();
        if (!name) {
            f.glGenTextures(1, &name);
            generation = RenderContext::shared().generation();
        }
        f.glActiveTexture(GL_TEXTURE0 + shader_source::uploadUnit);
        f.glBindTexture(GL_TEXTURE_2D, name);
        f.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Bitmap rows start at the bottom, as GL's do: no flip.
        if (bitmap.width() == width && bitmap.height() == height) {
            f.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                              bitmap.data());
        } else {
            width = bitmap.width();
            height = bitmap.height();
            f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           bitmap.data());
        }
        setFilter(linear);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    void setFilter(bool linear)
    {
        auto& f = gl::functions();
        GLint mode = linear ? GL_LINEAR : GL_NEAREST;
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    }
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
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&](const void* data, size_t n) {
            auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < n; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        for (const auto& e : path.elements()) {
            mix(&e.kind, sizeof e.kind);
            for (int i = 0; i < e.pointCount(); ++i)
                mix(&e.points[i], sizeof(Point));
        }
        double numbers[] = {lineWidth, miterLimit, glowWidth, scale};
        mix(numbers, sizeof numbers);
        int flags[] = {int(cap), int(join), antialiased, filled, stroked};
        mix(flags, sizeof flags);
        return h;
    }
};

// One rasterised shape, shared by every node that draws the same path and style.
struct Coverage {
    ShapeKey key;
    Rect bounds;  // shape coordinates the texture spans
    Rect pathBox; // the path's bounding box, which fill shaders span
    GlTexture texture;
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
    std::shared_ptr<GlTexture> texture;
    std::uint64_t lastFrame = 0;

    bool matches(const scene::LabelNode& l, double s) const
    {
        return scale == s && fontSize == l.fontSize() && letterSpacing == l.letterSpacing() &&
               horizontal == l.horizontalAlignment() && vertical == l.verticalAlignment() &&
               text == l.text() && fontName == l.fontName();
    }
};

struct ImageSlot {
    GlTexture texture;
    bool linear = true;
    std::uint64_t lastFrame = 0;
};

// Everything that forces a new draw call when it changes.
struct BatchState {
    ShaderProgram* program = nullptr;
    const scene::Shader* shader = nullptr; // its uniforms are per node
    unsigned texture = 0;
    unsigned coverage = 0;
    BlendMode blend = BlendMode::alpha;

    friend bool operator==(const BatchState&, const BatchState&) = default;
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

struct Renderer::Impl {
    ShaderCache shaders;
    QuadBatch batch;
    scene::DrawList list;
    FrameStats stats;
    std::uint64_t frame = 0;
    std::uint64_t generation = 0;
    Clock::time_point start = Clock::now();

    std::unordered_map<const Node*, ShapeSlot> shapes;
    std::unordered_map<std::uint64_t, std::weak_ptr<Coverage>> coverages;
    std::unordered_map<const Node*, LabelSlot> labels;
    std::unordered_map<std::uint64_t, ImageSlot> images;
    std::unordered_map<std::uint64_t, ShaderProgram*> programs;                       // by shader id
    std::unordered_map<ShaderProgram*, std::pair<std::uint64_t, float>> programFrame; // time set, mask
    GlTexture white;

    // The frame being drawn.
    AffineTransform toPixels;
    int width = 0, height = 0;
    BatchState state;
    bool stateValid = false;
    bool maskPass = false;

    void beginFrame();
    void draw(unsigned framebuffer, int pixelWidth, int pixelHeight, const AffineTransform& toPixels,
              graphics::Color clear);
    void applyCrop(int crop);
    void drawItem(const DrawItem& item);
    void addQuad(const DrawItem& item, Rect local, Rect sample, Rect shaderBox, const BatchState& want,
                 QuadVertex base);
    void setState(const BatchState& want);
    void flush();
    void sweep();

    ShaderProgram* programFor(const std::shared_ptr<scene::Shader>& shader);
    unsigned imageTexture(const scene::Texture& texture);
    const Coverage* coverageFor(const scene::ShapeNode& shape, double scale);
    const LabelSlot* labelFor(const scene::LabelNode& label, double scale);
};

void Renderer::Impl::beginFrame()
{
    auto& context = RenderContext::shared();
    if (context.generation() != generation) {
        // Everything GL held died with the old context; forget it without deleting.
        for (auto& [_, slot] : images)
            slot.texture.name = 0;
        for (auto& [_, slot] : shapes)
            if (slot.coverage) slot.coverage->texture.name = 0;
        for (auto& [_, slot] : labels)
            if (slot.texture) slot.texture->name = 0;
        images.clear();
        shapes.clear();
        coverages.clear();
        labels.clear();
        programs.clear();
        programFrame.clear();
        shaders.abandon();
        batch.abandon();
        white.name = 0;
        white.width = white.height = 0;
        generation = context.generation();
    }
    if (!white.name) {
        graphics::Bitmap one(1, 1);
        one.at(0, 0) = {255, 255, 255, 255};
        white.upload(one, false);
    }
    ++frame;
    stats = {};
}

void Renderer::Impl::draw(unsigned framebuffer, int pixelWidth, int pixelHeight,
                          const AffineTransform& pixels, graphics::Color clear)
{
    auto& f = gl::functions();
    width = pixelWidth;
    height = pixelHeight;
    toPixels = pixels;
    stateValid = false;
    maskPass = false;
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
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    int crop = -1;
    std::uint64_t callsBefore = batch.drawCalls();
    for (const DrawItem& item : list.items()) {
        if (item.crop != crop) {
            flush();
            applyCrop(item.crop);
            crop = item.crop;
        }
        drawItem(item);
    }
    flush();
    f.glDisable(GL_STENCIL_TEST);
    stats.drawCalls = int(batch.drawCalls() - callsBefore);
    if (frame % sweepInterval == 0) sweep();
}

// Builds the stencil of a crop chain: level k holds where the first k masks all cover.
void Renderer::Impl::applyCrop(int crop)
{
    auto& f = gl::functions();
    if (crop < 0) {
        f.glDisable(GL_STENCIL_TEST);
        return;
    }
    int chain[64];
    int depth = 0;
    for (int c = crop; c >= 0 && depth < 64; c = list.crops()[size_t(c)].parent)
        chain[depth++] = c;
    f.glEnable(GL_STENCIL_TEST);
    f.glStencilMask(0xFF);
    f.glClear(GL_STENCIL_BUFFER_BIT);
    f.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    maskPass = true;
    for (int level = 0; level < depth; ++level) {
        const auto& context = list.crops()[size_t(chain[depth - 1 - level])];
        // Equal-to-level passes once per pixel, so overlapping mask pieces count once.
        f.glStencilFunc(GL_EQUAL, level, 0xFF);
        f.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        for (size_t i = context.maskBegin; i < context.maskEnd; ++i)
            drawItem(list.maskItems()[i]);
        flush();
    }
    maskPass = false;
    stateValid = false;
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glStencilFunc(GL_EQUAL, depth, 0xFF);
    f.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

ShaderProgram* Renderer::Impl::programFor(const std::shared_ptr<scene::Shader>& shader)
{
    if (!shader) return &shaders.builtin();
    auto found = programs.find(shader->id());
    if (found != programs.end()) return found->second;
    ShaderProgram* program = shaders.program(shader->source());
    // A failed source was reported once by the cache; its nodes draw with the built-in shading.
    if (!program) program = &shaders.builtin();
    programs.emplace(shader->id(), program);
    return program;
}

unsigned Renderer::Impl::imageTexture(const scene::Texture& texture)
{
    if (texture.image().isEmpty()) return 0;
    bool linear = texture.filteringMode() == scene::FilteringMode::linear;
    auto& slot = images[texture.imageId()];
    if (!slot.texture.name) {
        slot.texture.upload(texture.image(), linear);
        slot.linear = linear;
    } else if (slot.linear != linear) {
        gl::functions().glActiveTexture(GL_TEXTURE0 + shader_source::uploadUnit);
        gl::functions().glBindTexture(GL_TEXTURE_2D, slot.texture.name);
        slot.texture.setFilter(linear);
        slot.linear = linear;
    }
    slot.lastFrame = frame;
    return slot.texture.name;
}

const Coverage* Renderer::Impl::coverageFor(const scene::ShapeNode& shape, double scale)
{
    auto& slot = shapes[&shape];
    auto owner = slot.owner.lock();
    slot.lastFrame = frame;
    if (owner.get() == &shape && slot.revision == shape.revision() && slot.scale == scale)
        return slot.coverage.get();
    slot.owner = shape.weak_from_this();
    slot.revision = shape.revision();
    slot.scale = scale;
    ShapeKey key = ShapeKey::of(shape, scale);
    // Unchanged coverage (only colours moved) keeps its raster.
    if (slot.coverage && slot.coverage->key == key) return slot.coverage.get();
    std::uint64_t hash = key.hash();
    if (auto shared = coverages[hash].lock(); shared && shared->key == key) {
        slot.coverage = shared;
        return shared.get();
    }
    auto began = Clock::now();
    ShapeRaster raster = rasteriseShape(shape, scale);
    stats.rasterSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    ++stats.shapesRasterised;
    if (raster.coverage.isEmpty()) {
        slot.coverage.reset();
        return nullptr;
    }
    // A node that reshapes every frame reuses its own texture when nobody shares it.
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
    made->texture.upload(raster.coverage, true);
    coverages[hash] = made;
    slot.coverage = made;
    return made.get();
}

const LabelSlot* Renderer::Impl::labelFor(const scene::LabelNode& label, double scale)
{
    auto& slot = labels[&label];
    slot.lastFrame = frame;
    if (slot.owner.lock().get() == &label && slot.matches(label, scale))
        return slot.texture ? &slot : nullptr;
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
    if (raster.image.isEmpty()) {
        slot.texture.reset();
        return nullptr;
    }
    if (!slot.texture || slot.texture.use_count() > 1) slot.texture = std::make_shared<GlTexture>();
    slot.texture->upload(raster.image, true);
    slot.bounds = raster.bounds;
    return &slot;
}

void Renderer::Impl::drawItem(const DrawItem& item)
{
    const Node& node = *item.node;
    AffineTransform m = item.transform.concatenating(toPixels);
    QuadVertex base;
    base.alpha = float(item.alpha);
    BatchState want;
    want.blend = item.blendMode;
    want.texture = white.name;
    Rect unit{0, 0, 1, 1};

    switch (node.kind()) {
    case Node::Kind::sprite: {
        const auto& sprite = static_cast<const scene::SpriteNode&>(node);
        auto size = sprite.size();
        if (!(size.width != 0 && size.height != 0)) return;
        auto color = sprite.color();
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue);
        base.a = float(color.alpha);
        base.blendFactor = float(std::clamp(sprite.colorBlendFactor(), 0.0, 1.0));
        Rect sample = unit;
        if (const auto& texture = sprite.texture()) {
            want.texture = imageTexture(*texture);
            if (!want.texture) return;
            sample = texture->textureRect();
            base.kind = shader_source::kindTexture;
        } else {
            base.kind = shader_source::kindColor;
            if (color.alpha <= 0 && !sprite.shader()) return;
        }
        want.program = programFor(sprite.shader());
        want.shader = sprite.shader().get();
        auto anchor = sprite.anchorPoint();
        Rect local{-anchor.x * size.width, -anchor.y * size.height, size.width, size.height};
        addQuad(item, local, sample, local, want, base);
        return;
    }
    case Node::Kind::shape: {
        const auto& shape = static_cast<const scene::ShapeNode&>(node);
        if (shape.path().isEmpty()) return;
        const Coverage* coverage = coverageFor(shape, bucketedScale(deviceScaleOf(m)));
        if (!coverage) return;
        auto fill = shape.fillColor(), stroke = shape.strokeColor();
        base.r = float(fill.red), base.g = float(fill.green), base.b = float(fill.blue),
        base.a = float(fill.alpha);
        if (shape.isStroked()) {
            base.sr = float(stroke.red), base.sg = float(stroke.green), base.sb = float(stroke.blue);
            base.sa = float(stroke.alpha);
        }
        base.kind = shader_source::kindShape;
        want.coverage = coverage->texture.name;
        want.program = programFor(shape.fillShader());
        want.shader = shape.fillShader().get();
        addQuad(item, coverage->bounds, unit, coverage->pathBox, want, base);
        return;
    }
    case Node::Kind::label: {
        const auto& label = static_cast<const scene::LabelNode&>(node);
        auto color = label.fontColor();
        if (color.alpha <= 0) return;
        const LabelSlot* slot = labelFor(label, bucketedScale(deviceScaleOf(m)));
        if (!slot) return;
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue), base.a = 1;
        base.alpha *= float(color.alpha);
        base.blendFactor = 1;
        base.kind = shader_source::kindTexture;
        want.texture = slot->texture->name;
        want.program = &shaders.builtin();
        addQuad(item, slot->bounds, unit, slot->bounds, want, base);
        return;
    }
    default:
        return;
    }
}

void Renderer::Impl::addQuad(const DrawItem& item, Rect local, Rect sample, Rect shaderBox,
                             const BatchState& want, QuadVertex base)
{
    AffineTransform m = item.transform.concatenating(toPixels);
    Point corners[4] = {
        m.apply(Point{local.minX(), local.minY()}), m.apply(Point{local.maxX(), local.minY()}),
        m.apply(Point{local.minX(), local.maxY()}), m.apply(Point{local.maxX(), local.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    ++stats.items;
    if (x1 <= 0 || y1 <= 0 || x0 >= width || y0 >= height || !(x0 == x0 && y0 == y0)) {
        ++stats.culled;
        return;
    }
    if (!stateValid || !(state == want)) setState(want);

    double sw = shaderBox.width() > 0 ? shaderBox.width() : 1,
           sh = shaderBox.height() > 0 ? shaderBox.height() : 1;
    QuadVertex v[4];
    for (int i = 0; i < 4; ++i) {
        double fx = (i & 1) ? 1 : 0, fy = (i & 2) ? 1 : 0;
        v[i] = base;
        v[i].x = float(corners[i].x / width * 2 - 1);
        v[i].y = float(corners[i].y / height * 2 - 1);
        v[i].s = float(sample.minX() + fx * sample.width());
        v[i].t = float(sample.minY() + fy * sample.height());
        double lx = local.minX() + fx * local.width(), ly = local.minY() + fy * local.height();
        v[i].u = float((lx - shaderBox.minX()) / sw);
        v[i].v = float((ly - shaderBox.minY()) / sh);
    }
    batch.add(v[0], v[1], v[2], v[3]);
}

void Renderer::Impl::setState(const BatchState& want)
{
    flush();
    auto& f = gl::functions();
    bool newProgram = !stateValid || want.program != state.program;
    if (newProgram) f.glUseProgram(want.program->id());
    auto& [timeFrame, threshold] = programFrame[want.program];
    if (newProgram || timeFrame != frame) {
        if (timeFrame != frame) {
            float seconds = std::chrono::duration<float>(Clock::now() - start).count();
            f.glUniform1f(want.program->location("u_time"), seconds);
            timeFrame = frame;
        }
    }
    float wantThreshold = maskPass ? float(scene::CropNode::maskThreshold) : 0.0f;
    if (threshold != wantThreshold) {
        f.glUniform1f(want.program->location("u_mask_threshold"), wantThreshold);
        threshold = wantThreshold;
    }
    if (!stateValid || want.blend != state.blend) applyBlend(f, want.blend);
    if (!stateValid || want.texture != state.texture) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::textureUnit);
        f.glBindTexture(GL_TEXTURE_2D, want.texture);
    }
    if (!stateValid || want.coverage != state.coverage) {
        f.glActiveTexture(GL_TEXTURE0 + shader_source::coverageUnit);
        f.glBindTexture(GL_TEXTURE_2D, want.coverage ? want.coverage : white.name);
    }
    // A node's own uniforms are set with every draw of it: they may change between frames.
    if (want.shader) {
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
                unsigned name = uniform->texture() ? imageTexture(*uniform->texture()) : 0;
                f.glActiveTexture(GL_TEXTURE0 + unit);
                f.glBindTexture(GL_TEXTURE_2D, name ? name : white.name);
                f.glUniform1i(at, unit++);
                break;
            }
            }
        }
    }
    state = want;
    stateValid = true;
}

void Renderer::Impl::flush() { batch.flush(); }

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

Renderer::Renderer() : impl_(std::make_unique<Impl>()) { RenderContext::shared().makeCurrent(); }

Renderer::~Renderer()
{
    // GL objects are deleted while the context is current.
    try {
        RenderContext::shared().makeCurrent();
    } catch (const RenderError&) {
    }
}

ShaderCache& Renderer::shaders() { return impl_->shaders; }

const FrameStats& Renderer::lastFrame() const { return impl_->stats; }

void Renderer::render(const scene::Scene& scene, RenderTarget& target)
{
    RenderContext::shared().makeCurrent();
    impl_->beginFrame();
    impl_->list.build(scene);
    double s = target.backingScale();
    auto view = scene.viewTransform(target.pointSize()).concatenating(AffineTransform::scale(s, s));
    impl_->draw(target.framebuffer(), target.pixelWidth(), target.pixelHeight(), view,
                scene.backgroundColor());
}

void Renderer::render(const scene::Node& root, const AffineTransform& rootTransform, RenderTarget& target)
{
    RenderContext::shared().makeCurrent();
    impl_->beginFrame();
    impl_->list.build(root, rootTransform);
    double s = target.backingScale();
    impl_->draw(target.framebuffer(), target.pixelWidth(), target.pixelHeight(), AffineTransform::scale(s, s),
                graphics::Color::clear());
}

void Renderer::renderToFramebuffer(const scene::Scene& scene, unsigned framebuffer, int pixelWidth,
                                   int pixelHeight, double backingScale)
{
    if (pixelWidth < 1 || pixelHeight < 1) return;
    impl_->beginFrame();
    impl_->list.build(scene);
    geometry::Size points{pixelWidth / backingScale, pixelHeight / backingScale};
    auto view = scene.viewTransform(points).concatenating(AffineTransform::scale(backingScale, backingScale));
    impl_->draw(framebuffer, pixelWidth, pixelHeight, view, scene.backgroundColor());
}

graphics::Bitmap Renderer::snapshot(const scene::Scene& scene, int pixelWidth, int pixelHeight,
                                    double backingScale)
{
    RenderTarget target(pixelWidth, pixelHeight, backingScale);
    render(scene, target);
    return target.readBack();
}

std::shared_ptr<scene::Texture> Renderer::textureFromNode(const scene::Node& node, double scale)
{
    Rect frame = node.accumulatedFrame(node);
    if (frame.isEmpty() || !std::isfinite(frame.width()) || !std::isfinite(frame.height())) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale))
        throw RenderError(RenderErrorCode::badTargetSize, "texture scale " + std::to_string(scale));
    int pw = int(std::ceil(frame.width() * scale - 1e-9));
    int ph = int(std::ceil(frame.height() * scale - 1e-9));
    RenderTarget target(std::max(pw, 1), std::max(ph, 1), scale);
    render(node, AffineTransform::translation(-frame.minX(), -frame.minY()), target);
    return scene::Texture::fromBitmap(target.readBack());
}

} // namespace platform::render
