/*
 * Turns the items of a draw list into ready quads before drawing starts: transform, colours,
 * program, textures and sample area. prepare rasterises changed shapes, then walks the items in
 * order and sends each one that is not skipped, and the masks of its crops, through prepareItem.
 * That method asks the image, shape and label caches for what the node needs and picks a program
 * with programFor. Size, frame number and statistics are kept in members for the time of a prepare
 * call, so prepareItem depends on prepare having set them.
 */
#include "Private/FramePreparer.hpp"

#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"
#include "Private/FrameGeometry.hpp"
#include "Private/ShapeRaster.hpp"

#include <algorithm>

namespace platform::render {

using geometry::AffineTransform;
using geometry::Rect;
using scene::DrawItem;
using scene::Node;

// Items marked in `skip` get no quad; their entries stay so that the indices of items_ match those
// of the list. A given `skip` needs an entry for every item.
void FramePreparer::prepare(const scene::DrawList& list, const AffineTransform& toPixels, int width,
                            int height, std::uint64_t frame, FrameStats& stats, const std::vector<char>* skip)
{
    toPixels_ = toPixels;
    width_ = width;
    height_ = height;
    frame_ = frame;
    stats_ = &stats;
    shapes_.rasteriseChanged(list, toPixels, width, height, stats, skip);

    const auto& items = list.items();
    const auto& maskItems = list.maskItems();
    items_.resize(items.size());
    masks_.resize(maskItems.size());
    maskReady_.assign(maskItems.size(), false);
    int crop = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (skip && (*skip)[i]) {
            // items_ is reused between frames, so a skipped entry is reset or it would still hold
            // the quad of an earlier frame.
            items_[i] = {};
            continue;
        }
        // A crop's masks are drawn into the stencil when its first item comes.
        if (items[i].crop != crop && items[i].crop >= 0) {
            int chain[64];
            int depth = cropChain(list, items[i].crop, chain);
            for (int level = depth - 1; level >= 0; --level) {
                const auto& context = list.crops()[size_t(chain[level])];
                // Several crops can share a parent, and a crop can come back later in the list;
                // maskReady_ lets each mask be prepared once a frame.
                for (size_t m = context.maskBegin; m < context.maskEnd; ++m)
                    if (!maskReady_[m]) {
                        prepareItem(maskItems[m], masks_[m]);
                        maskReady_[m] = true;
                    }
            }
        }
        // Skipped items do not get here, so the masks are prepared at the first item of a crop
        // that is really drawn.
        crop = items[i].crop;
        prepareItem(items[i], items_[i]);
    }
}

// Ends in one of three ways: a quad to draw, nothing when the node has no content or a cache gives
// none, or culled. In the switch, `return` leaves the outcome as it stands and `break` leads to
// culled at the end.
void FramePreparer::prepareItem(const DrawItem& item, PreparedItem& out)
{
    using Outcome = PreparedItem::Outcome;
    // Written whole only for an item that draws, so the rest cost no copy.
    auto draw = [&](const AffineTransform& m, const BatchState& want, const QuadVertex& base, Rect local,
                    Rect sample, Rect shaderBox) {
        out.outcome = Outcome::quad;
        out.state = want;
        out.m = m;
        out.local = local, out.sample = sample, out.shaderBox = shaderBox;
        out.base = base;
    };
    out.outcome = Outcome::nothing;
    const Node& node = *item.node;
    AffineTransform m = item.transform.concatenating(toPixels_);
    QuadVertex base;
    base.alpha = float(item.alpha);
    BatchState want;
    want.blend = item.blendMode;
    want.texture = images_.white();
    Rect unit{0, 0, 1, 1};

    switch (node.kind()) {
    case Node::Kind::sprite: {
        const auto& sprite = static_cast<const scene::SpriteNode&>(node);
        auto size = sprite.size();
        if (!(size.width != 0 && size.height != 0)) return;
        auto anchor = sprite.anchorPoint();
        Rect local{-anchor.x * size.width, -anchor.y * size.height, size.width, size.height};
        // Tested before any cache is asked, so a sprite outside the target does not cause its
        // texture to be prepared.
        if (offTarget(m, local, width_, height_)) break;
        auto color = sprite.color();
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue);
        base.a = float(color.alpha);
        base.blendFactor = float(std::clamp(sprite.colorBlendFactor(), 0.0, 1.0));
        Rect sample = unit;
        auto kind = ProgramKind::color;
        if (const auto& texture = sprite.texture()) {
            auto placement = images_.prepare(*texture, frame_);
            if (!placement) return;
            want.texture = placement->texture;
            Rect placed = placement->unitRect, r = texture->textureRect();
            // The texture's own rectangle is fitted into the place its image was given. If that
            // place starts at 0.5 and is 0.25 wide, an inner start of 0.5 becomes 0.5 + 0.5 * 0.25
            // = 0.625.
            sample = {placed.minX() + r.minX() * placed.width(), placed.minY() + r.minY() * placed.height(),
                      r.width() * placed.width(), r.height() * placed.height()};
            kind = ProgramKind::texture;
        } else if (color.alpha <= 0 && !sprite.shader()) {
            // Without a texture or a shader, a fully transparent colour leaves no mark. A sprite
            // with a shader goes on, as the shader may make its own colour.
            break;
        }
        want.program = programFor(sprite.shader(), kind);
        want.shader = sprite.shader().get();
        if (want.shader) prepareUniformImages(*want.shader);
        draw(m, want, base, local, sample, local);
        return;
    }
    case Node::Kind::shape: {
        const auto& shape = static_cast<const scene::ShapeNode&>(node);
        if (shape.path().isEmpty()) return;
        if (offTarget(m, shape.contentBounds(), width_, height_)) break;
        const auto* coverage = shapes_.prepare(shape, bucketedScale(deviceScaleOf(m)), frame_, *stats_);
        if (!coverage) return;
        auto fill = shape.fillColor(), stroke = shape.strokeColor();
        base.r = float(fill.red), base.g = float(fill.green), base.b = float(fill.blue),
        base.a = float(fill.alpha);
        // Without a stroke the stroke colour is not copied, so the shape's strokeColor has no
        // effect on the quad.
        if (shape.isStroked()) {
            base.sr = float(stroke.red), base.sg = float(stroke.green), base.sb = float(stroke.blue);
            base.sa = float(stroke.alpha);
        }
        want.coverage = coverage->placed.texture();
        want.program = programFor(shape.fillShader(), ProgramKind::shape);
        want.shader = shape.fillShader().get();
        if (want.shader) prepareUniformImages(*want.shader);
        // The quad covers the raster's bounds, while the shader gets the path's own box, so the
        // two must not be swapped.
        draw(m, want, base, coverage->bounds, coverage->placed.unitRect(), coverage->pathBox);
        return;
    }
    case Node::Kind::label: {
        const auto& label = static_cast<const scene::LabelNode&>(node);
        auto color = label.fontColor();
        if (color.alpha <= 0) break;
        // Uses the same margin, a fifth of the font size, as the label footprint in DrawingCache,
        // so culling and layer coverage agree on a label's reach.
        Rect reach = label.contentBounds().insetBy(-label.fontSize() * 0.2, -label.fontSize() * 0.2);
        if (offTarget(m, reach, width_, height_)) break;
        const auto* slot = labels_.prepare(label, bucketedScale(deviceScaleOf(m)), frame_, *stats_);
        if (!slot) return;
        base.r = float(color.red), base.g = float(color.green), base.b = float(color.blue), base.a = 1;
        // The font colour's alpha joins the item's alpha, which is why base.a is 1: a colour alpha
        // of 0.5 on an item at 0.8 gives 0.4.
        base.alpha *= float(color.alpha);
        base.blendFactor = 1;
        want.texture = slot->placed.texture();
        want.program = &shaders_.builtin(ProgramKind::texture);
        draw(m, want, base, slot->bounds, slot->placed.unitRect(), slot->bounds);
        return;
    }
    default:
        return;
    }
    out.outcome = Outcome::culled;
}

gpu::Program* FramePreparer::programFor(const std::shared_ptr<scene::Shader>& shader, ProgramKind kind)
{
    if (!shader) return &shaders_.builtin(kind);
    // Four keys are set aside per shader, so its kinds do not collide while their values stay
    // below 4: id 5 with kind 2 gives 22.
    std::uint64_t key = shader->id() * 4 + std::uint64_t(kind);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second;
    gpu::Program* program = shaders_.program(shader->source(), kind);
    // A failed source was reported once by the cache; its nodes draw with the built-in shading.
    if (!program) program = &shaders_.builtin(kind);
    // The built-in program is stored for a failed source as well, so the shader cache is not asked
    // again for each of its nodes.
    programs_.emplace(key, program);
    return program;
}

// A node shader's texture uniforms go up now, before any draw of the frame.
void FramePreparer::prepareUniformImages(const scene::Shader& shader)
{
    for (const auto& uniform : shader.uniforms())
        if (uniform->type() == scene::Uniform::Type::texture && uniform->texture())
            images_.prepare(*uniform->texture(), frame_);
}

// Clearing costs only fresh lookups, since programFor asks the shader cache again for any key it
// misses. The limit keeps the map from growing as shaders come and go.
void FramePreparer::sweep()
{
    // Only a memo of the shader cache; parts come and go with their shaders.
    if (programs_.size() > 4096) programs_.clear();
}

} // namespace platform::render
