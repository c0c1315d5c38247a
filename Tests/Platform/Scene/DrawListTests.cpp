/*
 * Builds small node trees, flattens them into a draw list and checks the order and the data of the
 * items. Names given to the nodes serve as the expected order. Items sort by z summed down the
 * tree, with ties in tree order, but the contents of a crop or cached subtree are sorted among
 * themselves and placed as one block. Items refer to their crop and cache by index, with -1 for
 * none, and crops refer to their masks by a range of mask items.
 */
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace platform::scene;
using platform::geometry::Path;
using platform::graphics::Color;

namespace {

// The z given here is relative to the parent. The sprite is attached before it is returned, so
// callers that need no further changes can ignore the result.
std::shared_ptr<SpriteNode> sprite(Node& parent, const std::string& name, double z = 0)
{
    auto s = SpriteNode::make(Color::white(), {2, 2});
    s->setName(name);
    s->setZPosition(z);
    parent.addChild(s);
    return s;
}

// A plain node yields no item of its own but still passes on z, transform, alpha and flags to what
// lies beneath it.
std::shared_ptr<Node> group(Node& parent, const std::string& name, double z = 0)
{
    auto n = Node::make();
    n->setName(name);
    n->setZPosition(z);
    parent.addChild(n);
    return n;
}

// Comes with a mask already set, because a crop node without one does not clip and gets no crop
// context.
std::shared_ptr<CropNode> crop(Node& parent, const std::string& name, double z = 0)
{
    auto c = CropNode::make();
    c->setName(name);
    c->setZPosition(z);
    c->setMaskNode(ShapeNode::make(Path::circle({0, 0}, 1)));
    parent.addChild(c);
    return c;
}

std::vector<std::string> order(const DrawList& list)
{
    std::vector<std::string> out;
    for (const DrawItem& item : list.items())
        out.push_back(item.node->name());
    return out;
}

} // namespace

TEST(DrawList, SortsByGlobalZWithTiesInTreeOrder)
{
    Scene scene({100, 100});
    auto a = sprite(scene, "a");
    sprite(*a, "a1");
    sprite(*a, "a2", -1);
    sprite(scene, "b");
    auto c = group(scene, "c", 5); // draws nothing itself
    // With the group at 5, these land at 5 - 5 = 0 and 5 - 4.5 = 0.5. The first then ties with a,
    // a1 and b, the second with the label and the shape, and both ties fall back to tree order.
    sprite(*c, "c1", -5);
    sprite(*c, "c2", -4.5);
    auto label = LabelNode::make("");
    label->setName("label");
    label->setZPosition(0.5);
    scene.addChild(label);
    auto shape = ShapeNode::make();
    shape->setName("shape");
    shape->setZPosition(0.5);
    scene.addChild(shape);

    DrawList list;
    list.build(scene);
    EXPECT_EQ(order(list), (std::vector<std::string>{"a2", "a", "a1", "b", "c1", "c2", "label", "shape"}));
    EXPECT_EQ(list.items()[0].z, -1);
    EXPECT_EQ(list.items()[4].z, 0) << "z adds up down the tree";

    // Moves the whole branch: a and a1 rise to 10 and a2 to 9, so all three now follow the rest.
    // Building again replaces the earlier contents of the list.
    a->setZPosition(10);
    list.build(scene);
    EXPECT_EQ(order(list), (std::vector<std::string>{"b", "c1", "c2", "label", "shape", "a2", "a", "a1"}))
        << "a rebuilt list follows the tree";
}

TEST(DrawList, CarriesAccumulatedTransformAlphaAndBlendModeAndSkipsHiddenSubtrees)
{
    Scene scene({100, 100});
    auto parent = group(scene, "parent");
    parent->setPosition({10, 20});
    parent->setZRotation(0.3);
    parent->setScale(2);
    parent->setAlpha(0.5);
    auto child = sprite(*parent, "child");
    child->setPosition({1, 1});
    child->setAlpha(0.5);
    child->setBlendMode(BlendMode::add);
    auto hidden = group(scene, "hidden");
    hidden->setHidden(true);
    sprite(*hidden, "under-hidden");
    // Alpha multiplies down the tree, so the opaque sprite below this one comes to 0 as well and
    // both are left out.
    auto clear = sprite(scene, "clear");
    clear->setAlpha(0);
    sprite(*clear, "under-clear");

    DrawList list;
    list.build(scene);
    ASSERT_EQ(order(list), std::vector<std::string>{"child"});
    const DrawItem& item = list.items()[0];
    // Compared exactly, so the list has to accumulate transforms to the very same values as
    // transformToRoot().
    EXPECT_EQ(item.transform, child->transformToRoot());
    EXPECT_DOUBLE_EQ(item.alpha, 0.25);
    EXPECT_EQ(item.blendMode, BlendMode::add);
    EXPECT_EQ(item.crop, -1);
}

TEST(DrawList, CropContentsStayTogetherAndNestedCropsChainTheirMasks)
{
    // scene ─ s0 (z 1), outer crop (z 0) ─ s1 (z 5), inner crop ─ s2, s3 (z -1); s4 (z 0.5)
    Scene scene({100, 100});
    sprite(scene, "s0", 1);
    auto outer = crop(scene, "outer");
    outer->setPosition({10, 0});
    // Inside the outer crop the order is s3 (-1), s2 (0), s1 (5). The crop as a block sits at its
    // own z of 0, ahead of s4 at 0.5 and s0 at 1, even though s1 alone would come last.
    sprite(*outer, "s1", 5);
    auto inner = crop(*outer, "inner");
    inner->setScale(3);
    sprite(*inner, "s2");
    sprite(*outer, "s3", -1);
    sprite(scene, "s4", 0.5);
    // Has no mask, so its sprite s5 is listed with crop -1 like an item outside any crop.
    auto unmasked = CropNode::make();
    unmasked->setZPosition(2);
    scene.addChild(unmasked);
    sprite(*unmasked, "s5");

    DrawList list;
    list.build(scene);
    EXPECT_EQ(order(list), (std::vector<std::string>{"s3", "s2", "s1", "s4", "s0", "s5"}))
        << "s1 sorts inside its crop, not against s4 and s0";
    ASSERT_EQ(list.crops().size(), 2u);
    const CropContext& o = list.crops()[0];
    const CropContext& i = list.crops()[1];
    EXPECT_EQ(o.node, outer.get());
    EXPECT_EQ(o.parent, -1);
    EXPECT_EQ(i.node, inner.get());
    // The parent is an index into crops(), so the enclosing crop comes before the ones nested in
    // it.
    EXPECT_EQ(i.parent, 0);
    EXPECT_EQ(i.transform, inner->transformToRoot());

    const std::vector<int> crops = {0, 1, 0, -1, -1, -1};
    for (size_t k = 0; k < crops.size(); ++k)
        EXPECT_EQ(list.items()[k].crop, crops[k]) << k;

    for (const CropContext& c : list.crops()) {
        // maskBegin and maskEnd form a half-open range. The assertion stops the test before an
        // empty range could be indexed.
        ASSERT_EQ(c.maskEnd - c.maskBegin, 1u);
        EXPECT_EQ(list.maskItems()[c.maskBegin].node, c.node->maskNode().get());
        EXPECT_EQ(list.maskItems()[c.maskBegin].transform, c.transform)
            << "masks are drawn in the crop's space";
    }
}

TEST(DrawList, NonFiniteValuesNeverBreakTheList)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    Scene scene({100, 100});
    auto lost = sprite(scene, "lost");
    // A transform or alpha that is not finite drops the item, and a broken transform takes the
    // descendants with it. An odd z only affects the sorting.
    lost->setPosition({nan, 0});
    sprite(*lost, "under-lost");
    auto huge = sprite(scene, "huge");
    huge->setXScale(inf);
    auto vague = sprite(scene, "vague", nan);
    auto far = sprite(scene, "far", inf);
    auto faint = sprite(scene, "faint");
    faint->setAlpha(nan);
    // Every third filler, from i = 0 to 48, gets minus infinity: 17 in all, which fill places 0 to
    // 16. The other 33 count as 0 like "vague" but come later in the tree, so "vague" is at 17.
    // Comparisons with NaN are always false, so sorting on the raw values would have no consistent
    // order.
    for (int i = 0; i < 50; ++i)
        sprite(scene, "filler", i % 3 ? nan : -inf);

    DrawList list;
    list.build(scene);
    std::vector<std::string> got = order(list);
    EXPECT_EQ(std::count(got.begin(), got.end(), "lost"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "under-lost"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "huge"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "faint"), 0);
    EXPECT_EQ(got.back(), "far");
    EXPECT_EQ(std::find(got.begin(), got.end(), "vague") - got.begin(), 17)
        << "a z that is no number counts as 0";
}

TEST(DrawList, DrawingCachedSubtreesStayTogetherAndMarkTheirLiveItems)
{
    // scene ─ a (z 3), cached (z 1) ─ b (z 5), crop ─ c; live (drawn live) ─ d, e; nested (cached) ─ f; g (z
    // 2)
    Scene scene({100, 100});
    sprite(scene, "a", 3);
    auto cached = group(scene, "cached", 1);
    cached->setDrawingCached(true);
    cached->setPosition({4, 0});
    // Sums to 6, which is more than a at 3 and g at 2, yet the cached block is placed by its
    // root's z of 1. Within the block b comes after c, d, e and f, which all sit at 1.
    sprite(*cached, "b", 5);
    auto clip = crop(*cached, "clip");
    sprite(*clip, "c");
    auto live = group(*cached, "live");
    live->setDrawnLive(true);
    sprite(*live, "d");
    sprite(*live, "e");
    auto nested = group(*cached, "nested");
    nested->setDrawingCached(true);
    sprite(*nested, "f");
    sprite(scene, "g", 2);

    DrawList list;
    list.build(scene);
    EXPECT_EQ(order(list), (std::vector<std::string>{"c", "d", "e", "f", "b", "g", "a"}))
        << "the cached subtree sorts where its root does, its items among themselves";
    ASSERT_EQ(list.caches().size(), 1u) << "caches do not nest";
    const CacheContext& c = list.caches()[0];
    EXPECT_EQ(c.node, cached.get());
    EXPECT_EQ(c.begin, 0u);
    // The range is half-open: items 0 to 4 belong to the cache.
    EXPECT_EQ(c.end, 5u);
    EXPECT_EQ(c.transform, cached->transformToRoot());
    // Only d and e lie below the node drawn live. They keep their place in the cached block and
    // are marked, not moved out of it.
    const std::vector<bool> lives = {false, true, true, false, false, false, false};
    for (size_t k = 0; k < lives.size(); ++k) {
        EXPECT_EQ(list.items()[k].live, lives[k]) << k;
        EXPECT_EQ(list.items()[k].cache, k < 5 ? 0 : -1) << k;
    }
    EXPECT_EQ(list.items()[0].crop, 0);

    // Without the flag the same tree sorts item by item, and the inner cached node caches itself.
    cached->setDrawingCached(false);
    // Now b is sorted by its own 6 and falls behind g and a. The inner node no longer has a cached
    // ancestor, so its flag takes effect.
    list.build(scene);
    ASSERT_EQ(list.caches().size(), 1u);
    EXPECT_EQ(list.caches()[0].node, nested.get());
    EXPECT_EQ(order(list), (std::vector<std::string>{"c", "d", "e", "f", "g", "a", "b"}));
}
