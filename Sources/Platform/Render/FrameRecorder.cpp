/*
 * Flattens a frame's prepared items into a list of commands plus quads in a QuadBatch, without
 * issuing a GL call itself. record walks the steps in order; a change of crop goes through
 * recordCrop, which emits stencil commands and draws the masks through the same recordItem as
 * ordinary content, with masking_ telling the two apart. Draw commands refer to quads by index, so
 * the commands and the batch must be replayed together. The helpers work from the members that
 * record sets first.
 */
#include "Private/FrameRecorder.hpp"

#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

using geometry::AffineTransform;
using geometry::Point;
using geometry::Rect;
using scene::DrawItem;
using scene::Node;

// The masks must run parallel to list.maskItems(): recordCrop uses the same index range, maskBegin
// to maskEnd, for both.
void FrameRecorder::record(const scene::DrawList& list, const std::vector<DrawStep>& steps,
                           const std::vector<PreparedItem>& masks, const AffineTransform& toPixels, int width,
                           int height, QuadBatch& batch, FrameStats& stats)
{
    list_ = &list;
    masks_ = &masks;
    toPixels_ = toPixels;
    width_ = width;
    height_ = height;
    batch_ = &batch;
    stats_ = &stats;
    commands_.clear();
    batch.clear();
    // A negative crop means no crop. Starting at -1 lets uncropped steps at the front go without a
    // stencilOff, since a replay begins with the stencil test off.
    int crop = -1;
    for (const DrawStep& step : steps) {
        if (step.crop != crop) {
            recordCrop(step.crop);
            crop = step.crop;
        }
        recordItem(*step.item);
    }
}

// The stencil of a crop chain: level k holds where the first k masks all cover.
void FrameRecorder::recordCrop(int crop)
{
    if (crop < 0) {
        commands_.push_back({Command::Op::stencilOff, {}, 0, 0, 0});
        return;
    }
    const scene::DrawList& list = *list_;
    int chain[64];
    int depth = cropChain(list, crop, chain);
    // Nothing of the crop shows outside its masks, so its stencil work stays inside their bounds.
    Rect reach{0, 0, double(width_), double(height_)};
    // Masks of one level add up while levels cut each other down, so the bounds are united inside
    // a level and intersected across levels.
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
                // An infinite or NaN width would spoil the whole box, so it adds no margin.
                if (std::isfinite(reachOut)) local = local.insetBy(-reachOut, -reachOut);
            }
            if (!local.isNull())
                covered = covered.united(mask.transform.concatenating(toPixels_).apply(local));
        }
        reach = reach.intersection(covered);
    }
    Command begin{Command::Op::stencilBegin, {}, 0, 0, 0};
    // A null reach leaves the scissor at zero size, so nothing of the crop is drawn. Otherwise the
    // edges round outwards to keep partly covered pixels: 10.3 to 20.6 becomes x 10 and width 11.
    if (!reach.isNull()) {
        int x0 = std::max(0, int(std::floor(reach.minX()))), y0 = std::max(0, int(std::floor(reach.minY())));
        int x1 = std::min(width_, int(std::ceil(reach.maxX()))),
            y1 = std::min(height_, int(std::ceil(reach.maxY())));
        begin.scissor[0] = x0, begin.scissor[1] = y0;
        begin.scissor[2] = std::max(0, x1 - x0), begin.scissor[3] = std::max(0, y1 - y0);
    }
    commands_.push_back(begin);
    masking_ = true;
    // With a depth of 2, a pixel under both masks goes from 0 to 1 to 2, and stencilUse then
    // admits just the pixels that hold 2. The chain is walked from its last entry to its first.
    for (int level = 0; level < depth; ++level) {
        commands_.push_back({Command::Op::stencilLevel, {}, 0, 0, level});
        const auto& context = list.crops()[size_t(chain[depth - 1 - level])];
        for (size_t i = context.maskBegin; i < context.maskEnd; ++i)
            recordItem((*masks_)[i]);
    }
    masking_ = false;
    commands_.push_back({Command::Op::stencilUse, {}, 0, 0, depth});
}

void FrameRecorder::recordItem(const PreparedItem& item)
{
    ++stats_->items;
    if (item.outcome == PreparedItem::Outcome::culled) ++stats_->culled;
    if (item.outcome == PreparedItem::Outcome::copy) {
        Command copy{Command::Op::copy, {}, 0, 0, 0};
        // A copy bypasses the batch: local is the source rectangle in whole pixels and the
        // translation of m is the shift. The replay binds source as a read framebuffer, so
        // state.texture must hold a framebuffer name here.
        copy.scissor[0] = int(item.local.minX()), copy.scissor[1] = int(item.local.minY());
        copy.scissor[2] = int(item.local.width()), copy.scissor[3] = int(item.local.height());
        copy.source = item.state.texture;
        copy.offset[0] = int(item.m.tx), copy.offset[1] = int(item.m.ty);
        commands_.push_back(copy);
        return;
    }
    if (item.outcome != PreparedItem::Outcome::quad) return;
    BatchState want = item.state;
    want.mask = masking_;
    recordQuad(item, want);
}

void FrameRecorder::recordQuad(const PreparedItem& item, const BatchState& want)
{
    const AffineTransform& m = item.m;
    Rect local = item.local, sample = item.sample, shaderBox = item.shaderBox;
    double sw = shaderBox.width() > 0 ? shaderBox.width() : 1,
           sh = shaderBox.height() > 0 ? shaderBox.height() : 1;
    QuadVertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of the index picks the right edge and bit 1 the far edge in y, giving the corners
        // (0,0), (1,0), (0,1), (1,1).
        double fx = (i & 1) ? 1 : 0, fy = (i & 2) ? 1 : 0;
        double lx = local.minX() + fx * local.width(), ly = local.minY() + fy * local.height();
        Point p = m.apply(Point{lx, ly});
        v[i] = item.base;
        // Pixels become clip coordinates: in a width of 200, x 50 gives 50 / 200 * 2 - 1 = -0.5.
        v[i].x = float(p.x / width_ * 2 - 1);
        v[i].y = float(p.y / height_ * 2 - 1);
        v[i].s = float(sample.minX() + fx * sample.width());
        v[i].t = float(sample.minY() + fy * sample.height());
        v[i].u = float((lx - shaderBox.minX()) / sw);
        v[i].v = float((ly - shaderBox.minY()) / sh);
    }
    size_t index = batch_->quadCount();
    batch_->add(v[0], v[1], v[2], v[3]);
    // Joining draws relies on each added quad being counted by a draw command, which keeps the
    // quads of neighbouring draws contiguous. Only the last command is tried, so painting order
    // holds and a stencil command or copy always splits a run.
    if (!commands_.empty() && commands_.back().op == Command::Op::draw && commands_.back().state == want)
        ++commands_.back().count;
    else
        commands_.push_back({Command::Op::draw, want, index, 1, 0});
}

} // namespace platform::render
