/*
 * Runs actions on nodes with hand-picked time steps and compares positions, angles, scales and
 * alpha with values worked out on paper. Most tests drive a lone node through advanceActions();
 * those about speed, pausing and changes to the tree go through a scene's evaluateActions()
 * instead. Beyond plain interpolation they pin down how leftover time passes on, how simultaneous
 * actions combine, when callbacks fire and what a block may change while actions are being
 * stepped.
 */
#include "Platform/Scene/Action.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace platform::scene;
using platform::geometry::Point;

namespace {

constexpr double kPi = std::numbers::pi;

// Steps a lone node in equal slices and reads one of its properties.
double runAndRead(const Action& action, double seconds, int slices, std::function<void(Node&)> setUp,
                  std::function<double(const Node&)> read)
{
    // The set-up has to come before the first step, because actions such as moveTo and scaleBy
    // work from the value the node has when they start. An empty setUp leaves the node at its
    // defaults.
    auto node = Node::make();
    if (setUp) setUp(*node);
    node->run(action);
    // The number of slices must not influence the result, which is why the cases below mix one big
    // step with several small ones.
    for (int i = 0; i < slices; ++i)
        node->advanceActions(seconds / slices);
    return read(*node);
}

double x(const Node& n) { return n.position().x; }
double y(const Node& n) { return n.position().y; }
double rotation(const Node& n) { return n.zRotation(); }
double xScale(const Node& n) { return n.xScale(); }
double yScale(const Node& n) { return n.yScale(); }
double alpha(const Node& n) { return n.alpha(); }

} // namespace

// Relative and absolute kinds differ in what they derive from the start. Moving from 2 to 10
// stands at 2 + 0.25 * 8 = 4 after a quarter. Scaling 2 by 3 aims at 6 and is linear on the way,
// so it stands at 4 halfway. Turning the short way from 0.1 to 2π - 0.1 goes back by 0.2 and ends
// at -0.1, not at the equivalent positive angle.
TEST(Action, EveryKindAndTimingModeMatchesHandComputedValues)
{
    // Each helper returns a closure holding copies of its arguments, so it stays valid in the
    // table after the helper has returned.
    auto at = [](double px, double py) { return [=](Node& n) { n.setPosition({px, py}); }; };
    auto scaled = [](double s) { return [=](Node& n) { n.setScale(s); }; };
    auto faded = [](double a) { return [=](Node& n) { n.setAlpha(a); }; };
    auto turned = [](double r) { return [=](Node& n) { n.setZRotation(r); }; };
    // Covers 8 units from 0, so x / 8 is the eased fraction. At half time ease in gives 0.25 * 8 =
    // 2 and ease out 0.75 * 8 = 6; at a quarter, ease in-out gives 0.0625 * 2.5 * 8 = 1.25.
    const auto moveTo8 = Action::moveTo({8, 0}, 1);

    // seconds is the total time, split into equal slices; read picks the one property compared
    // with expected.
    struct Case {
        const char* what;
        Action action;
        double seconds;
        int slices;
        std::function<void(Node&)> setUp;
        std::function<double(const Node&)> read;
        double expected;
    };
    // In the sequence, two steps of 0.75 s overrun the wait by 0.5 s, and that remainder moves the
    // node 5. Repeating forever has a period of 2 s, so 3.5 s is 1.5 s into a round: out by 1,
    // back by 0.5. The warped sequence lasts 2 s; at 1 s the fraction 0.5 eases to 0.25, which is
    // 0.5 s into the first move.
    const Case cases[] = {
        {"move by, halfway", Action::moveBy({10, -4}, 2), 1, 2, {}, y, -2},
        {"move by, past the end", Action::moveBy({10, -4}, 2), 2.5, 5, {}, x, 10},
        {"move to reads its start", Action::moveTo({10, 0}, 1), 0.25, 1, at(2, 0), x, 4},
        {"move to x leaves y", Action::moveToX(5, 1), 1, 3, at(1, 7), y, 7},
        {"move to y", Action::moveToY(5, 1), 0.5, 1, at(1, 7), y, 6},
        {"linear", moveTo8, 0.5, 1, {}, x, 4},
        {"ease in: t²", moveTo8.withTimingMode(TimingMode::easeIn), 0.5, 3, {}, x, 2},
        {"ease out: t(2 − t)", moveTo8.withTimingMode(TimingMode::easeOut), 0.5, 1, {}, x, 6},
        {"ease in-out: t²(3 − 2t)", moveTo8.withTimingMode(TimingMode::easeInEaseOut), 0.25, 1, {}, x, 1.25},
        {"ease in ends on target", moveTo8.withTimingMode(TimingMode::easeIn), 1.3, 7, {}, x, 8},
        {"rotate by", Action::rotateBy(kPi, 1), 0.5, 2, {}, rotation, kPi / 2},
        {"rotate to", Action::rotateTo(2, 1), 0.5, 1, turned(1), rotation, 1.5},
        {"rotate to, the short way", Action::rotateTo(2 * kPi - 0.1, 1, true), 1, 1, turned(0.1), rotation,
         -0.1},
        {"scale by multiplies the start", Action::scaleBy(3, 1), 0.5, 2, scaled(2), xScale, 4},
        {"scale by x and y", Action::scaleBy(1, 0.5, 1), 1, 3, scaled(2), yScale, 1},
        {"scale y by leaves x", Action::scaleYBy(3, 1), 1, 1, scaled(2), xScale, 2},
        {"scale to", Action::scaleTo(4, 1), 0.75, 1, scaled(2), yScale, 3.5},
        {"scale x to leaves y", Action::scaleXTo(4, 1), 1, 1, scaled(2), yScale, 2},
        {"scale y to", Action::scaleYTo(0, 1), 0.5, 1, scaled(2), yScale, 1},
        {"fade out", Action::fadeOut(1), 0.25, 1, faded(0.8), alpha, 0.6},
        {"fade in", Action::fadeIn(2), 1, 4, faded(0), alpha, 0.5},
        {"fade to", Action::fadeAlphaTo(0.2, 1), 1, 1, {}, alpha, 0.2},
        {"fade by", Action::fadeAlphaBy(-0.5, 1), 0.5, 1, {}, alpha, 0.75},
        {"wait changes nothing", Action::wait(1), 2, 2, at(3, 3), x, 3},
        {"sequence carries leftover time",
         Action::sequence({Action::wait(1), Action::moveBy({10, 0}, 1)}),
         1.5,
         2,
         {},
         x,
         5},
        {"group runs together",
         Action::group({Action::moveBy({10, 0}, 1), Action::fadeOut(2)}),
         1.5,
         3,
         {},
         alpha,
         0.25},
        {"repeat", Action::repeat(Action::moveBy({1, 0}, 0.5), 3), 1.25, 5, {}, x, 2.5},
        {"repeat stops at its count", Action::repeat(Action::moveBy({1, 0}, 0.5), 3), 4, 4, {}, x, 3},
        {"repeat forever",
         Action::repeatForever(Action::sequence({Action::moveBy({1, 0}, 1), Action::moveBy({-1, 0}, 1)})),
         3.5,
         7,
         {},
         x,
         0.5},
        {"timing warps a whole sequence",
         Action::sequence({Action::moveBy({10, 0}, 1), Action::moveBy({10, 0}, 1)})
             .withTimingMode(TimingMode::easeIn),
         1,
         4,
         {},
         x,
         5},
        {"action speed", Action::moveBy({10, 0}, 1).withSpeed(2), 0.25, 1, {}, x, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slices such as a third of a second are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(runAndRead(c.action, c.seconds, c.slices, c.setUp, c.read), c.expected, 1e-9);
    }
}

TEST(Action, DurationsOfCompositesFollowTheirChildren)
{
    // A sequence adds its children's durations, a group takes the longest, a repeat multiplies and
    // a speed divides. The values are exact in binary, so they can be compared with EXPECT_EQ.
    EXPECT_EQ(Action::sequence({Action::wait(1), Action::wait(2)}).duration(), 3);
    EXPECT_EQ(Action::group({Action::wait(1), Action::wait(2)}).duration(), 2);
    EXPECT_EQ(Action::repeat(Action::wait(0.5), 4).duration(), 2);
    EXPECT_EQ(Action::wait(1).withSpeed(4).duration(), 0.25);
    EXPECT_TRUE(std::isinf(Action::repeatForever(Action::wait(1)).duration()));
    EXPECT_EQ(Action::wait(-3).duration(), 0) << "nonsense durations run at once";
}

TEST(Action, InstantActionsActOnceAndCompletionFollows)
{
    auto parent = Node::make();
    // The test's own pointer keeps the node alive after the sequence removes it from its parent,
    // so it can still be inspected and stepped.
    auto node = Node::make();
    parent->addChild(node);
    int blocks = 0, completions = 0;
    node->run(Action::sequence({Action::hide(), Action::run([&] { ++blocks; }), Action::wait(1),
                                Action::unhide(), Action::removeFromParent()}),
              [&] { ++completions; });

    node->advanceActions(0.5);
    EXPECT_TRUE(node->isHidden());
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(node->parent(), parent.get());
    // This step uses up the wait exactly. The instant actions behind it need no time, so unhiding,
    // removal and completion all happen within the same step.
    node->advanceActions(0.5);
    EXPECT_FALSE(node->isHidden());
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(node->hasActions());
    // A further step must find nothing left to run.
    node->advanceActions(1);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(completions, 1);
}

TEST(Action, CustomBlocksSeeTheElapsedTimeUpToTheirDuration)
{
    auto node = Node::make();
    std::vector<double> seen;
    node->run(Action::custom(1, [&](Node&, double elapsed) { seen.push_back(elapsed); }));
    // Four steps reach 0.4, 0.8, 1.2 and 1.6 s. The third is cut to the duration of 1, and the
    // fourth makes no call because the action is over.
    for (int i = 0; i < 4; ++i)
        node->advanceActions(0.4);
    EXPECT_EQ(seen, (std::vector<double>{0.4, 0.8, 1.0}));
}

TEST(Action, KeysReplaceAndRemoveActions)
{
    auto node = Node::make();
    node->run(Action::moveBy({10, 0}, 1), "move");
    node->run(Action::moveBy({0, 10}, 1), "move");
    node->run(Action::fadeOut(1));
    // Only the keyed move is replaced; the fade has no key and runs alongside it.
    node->advanceActions(0.5);
    EXPECT_EQ(node->position(), Point(0, 5)) << "the second action under the key replaced the first";
    ASSERT_TRUE(node->action("move"));
    EXPECT_FALSE(node->action("other"));

    // Removal leaves the node where the action had brought it and does not touch the fade, which
    // after 0.75 s in total has reached 0.25.
    node->removeAction("move");
    node->advanceActions(0.25);
    EXPECT_EQ(node->position(), Point(0, 5));
    EXPECT_DOUBLE_EQ(node->alpha(), 0.25);

    node->removeAllActions();
    EXPECT_FALSE(node->hasActions());
}

// Each action has to add its own share per step; one that wrote its start value plus its progress
// would wipe out the others. The first move contributes 10 and the longer one half of its 10,
// which makes 15.
TEST(Action, ConcurrentRelativeActionsAddUp)
{
    auto node = Node::make();
    node->run(Action::moveBy({10, 0}, 1));
    node->run(Action::moveBy({10, 0}, 2));
    node->run(Action::rotateBy(1, 1));
    node->run(Action::rotateBy(-3, 1));
    node->run(Action::fadeAlphaBy(-0.25, 1));
    node->run(Action::fadeAlphaBy(-0.5, 1));
    node->advanceActions(1);
    EXPECT_DOUBLE_EQ(node->position().x, 15);
    EXPECT_DOUBLE_EQ(node->zRotation(), -2);
    EXPECT_DOUBLE_EQ(node->alpha(), 0.25);
}

TEST(Action, SceneEvaluationAppliesNodeSpeedsAndPauses)
{
    auto scene = Scene::make({100, 100});
    auto fast = Node::make();
    fast->setSpeed(2);
    auto child = Node::make();
    child->setSpeed(1.5);
    fast->addChild(child);
    auto paused = Node::make();
    paused->setPaused(true);
    auto frozen = Node::make();
    paused->addChild(frozen);
    scene->addChild(fast);
    scene->addChild(paused);
    // One unit per second, so x reads directly as the action time each node has received.
    // Positions are relative to the parent, so the child's 3 = 2 * 1.5 does not include the
    // parent's own movement.
    for (const auto& n : {fast, child, paused, frozen})
        n->run(Action::moveBy({100, 0}, 100));

    scene->evaluateActions(1);
    EXPECT_DOUBLE_EQ(fast->position().x, 2);
    EXPECT_DOUBLE_EQ(child->position().x, 3) << "speeds multiply down the tree";
    EXPECT_EQ(paused->position().x, 0);
    EXPECT_EQ(frozen->position().x, 0);

    paused->setPaused(false);
    // The frozen node was held only by its parent's pause. It ends at 1, not 2, since time spent
    // paused is not made up.
    scene->evaluateActions(1);
    EXPECT_DOUBLE_EQ(frozen->position().x, 1);
}

TEST(Action, BlocksMayRemoveActionsAndNodesWhileActionsRun)
{
    auto scene = Scene::make({100, 100});
    auto a = Node::make();
    auto b = Node::make();
    scene->addChild(a);
    scene->addChild(b);
    // Observes the node without owning it, so the test can tell when it is destroyed.
    std::weak_ptr<Node> watchB = b;

    bool secondRan = false;
    a->run(Action::run([&] { a->removeAllActions(); }));
    a->run(Action::run([&] { secondRan = true; }));
    // b drops out of the tree, and nothing else holds it, while the scene evaluates.
    b->run(Action::removeFromParent());
    // Runs although the action before it has already taken the node out of the tree; the new
    // action found on the other node below is the evidence.
    b->run(Action::run([&] { a->run(Action::moveBy({1, 0}, 1)); }));
    // Gives up the test's reference after the actions are set, which leaves the tree as the owner
    // until the removal.
    b.reset();

    scene->evaluateActions(0.5);
    EXPECT_FALSE(secondRan) << "removing the node's actions stops the rest at once";
    EXPECT_TRUE(watchB.expired());
    EXPECT_TRUE(a->hasActions()) << "the action started from a block runs from the next frame";
    EXPECT_EQ(a->position().x, 0);
    scene->evaluateActions(0.5);
    EXPECT_DOUBLE_EQ(a->position().x, 0.5);
}

// An instant action uses up no time, so repeating it until the step is spent would never finish.
// One run per step is the rule that ends the loop, whatever the length of the step.
TEST(Action, RepeatingAnInstantActionForeverRunsItOncePerStep)
{
    auto node = Node::make();
    int runs = 0;
    node->run(Action::repeatForever(Action::run([&] { ++runs; })));
    node->advanceActions(1);
    node->advanceActions(1);
    EXPECT_EQ(runs, 2);
}
