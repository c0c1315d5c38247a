/*
 * Keeps the still items of cached runs as ready-made layers, so that a frame can draw those layers
 * and its live items instead of the whole run. plan comes first: it hashes each run, compares the
 * result with the slot of the run's node and marks in skip_ the items that held layers already
 * show. bake follows with the prepared items, redraws layers that no longer hold and lists the
 * frame's steps, with layers and live items interleaved by level. sweep then forgets slots that
 * went unused or lost their node.
 */
#include "Private/DrawingCache.hpp"

#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Render/ShaderSource.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace platform::render {

using geometry::AffineTransform;
using geometry::Rect;
using scene::DrawItem;
using scene::Node;

namespace {

// Pixels a layer's tiles measure: small enough that the thin strips over live items stay thin.
constexpr int tileSide = 8;
// Antialiasing reaches about a pixel past a shape's or sprite's box.
constexpr double bleed = 1.5;
// Beyond this many subpaths a shape is measured by its whole box.
constexpr size_t subpathLimit = 4096;

// Folds values into one 64-bit signature, in an order that matters. Signatures stand in for the
// data when a slot is checked, so whatever changes the baked picture has to be mixed in, or an old
// layer would stay in use.
struct Hash {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void mix(std::uint64_t v)
    {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    // Doubles are mixed by their bits, so 0.0 and -0.0 differ; that can cost an extra bake but
    // does not hide a change.
    void mix(double d)
    {
        std::uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        mix(v);
    }
    void mix(int v) { mix(std::uint64_t(std::int64_t(v))); }
    void mix(const void* p) { mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
    // The length goes in first, so that neighbouring strings cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    void mix(std::string_view s)
    {
        mix(std::uint64_t(s.size()));
        for (char c : s)
            mix(std::uint64_t(std::uint8_t(c)));
    }
    void mix(graphics::Color c) { mix(c.red), mix(c.green), mix(c.blue), mix(c.alpha); }
    // A GPU image changes its pixels, or is remade, under the same texture.
    void mix(const scene::Texture& t)
    {
        mix(t.id());
        if (const auto& image = t.gpuImage()) mix(image->contentVersion());
    }
    // The run's whole-pixel offset is taken out of the translation, so a run that moves by whole
    // pixels keeps its signature. With tx 130.25 and ox 130, 0.25 is mixed, and the same after a
    // move to 135.25 with ox 135.
    void mixTransform(const AffineTransform& m, int ox, int oy)
    {
        mix(m.a), mix(m.b), mix(m.c), mix(m.d), mix(m.tx - ox), mix(m.ty - oy);
    }
    void mixShader(const scene::Shader* shader)
    {
        // The pointer is mixed even when null, so that gaining or losing a shader changes the
        // signature.
        mix(shader);
        if (!shader) return;
        for (const auto& u : shader->uniforms()) {
            mix(int(u->type()));
            for (double v : u->components())
                mix(v);
            if (const auto& t = u->texture()) mix(*t);
        }
    }
};

// The comparisons are strict: rectangles that share only an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The pixels an item may touch, as one or more device rectangles.
void footprint(const DrawItem& item, const AffineTransform& toPixels, std::vector<Rect>& out)
{
    const Node& node = *item.node;
    AffineTransform m = item.transform.concatenating(toPixels);
    auto add = [&](Rect local) {
        // An item with a null box adds no rectangle, so it touches nothing and cannot raise the
        // level of another item.
        if (local.isNull()) return;
        out.push_back(m.apply(local).insetBy(-bleed, -bleed));
    };
    switch (node.kind()) {
    case Node::Kind::sprite: {
        const auto& sprite = static_cast<const scene::SpriteNode&>(node);
        auto size = sprite.size();
        auto anchor = sprite.anchorPoint();
        // A negative size flips the rectangle; standardized gives it positive sides again before
        // the bleed is added.
        add(Rect{-anchor.x * size.width, -anchor.y * size.height, size.width, size.height}.standardized());
        return;
    }
    case Node::Kind::label: {
        const auto& label = static_cast<const scene::LabelNode&>(node);
        add(label.contentBounds().insetBy(-label.fontSize() * 0.2, -label.fontSize() * 0.2));
        return;
    }
    case Node::Kind::shape: {
        const auto& shape = static_cast<const scene::ShapeNode&>(node);
        double reach = shape.isStroked() ? 2 * shape.lineWidth() + shape.glowWidth() : 0;
        // An infinite or NaN line width would spoil the box and every overlap test made with it,
        // so the extra reach is dropped.
        if (!std::isfinite(reach)) reach = 0;
        const auto& elements = shape.path().elements();
        size_t subpaths = 0;
        for (const auto& e : elements)
            subpaths += e.kind == geometry::PathElement::Kind::move;
        if (subpaths <= 1 || subpaths > subpathLimit) {
            add(shape.contentBounds().insetBy(-reach, -reach));
            return;
        }
        // Batched marks: each subpath on its own, so a row of bolts is not one big box.
        Rect box = Rect::null();
        for (const auto& e : elements) {
            // A move starts the next subpath, so the box gathered up to here is complete; the last
            // one has no move after it and is added behind the loop.
            if (e.kind == geometry::PathElement::Kind::move && !box.isNull()) {
                add(box.insetBy(-reach, -reach));
                box = Rect::null();
            }
            for (int i = 0; i < e.pointCount(); ++i)
                box = box.united(e.points[size_t(i)]);
        }
        add(box.insetBy(-reach, -reach));
        return;
    }
    default:
        return;
    }
}

// Mixes what decides the look of a still item: its node, place, alpha, blending and crop, then the
// properties of its kind. A new property that changes how such a node is drawn has to be added
// here too. A shape's path and colours are not read; its revision stands for them.
void hashStatic(Hash& h, const DrawItem& item, const AffineTransform& toPixels, int ox, int oy)
{
    const Node& node = *item.node;
    h.mix(node.serial());
    h.mixTransform(item.transform.concatenating(toPixels), ox, oy);
    h.mix(item.alpha);
    h.mix(int(item.blendMode));
    h.mix(item.crop);
    switch (node.kind()) {
    case Node::Kind::sprite: {
        const auto& s = static_cast<const scene::SpriteNode&>(node);
        h.mix(s.color());
        h.mix(s.colorBlendFactor());
        h.mix(s.size().width), h.mix(s.size().height);
        h.mix(s.anchorPoint().x), h.mix(s.anchorPoint().y);
        if (const auto& t = s.texture()) {
            h.mix(*t);
            // The filtering mode is mixed apart from the texture, since the Hash overload for
            // textures covers only the id and the content version.
            h.mix(int(t->filteringMode()));
        }
        h.mixShader(s.shader().get());
        return;
    }
    case Node::Kind::shape: {
        const auto& s = static_cast<const scene::ShapeNode&>(node);
        h.mix(s.revision());
        h.mixShader(s.fillShader().get());
        h.mixShader(s.strokeShader().get());
        return;
    }
    case Node::Kind::label: {
        const auto& l = static_cast<const scene::LabelNode&>(node);
        h.mix(std::string_view(l.text()));
        h.mix(std::string_view(l.fontName()));
        h.mix(l.fontSize()), h.mix(l.letterSpacing());
        h.mix(l.fontColor());
        h.mix(int(l.horizontalAlignment())), h.mix(int(l.verticalAlignment()));
        return;
    }
    default:
        return;
    }
}

// A crop's masks take part in the picture of the static items it clips; each crop of the chain is
// hashed once a frame (`seen` holds one entry per crop of the list).
void hashCrop(Hash& h, const scene::DrawList& list, int crop, const AffineTransform& toPixels, int ox, int oy,
              std::vector<char>& seen)
{
    h.mix(crop);
    for (int c = crop; c >= 0 && !seen[size_t(c)]; c = list.crops()[size_t(c)].parent) {
        seen[size_t(c)] = 1;
        const auto& context = list.crops()[size_t(c)];
        h.mix(c);
        h.mix(context.node->serial());
        for (size_t i = context.maskBegin; i < context.maskEnd; ++i)
            hashStatic(h, list.maskItems()[i], toPixels, ox, oy);
    }
}

} // namespace

// Covers the rectangles with tile-aligned pieces that do not overlap, which matters because a
// blended pixel drawn twice would come out too strong. With tile 8 and a target 20 by 8, a
// rectangle from x 5 to 17 marks columns 0 to 2 and gives one piece from 0 to 20, cut at the
// target's edge.
void DrawingCache::coverWithTiles(std::span<const Rect> rects, int width, int height, int tile,
                                  std::vector<Rect>& out)
{
    out.clear();
    if (width < 1 || height < 1 || tile < 1) return;
    const int columns = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
    std::vector<char> marked(size_t(columns) * size_t(rows), 0);
    for (const Rect& r : rects) {
        // Edges that are not finite cannot be turned into tile numbers, so such a rectangle is
        // left out.
        if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.maxX()) || !std::isfinite(r.minY()) ||
            !std::isfinite(r.maxY()))
            continue;
        int c0 = std::max(0, int(std::floor(r.minX() / tile))),
            c1 = std::min(columns, int(std::ceil(r.maxX() / tile)));
        int r0 = std::max(0, int(std::floor(r.minY() / tile))),
            r1 = std::min(rows, int(std::ceil(r.maxY() / tile)));
        // The end is raised to c0 where the rectangle lies beside the target, which makes the
        // range empty instead of backwards.
        for (int y = r0; y < r1; ++y)
            std::fill(marked.begin() + y * columns + c0, marked.begin() + y * columns + std::max(c0, c1), 1);
    }
    // Runs of marked tiles along each row; a run equal to one in the row below grows it upwards.
    struct Open {
        int c0, c1, r0;
    };
    std::vector<Open> open, next;
    auto close = [&](const Open& o, int r1) {
        double x0 = o.c0 * tile, x1 = std::min(o.c1 * tile, width);
        double y0 = o.r0 * tile, y1 = std::min(r1 * tile, height);
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // The loop goes one row past the last. That row has no runs, so it closes every piece still
    // open.
    for (int y = 0; y <= rows; ++y) {
        next.clear();
        for (int c = 0; y < rows && c < columns;) {
            if (!marked[size_t(y) * columns + c]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < columns && marked[size_t(y) * columns + c])
                ++c;
            // Both ends must match. A run that is wider or narrower than the one above starts a
            // new piece, so the pieces stay rectangles.
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Open& o) { return o.c0 == start && o.c1 == c; });
            if (same != open.end()) {
                next.push_back(*same);
                same->c0 = -1; // taken over
            } else {
                next.push_back({start, c, y});
            }
        }
        // A run that nobody took over ended with the row above, so y is its lower edge.
        for (const Open& o : open)
            if (o.c0 >= 0) close(o, y);
        std::swap(open, next);
    }
}

// Gives still items even levels and live items odd ones, so that drawing level by level keeps the
// order of items that overlap. An item starts from the highest level among the earlier items it
// touches and goes up by one if that level is of the wrong kind. A still item, a live one over it
// and a still one over both get 0, 1 and 2; a still item that touches nothing live stays at 0.
// `offsets` needs one entry more than `live`, to close the last item's range.
void DrawingCache::assignLevels(std::span<const Rect> footprints, std::span<const size_t> offsets,
                                const std::vector<char>& live, std::vector<int>& levels)
{
    const size_t n = live.size();
    levels.assign(n, 0);
    // Items above level 0 are the only ones that can lift a later item, so the others are not kept
    // for comparison.
    std::vector<size_t> raised;
    std::vector<Rect> boxes(n, Rect::null());
    for (size_t i = 0; i < n; ++i)
        for (size_t k = offsets[i]; k < offsets[i + 1]; ++k)
            boxes[i] = boxes[i].united(footprints[k]);
    auto touches = [&](size_t a, size_t b) {
        // The joined boxes rule out most far-apart pairs before the rectangles are compared one by
        // one.
        if (!overlaps(boxes[a], boxes[b])) return false;
        for (size_t p = offsets[a]; p < offsets[a + 1]; ++p)
            for (size_t q = offsets[b]; q < offsets[b + 1]; ++q)
                if (overlaps(footprints[p], footprints[q])) return true;
        return false;
    };
    for (size_t i = 0; i < n; ++i) {
        int level = live[i] ? 1 : 0;
        // The level is compared first, so the costlier overlap test runs only where it could
        // change the result.
        for (size_t r : raised)
            if (levels[r] > level && touches(r, i)) level = levels[r];
        bool odd = level % 2 == 1;
        if (odd != bool(live[i])) ++level;
        levels[i] = level;
        if (level > 0) raised.push_back(i);
    }
}

// Lays the footprints of the run's items end to end; item k owns the entries from offsets_[k] up
// to offsets_[k + 1]. The results are overwritten by the next run measured, so they have to be
// used or copied before that.
void DrawingCache::measure(const scene::DrawList& list, const Run& run, const AffineTransform& toPixels)
{
    footprints_.clear();
    offsets_.clear();
    live_.clear();
    for (size_t i = run.begin; i < run.end; ++i) {
        const DrawItem& item = list.items()[i];
        offsets_.push_back(footprints_.size());
        footprint(item, toPixels, footprints_);
        // Items with other blending do not compose through a layer: they are drawn live.
        live_.push_back(item.live || item.blendMode != scene::BlendMode::alpha);
    }
    // The closing entry gives the last item an end, and an empty run a valid table.
    offsets_.push_back(footprints_.size());
    assignLevels(footprints_, offsets_, live_, levels_);
}

// Decides before items are prepared which runs can use their stored layers. Items are skipped only
// in runs that hold; in the others all stay unskipped, because bakeRun needs the still ones
// prepared.
void DrawingCache::plan(const scene::DrawList& list, const AffineTransform& toPixels, int width, int height,
                        std::uint64_t frame, std::optional<graphics::Color> clearedTo, bool bakeLayers)
{
    width_ = width;
    height_ = height;
    clearedTo_ = clearedTo.value_or(graphics::Color::clear());
    const auto& items = list.items();
    skip_.assign(items.size(), 0);
    cropSeen_.assign(list.crops().size(), 0);
    runs_.clear();
    // With no runs listed, bake passes all items through one by one.
    if (!bakeLayers) return;
    for (const scene::CacheContext& context : list.caches()) {
        if (context.begin >= context.end) continue;
        Run run;
        run.begin = context.begin;
        run.end = context.end;
        run.crop = context.crop;
        AffineTransform root = context.transform.concatenating(toPixels);
        // Whole pixels of the run's place; far off any target a move is never reused.
        auto whole = [](double v) { return std::abs(v) < 1e9 ? int(std::floor(v + 1e-7)) : 0; };
        // The small nudge in `whole` absorbs rounding, so 129.99999999 counts as pixel 130 and not
        // 129.
        run.offsetX = whole(root.tx);
        run.offsetY = whole(root.ty);

        // Copied only over the clear colour, unclipped, as the frame's first pixels.
        run.copiesBase = clearedTo && run.begin == 0 && run.crop < 0;
        Hash statics, lives;
        statics.mix(width), statics.mix(height);
        statics.mix(int(run.copiesBase));
        if (run.copiesBase) statics.mix(*clearedTo);
        // -2 matches no item's crop, not even -1 for none, so the first still item has its crop
        // hashed.
        int crop = -2;
        for (size_t i = run.begin; i < run.end; ++i) {
            const DrawItem& item = items[i];
            bool live = item.live || item.blendMode != scene::BlendMode::alpha;
            if (live) {
                // Only a live item's position in the run, transform and box are mixed: these can
                // change the levels. Its colours or texture may change freely, since it is drawn
                // anew anyway.
                lives.mix(std::uint64_t(i - run.begin));
                lives.mixTransform(item.transform.concatenating(toPixels), run.offsetX, run.offsetY);
                Rect box = item.node->contentBounds();
                if (const auto* sprite = item.node->as<scene::SpriteNode>())
                    box = {-sprite->anchorPoint().x * sprite->size().width,
                           -sprite->anchorPoint().y * sprite->size().height, sprite->size().width,
                           sprite->size().height};
                if (!box.isNull()) {
                    lives.mix(box.minX()), lives.mix(box.minY()), lives.mix(box.width()),
                        lives.mix(box.height());
                }
                // The still signature notes where live items stand, so an item that turns live or
                // still forces a bake.
                statics.mix(std::uint64_t(i - run.begin));
                continue;
            }
            if (item.crop != crop) {
                hashCrop(statics, list, item.crop, toPixels, run.offsetX, run.offsetY, cropSeen_);
                crop = item.crop;
            }
            hashStatic(statics, item, toPixels, run.offsetX, run.offsetY);
        }
        run.staticSignature = statics.h;
        run.liveSignature = lives.h;

        Slot& slot = slots_[context.node];
        // Slots are found by node address, which a new node may get after the old one is gone. The
        // weak pointer shows this: it then no longer locks to this node, and the slot starts
        // afresh.
        if (slot.owner.lock().get() != context.node) {
            slot = Slot{};
            slot.owner = context.node->weak_from_this();
        }
        slot.lastFrame = frame;
        bool moved = run.offsetX != slot.offsetX || run.offsetY != slot.offsetY;
        // After a move the layers can be reused only if the still picture lay wholly on the
        // target; a part cut off at the edge was not baked and would be missing once it came into
        // view.
        run.holds = slot.baked && slot.width == width && slot.height == height &&
                    slot.staticSignature == run.staticSignature && (!moved || slot.onTarget);
        if (run.holds && slot.liveSignature != run.liveSignature) {
            // Live items moved: the layers hold while every item keeps its level.
            measure(list, run, toPixels);
            // Equal levels mean the same split into layers, so only the signature is renewed,
            // which spares the measuring next time if nothing moves again.
            if (levels_ == slot.levels)
                slot.liveSignature = run.liveSignature;
            else
                run.holds = false;
        }
        // bake follows this pointer into slots_, so sweep must not run between plan and bake.
        run.slot = &slot;
        if (run.holds)
            for (size_t i = run.begin; i < run.end; ++i)
                if (slot.levels[i - run.begin] % 2 == 0) skip_[i] = 1;
        runs_.push_back(run);
    }
}

// Draws the still items of one run into a layer for each even level and fills the slot. On a GPU
// error it returns false, and bake then draws the run's items directly.
bool DrawingCache::bakeRun(const scene::DrawList& list, Run& run, const std::vector<PreparedItem>& items,
                           const std::vector<PreparedItem>& masks, const AffineTransform& toPixels,
                           FrameRecorder& recorder, FrameReplay& replay, QuadBatch& batch,
                           const GpuImageCache& images, std::uint64_t frame, FrameStats& stats)
{
    Slot& slot = *run.slot;
    // Cleared before any work, so a bake that fails halfway leaves a slot that plan will not
    // accept in the next frame.
    slot.baked = false;
    measure(list, run, toPixels);
    int topStatic = 0;
    for (size_t k = 0; k < levels_.size(); ++k)
        if (levels_[k] % 2 == 0) topStatic = std::max(topStatic, levels_[k]);
    // Layer n holds level 2n: with a highest still level of 4 there are three layers. The base
    // layer exists even when it has no items.
    slot.layers.resize(size_t(topStatic / 2 + 1));
    Rect statics = Rect::null();
    try {
        for (size_t layer = 0; layer < slot.layers.size(); ++layer) {
            Layer& into = slot.layers[layer];
            bakeSteps_.clear();
            rects_.clear();
            for (size_t i = run.begin; i < run.end; ++i) {
                size_t k = i - run.begin;
                if (levels_[k] != int(layer) * 2) continue;
                bakeSteps_.push_back({&items[i], list.items()[i].crop});
                for (size_t f = offsets_[k]; f < offsets_[k + 1]; ++f) {
                    rects_.push_back(footprints_[f]);
                    statics = statics.united(footprints_[f]);
                }
            }
            coverWithTiles(rects_, width_, height_, tileSide, into.pieces);
            // A copied base layer is drawn from its own target; a blended one from its image, so its
            // target is only where it is drawn, and one such target serves every layer.
            const bool copied = layer == 0 && run.copiesBase;
            std::unique_ptr<gpu::RenderTarget>& target = copied ? into.target : scratch_;
            if (!copied) into.target.reset();
            // A target is made again only when there is none or the size of the frame has changed.
            if (!target || target->pixelWidth() != width_ || target->pixelHeight() != height_)
                target = std::make_unique<gpu::RenderTarget>(width_, height_, 1);
            recorder.record(list, bakeSteps_, masks, toPixels, width_, height_, batch, stats);
            // A copied base replaces what is on the screen, so it needs the clear colour behind
            // it. The others are blended and start transparent, so what lies below shows through.
            replay.replay(target->framebuffer(), copied ? clearedTo_ : graphics::Color::clear(),
                          recorder.commands(), batch, images, frame);
            // The picture has to leave scratch_ now, since the next layer is drawn into the same
            // target. A layer without pieces is never drawn and needs no image.
            if (!copied && !into.pieces.empty())
                into.image.upload(target->readBack(), gpu::ImageFilter::nearest);
        }
    } catch (const gpu::GpuError&) {
        // Without a layer the run is drawn item by item.
        slot.layers.clear();
        return false;
    }
    // The slot takes its new state only after all layers are done, so it never describes layers
    // that were not drawn.
    slot.levels = levels_;
    slot.staticSignature = run.staticSignature;
    slot.liveSignature = run.liveSignature;
    slot.offsetX = run.offsetX;
    slot.offsetY = run.offsetY;
    slot.width = width_;
    slot.height = height_;
    // The footprints carry the bleed; a box within it of the target is all on it.
    Rect reach{-bleed - 0.5, -bleed - 0.5, width_ + 2 * bleed + 1, height_ + 2 * bleed + 1};
    slot.copiesBase = run.copiesBase;
    // With a width of 800, footprints may run from -2 to 802 and still count as on the target,
    // since 1.5 pixels at either side are only bleed.
    slot.onTarget = statics.isNull() || (statics.minX() >= reach.minX() && statics.minY() >= reach.minY() &&
                                         statics.maxX() <= reach.maxX() && statics.maxY() <= reach.maxY());
    slot.baked = true;
    ++stats.cacheBakes;
    return true;
}

// Bakes the runs that do not hold, then builds steps_, the drawing order of the frame. It uses the
// runs, sizes and clear colour left by plan, so both calls must be given the same list and
// transform. The steps point into `items` and pieces_, which have to stay unchanged until the
// steps are drawn.
void DrawingCache::bake(const scene::DrawList& list, const std::vector<PreparedItem>& items,
                        const std::vector<PreparedItem>& masks, const AffineTransform& toPixels,
                        FrameRecorder& recorder, FrameReplay& replay, QuadBatch& batch,
                        const GpuImageCache& images, ShaderCache& shaders, std::uint64_t frame,
                        FrameStats& stats)
{
    for (Run& run : runs_)
        if (!run.holds)
            run.holds =
                bakeRun(list, run, items, masks, toPixels, recorder, replay, batch, images, frame, stats);

    // The layers' quads are made first, so the steps can point at them.
    size_t pieces = 0;
    for (const Run& run : runs_)
        if (run.holds)
            for (const Layer& layer : run.slot->layers)
                pieces += layer.pieces.size();
    pieces_.clear();
    // steps_ keeps pointers into pieces_. Room for all pieces is reserved here because growing the
    // vector would move them and leave those pointers dangling.
    pieces_.reserve(pieces);
    steps_.clear();
    const auto& drawn = list.items();
    size_t next = 0;
    for (size_t i = 0; i < drawn.size();) {
        // The walk needs the runs in list order and apart from each other: `next` waits for the
        // start of one run and moves on only when it is reached.
        if (next < runs_.size() && runs_[next].begin == i) {
            const Run& run = runs_[next++];
            if (run.holds) {
                const Slot& slot = *run.slot;
                int top = *std::max_element(slot.levels.begin(), slot.levels.end());
                // The layers were baked at the slot's offset. A run that moved from 130 to 135
                // without a new bake has its pieces shifted by 5 pixels.
                double dx = run.offsetX - slot.offsetX, dy = run.offsetY - slot.offsetY;
                // Levels are drawn from the bottom up, with list order kept inside a live level.
                // Items change places only where their footprints do not overlap, so the picture
                // stays the same.
                for (int level = 0; level <= top; ++level) {
                    if (level % 2 == 1) {
                        for (size_t k = run.begin; k < run.end; ++k)
                            if (slot.levels[k - run.begin] == level)
                                steps_.push_back({&items[k], drawn[k].crop});
                        continue;
                    }
                    const Layer& layer = slot.layers[size_t(level / 2)];
                    if (level == 0 && slot.copiesBase) {
                        for (const Rect& piece : layer.pieces) {
                            PreparedItem copy;
                            copy.outcome = PreparedItem::Outcome::copy;
                            copy.state.texture = layer.target->framebuffer().name;
                            copy.m = AffineTransform::translation(dx, dy);
                            copy.local = piece;
                            pieces_.push_back(copy);
                            // Crop -1 means no clipping, which fits because only a run without a
                            // crop copies its base.
                            steps_.push_back({&pieces_.back(), -1});
                        }
                        continue;
                    }
                    for (const Rect& piece : layer.pieces) {
                        PreparedItem quad;
                        quad.outcome = PreparedItem::Outcome::quad;
                        quad.state.program = &shaders.builtin(ProgramKind::texture);
                        quad.state.texture = layer.image.name();
                        quad.m = AffineTransform::translation(dx, dy);
                        quad.local = piece;
                        // The layer image is as large as the target, so dividing by the target's
                        // size gives the part under this piece.
                        quad.sample = {piece.minX() / width_, piece.minY() / height_, piece.width() / width_,
                                       piece.height() / height_};
                        quad.shaderBox = piece;
                        pieces_.push_back(quad);
                        steps_.push_back({&pieces_.back(), run.crop});
                    }
                }
                for (size_t k = run.begin; k < run.end; ++k)
                    stats.cachedItems += slot.levels[k - run.begin] % 2 == 0;
                i = run.end;
                continue;
            }
        }
        steps_.push_back({&items[i], drawn[i].crop});
        ++i;
    }
}

// The difference is unsigned, so `frame` must not lie before a slot's last use. With staleFrames
// 60, a slot last used in frame 100 goes in frame 161.
void DrawingCache::sweep(std::uint64_t frame, std::uint64_t staleFrames)
{
    std::erase_if(slots_, [&](const auto& entry) {
        return frame - entry.second.lastFrame > staleFrames || entry.second.owner.expired();
    });
}

} // namespace platform::render
