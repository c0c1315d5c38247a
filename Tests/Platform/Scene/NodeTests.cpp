/*
 * Checks the node tree: who owns whom, which changes are refused, how names are searched, how
 * points and boxes pass through nested transforms, and what a copy contains. A parent holds its
 * children through shared pointers, while a child points back with a plain pointer that has to be
 * cleared when the two part. Edits that would break the tree must throw and leave it untouched.
 * Geometry is compared with a small tolerance because turned nodes bring rounding, and the last
 * test feeds in NaN and infinity just to see that the calls return.
 */
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/TreeError.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace platform::scene;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

constexpr double kPi = std::numbers::pi;

// Gives a plain node a name, so that searches and error messages can refer to it.
NodePtr named(const std::string& name)
{
    auto n = Node::make();
    n->setName(name);
    return n;
}

std::vector<std::string> names(const std::vector<NodePtr>& nodes)
{
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n->name());
    return out;
}

void expectNear(Point a, Point b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

void expectNear(Rect a, Rect b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.minX(), b.minX(), tolerance);
    EXPECT_NEAR(a.minY(), b.minY(), tolerance);
    EXPECT_NEAR(a.width(), b.width(), tolerance);
    EXPECT_NEAR(a.height(), b.height(), tolerance);
}

} // namespace

TEST(Node, ParentOwnsChildrenAndARemovedNodeLivesWhileHeld)
{
    auto parent = named("parent");
    auto child = named("child");
    // A weak pointer observes the node without keeping it alive, so expired() tells whether an
    // owner is left.
    std::weak_ptr<Node> watch = child;
    parent->addChild(child);
    EXPECT_EQ(child->parent(), parent.get());

    child.reset();
    EXPECT_FALSE(watch.expired()) << "the parent keeps its child alive";

    // The node needs a holder before it is removed, because the parent's reference is the last one
    // and the removal drops it.
    NodePtr held = watch.lock();
    held->removeFromParent();
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    held.reset();
    EXPECT_TRUE(watch.expired()) << "nobody holds the removed node any more";
}

TEST(Node, AChildOutlivingItsParentHasNoParent)
{
    auto child = named("child");
    auto grandchild = named("grandchild");
    child->addChild(grandchild);
    {
        // The parent dies at the end of this block while the child lives on. Its back pointer must
        // be cleared then, or parent() would return a dangling address.
        auto parent = named("parent");
        parent->addChild(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), child.get());

    child->removeAllChildren();
    EXPECT_EQ(grandchild->parent(), nullptr);
}

TEST(Node, RefusesSecondParentsCyclesAndNullsLeavingTheTreeAsItWas)
{
    auto root = named("root");
    auto a = named("a");
    auto b = named("b");
    root->addChild(a);
    a->addChild(b);
    auto stranger = named("stranger");

    struct Case {
        const char* what;
        // Must throw a TreeError whose text contains the message beside it. Returning normally
        // fails the case.
        std::function<void()> act;
        const char* message;
    };
    const Case cases[] = {
        {"second parent", [&] { stranger->addChild(b); }, "already has parent \"a\""},
        {"own ancestor", [&] { b->addChild(root); }, "its own ancestor"},
        {"itself", [&] { a->addChild(a); }, "its own ancestor"},
        {"null", [&] { a->addChild(nullptr); }, "null"},
        {"a scene",
         [&] {
             a->addChild(Scene::make({10, 10}));
         },
         "scene"},
        {"move into own subtree", [&] { a->moveToParent(*b); }, "its own ancestor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            ADD_FAILURE() << "no error";
        } catch (const TreeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Repeated after each case, so a refusal that comes halfway through shows up. The move
        // into its own subtree is the delicate one: detaching "a" before finding the cycle would
        // leave root without children.
        EXPECT_EQ(root->children(), std::vector<NodePtr>{a});
        EXPECT_EQ(a->children(), std::vector<NodePtr>{b});
        EXPECT_EQ(b->parent(), a.get());
        EXPECT_TRUE(stranger->children().empty());
    }
}

TEST(Node, InsertsAtAnIndexAndAppendsPastTheEnd)
{
    auto root = named("root");
    root->addChild(named("b"));
    root->insertChild(named("a"), 0);
    // An index past the end appends, so the list is now a, b, d. Index 2 then puts c in front of
    // d.
    root->insertChild(named("d"), 99);
    root->insertChild(named("c"), 2);
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "b", "c", "d"}));

    // The list is built before the call, so both indexes refer to the full row and name b and d. A
    // node that is not a child is passed over without an error.
    root->removeChildren({root->children()[1], root->children()[3], named("not a child")});
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "c"}));
}

TEST(Node, MovingToAnotherParentKeepsTheWorldPositionWhenAsked)
{
    auto scene = Scene::make({100, 100});
    auto from = named("from");
    from->setPosition({10, 20});
    from->setZRotation(kPi / 2);
    from->setScale(2);
    auto to = named("to");
    to->setPosition({-5, 3});
    to->setXScale(0.5);
    scene->addChild(from);
    scene->addChild(to);

    auto mover = named("mover");
    mover->setPosition({1, 2});
    from->addChild(mover);
    // Has to be measured before the move. The point (1, 2) is doubled to (2, 4), turned a quarter
    // to (-4, 2) and shifted by (10, 20), which gives (6, 22).
    Point world = scene->convertPoint({0, 0}, *mover);
    mover->moveToParent(*to);
    EXPECT_EQ(mover->parent(), to.get());
    expectNear(scene->convertPoint({0, 0}, *mover), world);

    // With false the local position is kept and the place in the world changes. The mover still
    // holds the numbers it had under "to": x = (6 + 5) / 0.5 = 22 and y = 22 - 3 = 19.
    mover->moveToParent(*from, false);
    expectNear(mover->position(), to->convertPoint(world, *scene));
}

TEST(Node, NameSearchMatchesExactlyOrByPrefixInDepthFirstOrder)
{
    // root ─ wedge ─ wedge-lip
    //      └ body ─ wedge-lip, ablative-0, ablative-1 ─ wedge
    auto root = named("root");
    auto wedge = named("wedge");
    auto lip = named("wedge-lip");
    wedge->addChild(lip);
    auto body = named("body");
    auto lip2 = named("wedge-lip");
    auto panel0 = named("ablative-0");
    auto panel1 = named("ablative-1");
    auto deepWedge = named("wedge");
    panel1->addChild(deepWedge);
    body->addChild(lip2);
    body->addChild(panel0);
    body->addChild(panel1);
    root->addChild(wedge);
    root->addChild(body);

    // A bare pattern looks at direct children, a leading // looks at every depth below the node,
    // and a trailing * matches a prefix. The start node is not part of its own search, so "//root"
    // finds nothing, and "wedge-lip" finds nothing because both lips lie one level deeper.
    struct Case {
        const char* pattern;
        std::vector<Node*> found;
    };
    const Case cases[] = {
        {"wedge", {wedge.get()}},
        {"wedge-lip", {}},
        {"//wedge", {wedge.get(), deepWedge.get()}},
        {"//wedge-lip", {lip.get(), lip2.get()}},
        {"//wedg", {}},
        {"//wedge-li", {}},
        {"//wedge*", {wedge.get(), lip.get(), lip2.get(), deepWedge.get()}},
        {"//ablative-*", {panel0.get(), panel1.get()}},
        {"ablative-*", {}},
        {"*", {wedge.get(), body.get()}},
        {"//root", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<Node*> found;
        for (const auto& n : root->childNodes(c.pattern))
            found.push_back(n.get());
        EXPECT_EQ(found, c.found);
        // The single search must agree with the first hit of the full one, and give null when
        // there is none.
        EXPECT_EQ(root->childNode(c.pattern).get(), c.found.empty() ? nullptr : c.found.front());
    }

    int visited = 0;
    // Returning true goes on and false stops. The third call returns false, so three of the seven
    // nodes below root are visited.
    root->enumerateChildNodes("//*", [&](Node&) { return ++visited < 3; });
    EXPECT_EQ(visited, 3) << "the visitor stops the search";
    EXPECT_EQ(root->childNodeAs<ShapeNode>("wedge"), nullptr) << "typed search checks the kind";
}

TEST(Node, PointsConvertBetweenAnyTwoNodesThroughRotatedAndScaledParents)
{
    auto scene = Scene::make({100, 100});
    auto arm = named("arm");
    arm->setPosition({10, 0});
    arm->setZRotation(kPi / 2);
    arm->setScale(2);
    scene->addChild(arm);
    // (1, 0) is doubled to (2, 0), turned a quarter to (0, 2), then shifted by 10 to (10, 2).
    // Scale comes first, then rotation, then position.
    expectNear(scene->convertPoint({1, 0}, *arm), {10, 2});

    auto hand = named("hand");
    hand->setPosition({3, -1});
    hand->setZRotation(-0.7);
    hand->setXScale(0.5);
    // A negative and uneven scale adds a mirror image, so converting back needs a true inverse and
    // not just the opposite angle.
    hand->setYScale(-3);
    arm->addChild(hand);
    auto other = named("other");
    other->setPosition({-40, 12});
    other->setZRotation(2.1);
    other->setScale(1.5);
    scene->addChild(other);

    for (Point p : {Point{0, 0}, Point{1, 2}, Point{-7.5, 3.25}}) {
        Point there = other->convertPoint(p, *hand);
        expectNear(hand->convertPoint(there, *other), p);
        // convertPointTo is the same conversion asked from the other side: the receiver owns the
        // point instead of receiving it.
        expectNear(hand->convertPointTo(p, *other), there);
    }
    // World rotation is the sum of the angles up the tree, and the mirrored scale of the hand does
    // not enter into it.
    EXPECT_NEAR(hand->worldRotation(), kPi / 2 - 0.7, 1e-12);
}

TEST(Node, AccumulatedFrameMapsEveryContentThroughTheWholeTransform)
{
    auto node = named("node");
    node->setPosition({100, 50});
    node->setScale(2);
    auto sprite = SpriteNode::make(platform::graphics::Color::white(), {10, 4});
    sprite->setPosition({10, 0});
    sprite->setZRotation(kPi / 2);
    sprite->setHidden(true); // hidden content still counts
    node->addChild(sprite);
    node->addChild(named("empty")); // no content, no extent

    // The quarter turn makes the 10 x 4 sprite 4 wide and 10 high around (10, 0), so it starts at
    // (8, -5). Doubled and shifted by (100, 50) that is (116, 40) with size 8 x 20.
    expectNear(node->accumulatedFrame(), {116, 40, 8, 20});
    expectNear(node->accumulatedFrame(*node), {8, -5, 4, 10});
    expectNear(sprite->frame(), {8, -5, 4, 10});
    // Without content the accumulated frame is the null rectangle, which adds nothing to a union,
    // whereas frame() gives a zero-sized box at the node's position.
    EXPECT_EQ(named("lonely")->accumulatedFrame(), Rect::null());
    EXPECT_EQ(named("lonely")->frame(), Rect(0, 0, 0, 0));

    // Turns that cancel out give the exact box, not the box of a box.
    auto turned = named("turned");
    turned->setZRotation(-kPi / 4);
    auto square = SpriteNode::make(platform::graphics::Color::white(), {10, 10});
    square->setZRotation(kPi / 4);
    turned->addChild(square);
    // Boxing after each turn would grow the side from 10 to about 14.14 and then to 20. Joining
    // the transforms before taking the box keeps it at 10.
    expectNear(turned->accumulatedFrame(), {-5, -5, 10, 10});
}

TEST(Node, DeepCopyDuplicatesTheSubtreeWithoutParentOrActions)
{
    auto root = named("root");
    auto crop = CropNode::make();
    crop->setName("crop");
    // The mask is held apart from the children, so copying the children alone would miss it or
    // leave both crops with one mask.
    crop->setMaskNode(ShapeNode::make(Path::circle({0, 0}, 5)));
    auto shape = ShapeNode::make(Path::rect({0, 0, 4, 2}));
    shape->setName("shape");
    shape->setFillColor(platform::graphics::Color::black());
    shape->setZRotation(0.4);
    shape->setXScale(-2);
    PhysicsBody body;
    body.mass = 3;
    shape->setPhysicsBody(body);
    // Leaves an action running on the original, so that the check for none on the copy means
    // something.
    shape->run(Action::moveBy({1, 0}, 1));
    crop->addChild(shape);
    root->addChild(crop);

    NodePtr copy = crop->copy();
    EXPECT_EQ(copy->parent(), nullptr);
    auto copiedShape = copy->childNodeAs<ShapeNode>("shape");
    ASSERT_TRUE(copiedShape);
    EXPECT_NE(copiedShape, shape);
    EXPECT_EQ(copiedShape->parent(), copy.get());
    EXPECT_EQ(copiedShape->path(), shape->path());
    EXPECT_EQ(copiedShape->fillColor(), platform::graphics::Color::black());
    EXPECT_EQ(copiedShape->physicsBody()->mass, 3);
    EXPECT_EQ(copiedShape->localTransform(), shape->localTransform());
    EXPECT_FALSE(copiedShape->hasActions());
    auto copiedCrop = std::dynamic_pointer_cast<CropNode>(copy);
    ASSERT_TRUE(copiedCrop);
    EXPECT_NE(copiedCrop->maskNode(), crop->maskNode()) << "the mask is copied too";

    copiedShape->setPosition({9, 9});
    EXPECT_EQ(shape->position(), Point(0, 0));

    // A kind that does not say how to copy itself is refused rather than cut down to a plain node.
    struct Machine : Node {
        // A copy cut down to a plain node would lose this field without a word, which is why
        // copy() throws for this type.
        int hp = 100;
    };
    auto machine = std::make_shared<Machine>();
    EXPECT_THROW(machine->copy(), TreeError);
}

TEST(Node, NonFiniteGeometryNeverThrowsOrCrashes)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto root = named("root");
    auto a = SpriteNode::make(platform::graphics::Color::white(), {1, 1});
    a->setPosition({nan, 1});
    auto b = SpriteNode::make(platform::graphics::Color::white(), {1, 1});
    b->setScale(inf);
    root->addChild(a);
    // Nesting b under a sends both the NaN position and the infinite scale through one chain of
    // transforms. The results are thrown away, since no particular value is promised.
    a->addChild(b);
    (void)root->accumulatedFrame();
    (void)root->convertPoint({1, 1}, *b);
    (void)b->convertPoint({1, 1}, *root);
    SUCCEED();
}
