#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Scene/BlendMode.hpp"
#include "Platform/Scene/Forward.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::scene {

// One node to draw, with everything the tree contributes to it.
struct DrawItem {
    const Node* node = nullptr;          // a shape, sprite or label node
    geometry::AffineTransform transform; // the node's coordinates to the scene's
    double alpha = 1;                    // the node's alpha times its ancestors'
    double z = 0;                        // the node's zPosition plus its ancestors'
    BlendMode blendMode = BlendMode::alpha;
    int crop = -1;     // index into `DrawList::crops()` of the innermost clipping crop; -1 unclipped
    int cache = -1;    // index into `DrawList::caches()` of the drawing-cached subtree it is in; -1 none
    bool live = false; // inside a cached subtree: the node or an ancestor there is drawn live
};

// A crop node whose mask clips items: they are visible where the mask's items, drawn in
// `transform`, cover at least `CropNode::maskThreshold` alpha, and where every enclosing crop
// (`parent`) lets them through.
struct CropContext {
    const CropNode* node = nullptr;
    geometry::AffineTransform transform; // the crop node's coordinates to the scene's
    int parent = -1;
    size_t maskBegin = 0, maskEnd = 0; // the mask's items in `DrawList::maskItems()`
};

// A drawing-cached subtree: its items are the contiguous run [begin, end) of `DrawList::items()`.
// Caches do not nest: a cached node inside a cached subtree is part of the outer one.
struct CacheContext {
    const Node* node = nullptr;
    geometry::AffineTransform transform; // the cached node's coordinates to the scene's
    size_t begin = 0, end = 0;
    int crop = -1; // the crop the cached node sits in
};

// The flattened drawing order of a tree: items sorted by global z, equal z in tree order
// (parent before children, children in order). Hidden subtrees, subtrees whose alpha is 0 and
// subtrees whose transform is not finite are left out; a z that is not a number counts as 0.
// A crop node's contents stay together, sorted among themselves, where the crop node itself
// sorts, so every clipped run is contiguous; so do a drawing-cached node's (with the node's own
// item first when it draws).
//
// The list points into the tree: rebuild it after changing the tree, before drawing. Building
// reuses the list's storage, so a list kept across frames does not allocate once warm.
class DrawList {
public:
    void build(const Scene& scene);
    // Any subtree, with `rootTransform` mapping the root's coordinates to the output space (the
    // root's own transform is not applied); used for drawing a node into a texture.
    void build(const Node& root, const geometry::AffineTransform& rootTransform);

    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<CropContext>& crops() const { return crops_; }
    const std::vector<DrawItem>& maskItems() const { return maskItems_; }
    const std::vector<CacheContext>& caches() const { return caches_; }

    // Group (0 for the root, 1 + crop index inside a crop), z and tree order packed so that one
    // integer comparison sorts them.
    using Key = unsigned __int128;

private:
    void emitGroup(int group);

    std::vector<DrawItem> items_;
    std::vector<CropContext> crops_;
    std::vector<CacheContext> caches_;
    std::vector<int> groupCache_; // per group: the cache it holds, -1 for the root and crops
    std::vector<DrawItem> maskItems_;
    std::vector<Key> keys_;
    std::vector<DrawItem> gathered_;
    std::vector<int> childGroup_; // per gathered item: the group a crop opens, -1 for an item
    std::vector<Key> maskKeys_;
    std::vector<DrawItem> maskGathered_;
    std::vector<int> maskChildGroup_;
    std::vector<size_t> groupBegin_;
};

} // namespace platform::scene
