/*
 * Flattens a node tree into a drawing order. `build` runs `Flattener` over the tree to gather
 * items, packed sort keys and groups in parallel arrays, sorts the keys, indexes where each group
 * starts, and lets `emitGroup` expand nested groups in place into `items_`. Crop masks are then
 * flattened separately into `maskItems_`. The order matters: `emitGroup` needs the group index,
 * and the mask pass needs the crops found by the first walk.
 */
#include "Platform/Scene/DrawList.hpp"

#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace platform::scene {
namespace {

using geometry::AffineTransform;
using Key = DrawList::Key;

bool isFinite(const AffineTransform& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

BlendMode blendModeOf(const Node& n)
{
    switch (n.kind()) {
    case Node::Kind::shape:
        return static_cast<const ShapeNode&>(n).blendMode();
    case Node::Kind::sprite:
        return static_cast<const SpriteNode&>(n).blendMode();
    case Node::Kind::label:
        return static_cast<const LabelNode&>(n).blendMode();
    default:
        return BlendMode::alpha;
    }
}

bool draws(Node::Kind k)
{
    return k == Node::Kind::shape || k == Node::Kind::sprite || k == Node::Kind::label;
}

// Doubles ordered as unsigned integers: negative ones have every bit flipped, the others the sign
// bit set. Adding 0 first makes -0 equal to +0.
std::uint64_t orderedBits(double z)
{
    std::uint64_t u = std::bit_cast<std::uint64_t>(z + 0.0);
    // For example, -2 becomes 0x3FFF..., -1 becomes 0x400F... and 1 becomes 0xBFF0..., so the
    // integers rise with the doubles.
    return (u & (1ull << 63)) ? ~u : u | (1ull << 63);
}

// The group sits in bits 96 and up, z in bits 32 to 95 and order in the low 32, so group outranks
// z and z outranks order. Order must therefore fit 32 bits.
Key makeKey(int group, double z, size_t order)
{
    return (Key(static_cast<std::uint32_t>(group)) << 96) | (Key(orderedBits(z)) << 32) |
           static_cast<std::uint32_t>(order);
}

int groupOf(Key k) { return static_cast<int>(static_cast<std::uint32_t>(k >> 96)); }
size_t orderOf(Key k) { return static_cast<std::uint32_t>(k); }

// One pass over a tree in tree order, gathering items, their keys and the groups crops and
// drawing-cached nodes open. Groups open only when `crops` is set (not inside masks).
struct Flattener {
    std::vector<Key>& keys;
    std::vector<DrawItem>& items;
    std::vector<int>& childGroups;
    std::vector<CropContext>* crops;
    std::vector<CacheContext>* caches = nullptr;
    std::vector<int>* groupCache = nullptr;

    int openGroup(int cache)
    {
        groupCache->push_back(cache);
        return static_cast<int>(groupCache->size()) - 1;
    }

    void visit(const Node& node, const AffineTransform& t, double alpha, double z, int group, int crop,
               int cache, bool live)
    {
        if (node.isHidden()) return;
        alpha *= node.alpha();
        // The negated comparison drops a NaN alpha along with zero and negative ones; the whole
        // subtree goes with it.
        if (!(alpha > 0) || !isFinite(t)) return;
        z += node.zPosition();
        // Opposite infinities add up to NaN; resetting it here also gives the descendants a usable
        // base.
        if (std::isnan(z)) z = 0;
        const Node::Kind kind = node.kind();
        if (cache >= 0) live = live || node.isDrawnLive();
        // Pushes a placeholder that sorts in the outer group, then moves the node and its children
        // into a new group. The placeholder keeps `items` and `childGroups` index-aligned. A set
        // `crops` also implies `caches` and `groupCache`, which the mask pass leaves null.
        if (crops && cache < 0 && node.isDrawingCached() && kind != Node::Kind::crop) {
            cache = static_cast<int>(caches->size());
            caches->push_back({&node, t, 0, 0, crop});
            keys.push_back(makeKey(group, z, items.size()));
            items.push_back({&node, t, alpha, z, BlendMode::alpha, crop});
            group = openGroup(cache);
            childGroups.push_back(group);
            live = false;
        }
        if (draws(kind)) {
            keys.push_back(makeKey(group, z, items.size()));
            items.push_back({&node, t, alpha, z, blendModeOf(node), crop, cache, live});
            childGroups.push_back(-1);
        } else if (kind == Node::Kind::crop && crops && static_cast<const CropNode&>(node).maskNode()) {
            int index = static_cast<int>(crops->size());
            crops->push_back({static_cast<const CropNode*>(&node), t, crop, 0, 0});
            keys.push_back(makeKey(group, z, items.size()));
            items.push_back({&node, t, alpha, z, BlendMode::alpha, crop, cache, live});
            group = openGroup(-1);
            childGroups.push_back(group);
            crop = index;
        }
        for (const NodePtr& child : node.children())
            visit(*child, child->localTransform().concatenating(t), alpha, z, group, crop, cache, live);
    }
};

} // namespace

void DrawList::build(const Scene& scene) { build(scene, AffineTransform::identity()); }

void DrawList::build(const Node& root, const AffineTransform& rootTransform)
{
    items_.clear();
    crops_.clear();
    caches_.clear();
    groupCache_.assign(1, -1);
    maskItems_.clear();
    keys_.clear();
    gathered_.clear();
    childGroup_.clear();

    // The root's own alpha, hiding and z count; its transform is the caller's.
    Flattener{keys_, gathered_, childGroup_, &crops_, &caches_, &groupCache_}.visit(root, rootTransform, 1, 0,
                                                                                    0, -1, -1, false);
    // Tree order in the low bits makes the keys distinct, so ties in z keep tree order although
    // std::sort is not stable.
    std::sort(keys_.begin(), keys_.end());

    // Keys are now grouped; note where each group starts.
    const size_t groups = groupCache_.size();
    groupBegin_.assign(groups + 1, keys_.size());
    for (size_t i = keys_.size(); i-- > 0;)
        groupBegin_[static_cast<size_t>(groupOf(keys_[i]))] = i;
    // Gives a group without keys the start of the next one, so its range is empty. Keys of groups
    // 0, 0, 2 first give starts 0, 3, 2 and end 3; this pass turns them into 0, 2, 2, 3.
    for (size_t g = groups; g-- > 0;)
        groupBegin_[g] = std::min(groupBegin_[g], groupBegin_[g + 1]);

    items_.reserve(gathered_.size());
    emitGroup(0);

    // Each mask is a small tree of its own, drawn in its crop node's coordinates.
    for (CropContext& crop : crops_) {
        maskKeys_.clear();
        maskGathered_.clear();
        maskChildGroup_.clear();
        const Node& mask = *crop.node->maskNode();
        // With no crop list the walk opens no groups, so one sort settles the mask's order. A mask
        // that is hidden or fully transparent yields no items and leaves `maskBegin` equal to
        // `maskEnd`.
        Flattener{maskKeys_, maskGathered_, maskChildGroup_, nullptr}.visit(
            mask, mask.localTransform().concatenating(crop.transform), 1, 0, 0, -1, -1, false);
        std::sort(maskKeys_.begin(), maskKeys_.end());
        crop.maskBegin = maskItems_.size();
        for (Key k : maskKeys_)
            maskItems_.push_back(maskGathered_[orderOf(k)]);
        crop.maskEnd = maskItems_.size();
    }
}

void DrawList::emitGroup(int group)
{
    const size_t end = groupBegin_[static_cast<size_t>(group) + 1];
    for (size_t i = groupBegin_[static_cast<size_t>(group)]; i < end; ++i) {
        const size_t order = orderOf(keys_[i]);
        if (int child = childGroup_[order]; child >= 0) {
            // A placeholder is replaced by its group's contents. Taking the output size before and
            // after the recursion gives the cache its contiguous run, including the contents of
            // crops nested in it.
            int cache = groupCache_[static_cast<size_t>(child)];
            if (cache >= 0) caches_[static_cast<size_t>(cache)].begin = items_.size();
            emitGroup(child);
            if (cache >= 0) caches_[static_cast<size_t>(cache)].end = items_.size();
        } else {
            items_.push_back(gathered_[order]);
        }
    }
}

} // namespace platform::scene
