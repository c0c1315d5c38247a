/*
 * Checks how View maps points between nested coordinate systems, finds the view under a point,
 * resizes subviews, keeps its tree in order and runs layout. No window is made: the tests link
 * bare views with addSubview, and a nullptr view in a conversion means the space around the root.
 * Roots sit unscaled at the origin, so root coordinates double as the window coordinates in the
 * expected values. Unflipped views count y up from the bottom, flipped ones down from the top.
 */
#include "Platform/Shell/View.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace platform::shell {
namespace {

using geometry::Point;
using geometry::Rect;
using geometry::Size;

std::shared_ptr<View> make(Rect frame, bool flipped = false)
{
    auto v = std::make_shared<View>(frame);
    v->setFlipped(flipped);
    return v;
}

// The tolerance absorbs rounding from the scale divisions. A NaN coordinate fails the comparison
// too.
void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

// A 1280 × 800 root with a flipped child, a bounds-scaled grandchild and a strip that undoes
// the grandchild's scale.
struct Tree {
    std::shared_ptr<View> root = make({0, 0, 1280, 800});
    std::shared_ptr<View> flipped = make({100, 100, 400, 300}, true);
    std::shared_ptr<View> scaled = make({10, 20, 200, 100}, true);
    // Its y of 50 is just past the scaled view's 50-unit-high bounds, so conversions through it
    // also show that points outside a parent's bounds are not clamped.
    std::shared_ptr<View> strip = make({0, 50, 100, 25}, true);
    std::shared_ptr<View> upright = make({5, 5, 20, 10});

    Tree()
    {
        root->addSubview(flipped);
        flipped->addSubview(scaled);
        // Bounds half the frame's size make one bounds unit cover two units of the superview: 200
        // / 100 and 100 / 50.
        scaled->setBounds({0, 0, 100, 50}); // twice as large on screen
        scaled->addSubview(strip);
        strip->setBounds({0, 0, 200, 50}); // halves it back
        flipped->addSubview(upright);
    }
};

TEST(ViewGeometry, PointsConvertThroughFlippedScaledAndYUpViews)
{
    Tree t;
    struct Case {
        const char* name;
        // Borrowed from the Tree, which has to outlive the table.
        View* view;
        Point local;
        Point window;
    } cases[] = {
        // The flipped view's origin is its top-left: 100 + 300 = 400 in the y-up window.
        {"flipped origin", t.flipped.get(), {0, 0}, {100, 400}},
        {"flipped bottom-right", t.flipped.get(), {400, 300}, {500, 100}},
        {"scaled origin", t.scaled.get(), {0, 0}, {110, 380}},
        {"scaled far corner doubles", t.scaled.get(), {100, 50}, {310, 280}},
        // The strip sits 50 bounds units down in the scaled view (100 window points) and undoes its scale.
        {"strip origin", t.strip.get(), {0, 0}, {110, 280}},
        {"strip point at unit scale", t.strip.get(), {200, 50}, {310, 230}},
        // A y-up child of a flipped view: its origin is its bottom-left, 5 + 10 below the top.
        {"y-up child in flipped", t.upright.get(), {0, 0}, {105, 385}},
        {"y-up child top", t.upright.get(), {0, 10}, {105, 395}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs both ways, so an error in only one direction of the mapping can't hide.
        expectNear(c.view->convertPointTo(c.local, nullptr), c.window);
        expectNear(c.view->convertPoint(c.window, nullptr), c.local);
    }
    // Between two views directly, both ways.
    Point inStrip = t.strip->convertPoint({25, 25}, t.scaled.get());
    // The point (25, 25) is 50 right and 50 down of the scaled origin, window (160, 330). The
    // strip starts at (110, 280), 50 further down, so in its flipped units the point is (50, -50).
    expectNear(inStrip, {50, -50});
    expectNear(t.scaled->convertPoint(inStrip, t.strip.get()), {25, 25});
    // The flipped square hangs down from window y 380 and doubles to 20 × 20. Its window minY is
    // therefore the lower edge, 380 - 20 = 360, and not the converted origin.
    Rect r = t.scaled->convertRectTo({0, 0, 10, 10}, nullptr);
    EXPECT_NEAR(r.width(), 20, 1e-9);
    EXPECT_NEAR(r.minY(), 360, 1e-9);
}

TEST(ViewGeometry, ScrollOffsetsMoveTheContent)
{
    auto root = make({0, 0, 300, 300});
    auto clip = make({0, 0, 100, 100}, true);
    auto doc = make({0, 0, 100, 1000}, true);
    root->addSubview(clip);
    clip->addSubview(doc);
    // Scrolling moves the clip's bounds origin and leaves the document's frame alone. The clip's
    // top edge, window y 100, now shows y 400, so window y 50 is 50 further down, at 450.
    clip->setBoundsOrigin({0, 400});
    expectNear(doc->convertPointTo({0, 400}, nullptr), {0, 100}); // the scrolled-to point shows at the top
    expectNear(doc->convertPoint({50, 50}, nullptr), {50, 450});
}

TEST(ViewHitTest, FrontMostAnsweringViewWinsAndHiddenSubtreesAreSkipped)
{
    auto root = make({0, 0, 200, 200});
    auto back = make({0, 0, 200, 200});
    auto front = make({50, 50, 100, 100});
    auto hidden = make({60, 60, 40, 40});
    auto inHidden = make({0, 0, 40, 40});
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(hidden);
    hidden->addSubview(inHidden);
    hidden->setHidden(true);

    EXPECT_EQ(root->hitTest({10, 10}), back.get());
    EXPECT_EQ(root->hitTest({70, 70}), front.get());  // the hidden subtree never answers
    EXPECT_EQ(root->hitTest({150, 150}), back.get()); // max edges are outside the front view
    // A point outside the root gives null, not the root itself.
    EXPECT_EQ(root->hitTest({-1, 10}), nullptr);
    hidden->setHidden(false);
    // Frames add up along the chain: 50 for the front view plus 60 for the hidden one puts the
    // inner view at 110 in the root, so (115, 115) is its local (5, 5).
    EXPECT_EQ(root->hitTest({115, 115}), inHidden.get());
}

// A view that lets clicks fall through to its siblings below.
struct PassThrough : View {
    using View::View;
    View* hitTest(Point p) override
    {
        // The base search still runs, so subviews can answer. Only a hit on this view itself
        // becomes null, which makes the superview go on to the sibling behind.
        View* hit = View::hitTest(p);
        return hit == this ? nullptr : hit;
    }
};

TEST(ViewHitTest, AnOverrideLetsClicksFallThroughToSiblingsBelow)
{
    auto root = make({0, 0, 200, 200});
    auto below = make({0, 0, 200, 200});
    auto overlay = std::make_shared<PassThrough>(Rect(0, 0, 200, 200));
    auto plate = make({10, 10, 30, 30});
    root->addSubview(below);
    root->addSubview(overlay);
    overlay->addSubview(plate);
    EXPECT_EQ(root->hitTest({100, 100}), below.get());
    // The plate covers 10 to 40 on both axes and answers through the overlay, while (100, 100)
    // touches only the overlay and falls to the view below.
    EXPECT_EQ(root->hitTest({20, 20}), plate.get());
}

TEST(ViewHitTest, InHitsTheScaledFlippedSubtree)
{
    Tree t;
    // Window point (120, 370): 10 right and 10 down of the scaled view's origin, 5 units each.
    View* hit = t.root->hitTest({120, 370});
    EXPECT_EQ(hit, t.scaled.get());
    expectNear(hit->convertPoint({120, 370}, nullptr), {5, 5});
}

TEST(ViewGeometry, BadFramesAreEmpty)
{
    auto root = make({0, 0, 100, 100});
    const double nan = std::nan("");
    // Negative width, zero width, a NaN origin and an infinite width. A view with one of these
    // must neither take the hit from the root nor report anything to draw.
    Rect bad[] = {{0, 0, -10, 10}, {0, 0, 0, 10}, {nan, 0, 10, 10}, {0, 0, INFINITY, 10}};
    for (Rect r : bad) {
        auto v = make(r);
        root->addSubview(v);
        EXPECT_EQ(root->hitTest({5, 5}), root.get());
        EXPECT_TRUE(v->drawLayer(2).isEmpty());
        // Each bad view leaves before the next is added, so a failure belongs to one frame only.
        v->removeFromSuperview();
    }
}

// The superview grows by 200 across and 100 up. Horizontally the view starts with a margin of 100,
// a width of 100 and a margin of 200, and the mask says which of these absorb the growth. With
// both margins flexible, the left one takes 200 × 100 / 300; with all three, each grows by half,
// giving x 150 and width 150.
TEST(ViewAutoresizing, FlexibleMarginsAndSizesFollowTheSuperview)
{
    auto root = make({0, 0, 400, 300});
    struct Case {
        std::uint32_t mask;
        Rect expected;
    } cases[] = {
        {viewNotSizable, {100, 100, 100, 50}},
        {viewWidthSizable | viewHeightSizable, {100, 100, 300, 150}},
        {viewMinXMargin | viewMinYMargin, {300, 200, 100, 50}}, // pinned to the top-right
        // Shared among the flexible parts in proportion to their lengths (100 and 200 here).
        {viewMinXMargin | viewMaxXMargin, {100 + 200.0 / 3, 100, 100, 50}},
        {viewMinXMargin | viewWidthSizable | viewMaxXMargin, {150, 100, 150, 50}},
    };
    for (const Case& c : cases) {
        // Back to the starting size before the view is added, since the previous case left the
        // root at 600 × 400. Done after addSubview, this would itself resize the view.
        root->setFrameSize({400, 300});
        auto v = make({100, 100, 100, 50});
        v->setAutoresizingMask(c.mask);
        root->addSubview(v);
        root->setFrameSize({600, 400});
        SCOPED_TRACE(c.mask);
        EXPECT_NEAR(v->frame().minX(), c.expected.minX(), 1e-9);
        EXPECT_NEAR(v->frame().minY(), c.expected.minY(), 1e-9);
        EXPECT_NEAR(v->frame().width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(v->frame().height(), c.expected.height(), 1e-9);
        v->removeFromSuperview();
    }
}

TEST(ViewTree, AddingMovesAViewAndCyclesThrow)
{
    auto a = make({0, 0, 10, 10});
    auto b = make({0, 0, 10, 10});
    auto c = make({0, 0, 10, 10});
    a->addSubview(c);
    b->addSubview(c); // moves
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(c->superview(), b.get());
    a->setIdentifier("outer");
    b->addSubview(a);
    try {
        // Here b already holds a, so adding b to a would close a loop. The error has to carry the
        // identifier of a view involved, to make the mistake traceable.
        a->addSubview(b);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("outer"), std::string::npos) << what;
    }
    EXPECT_THROW(a->addSubview(a), std::logic_error);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);

    auto d = make({0, 0, 1, 1});
    auto e = make({0, 0, 1, 1});
    b->insertSubview(d, 0);
    // With false the new view goes behind the reference view. Subviews are listed back to front,
    // so the order becomes e, d, a.
    b->addSubview(e, false, d.get());
    EXPECT_EQ(b->subviews().front(), e);
}

TEST(ViewLayout, LayoutRunsTopDownOnceMarked)
{
    // Counts its own layout calls, so a test can tell a skipped pass from a repeated one.
    struct Counting : View {
        using View::View;
        int count = 0;
        void layout() override { ++count; }
    };
    auto root = std::make_shared<Counting>(Rect(0, 0, 10, 10));
    auto child = std::make_shared<Counting>(Rect(0, 0, 5, 5));
    root->addSubview(child);
    root->layoutSubtreeIfNeeded();
    // The second call finds nothing marked and must not run layout again.
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(root->count, 1);
    EXPECT_EQ(child->count, 1);
    root->setFrameSize({20, 20}); // a size change asks for layout
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(root->count, 2);
    // Only the resized root was marked, so the pass leaves the child alone.
    EXPECT_EQ(child->count, 1);
}

} // namespace
} // namespace platform::shell
