/*
 * Drives a frame host by hand with made-up clock times and checks which scene hooks run, in what
 * order, and how far running actions move a node. A recording scene turns each hook call into a
 * line of text, so a whole run can be compared with one expected list. Positions serve as the
 * clock: a node moving at a steady rate shows how much time the host passed on. One test works
 * without a host and checks how a scene maps its points to a view and back.
 */
#include "Platform/Scene/CameraNode.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform::scene;
using platform::geometry::Point;
using platform::geometry::Size;

namespace {

// Writes down every hook in the order the host calls it.
class RecordingScene : public Scene {
public:
    using Scene::Scene;
    // Public so that a test's own actions can write into the same list as the hooks, and so that a
    // test can clear it between phases.
    std::vector<std::string> log;

    // std::to_string prints six decimals, so a frame at 1/60 s is logged as "update 0.016667".
    void update(double t) override { log.push_back("update " + std::to_string(t)); }
    void didEvaluateActions() override { log.push_back("did-evaluate-actions"); }
    void didSimulatePhysics() override { log.push_back("did-simulate-physics"); }
    void didChangeSize(Size old) override
    {
        // The new size must already be in place when this hook runs, because size() supplies the
        // right-hand side of the entry. Widths alone are logged.
        log.push_back("size " + std::to_string(old.width) + " -> " + std::to_string(size().width));
    }
    void didMove(FrameHost&) override { log.push_back("did-move"); }
    void willMove(FrameHost&) override { log.push_back("will-move"); }
};

void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

} // namespace

TEST(FrameHost, RunsEachFrameInTheViewsOrderWithActionsOnTheTimeBetweenFrames)
{
    auto scene = std::make_shared<RecordingScene>(Size{200, 100});
    auto mover = Node::make();
    scene->addChild(mover);
    // The logging step takes no time, so it runs even in a frame that advances by zero. It appears
    // once in the log because the 1 s move after it is still in its first pass when the test ends.
    mover->run(Action::repeatForever(Action::sequence(
        {Action::run([&] { scene->log.push_back("actions"); }), Action::moveBy({1, 0}, 1)})));

    FrameHost host({200, 100});
    host.presentScene(scene);
    host.step(10);
    host.step(10.25);
    // Turning actions off leaves the hooks and the frame count running. The mover stays at 0.25,
    // where another 0.25 s of actions would have brought it to 0.5.
    host.setRunsActions(false);
    host.step(10.5);

    EXPECT_EQ(scene->log, (std::vector<std::string>{
                              "did-move",
                              "update 10.000000",
                              "actions",
                              "did-evaluate-actions",
                              "did-simulate-physics",
                              "update 10.250000",
                              "did-evaluate-actions",
                              "did-simulate-physics",
                              "update 10.500000",
                              "did-evaluate-actions",
                              "did-simulate-physics",
                          }));
    EXPECT_DOUBLE_EQ(mover->position().x, 0.25) << "the first frame advances nothing, the second 0.25 s";
    EXPECT_EQ(host.frameCount(), 3u);
}

TEST(FrameHost, PausesAndBadTimesStopWhatTheyShould)
{
    auto scene = std::make_shared<RecordingScene>(Size{10, 10});
    auto mover = Node::make();
    scene->addChild(mover);
    // 100 points in 100 s is one point a second, so the x position reads directly as the seconds
    // of action time passed on.
    mover->run(Action::moveBy({100, 0}, 100));
    FrameHost host;
    host.presentScene(scene);
    // Drops the did-move entry, so that the checks below see just what the frames add.
    scene->log.clear();

    host.setPaused(true);
    host.step(1);
    EXPECT_TRUE(scene->log.empty()) << "a paused host runs no frame";
    host.setPaused(false);

    host.step(1);
    scene->setPaused(true);
    // This step runs no hooks and is not counted, yet its time is kept as the last frame's. That
    // is why step(3) below advances 1 s (3 - 2) and not the 2 s since the last counted frame.
    host.step(2);
    EXPECT_EQ(mover->position().x, 0) << "a paused scene's actions wait";
    EXPECT_EQ(scene->log.size(), 3u) << "a paused scene gets no update and no physics hooks";
    EXPECT_EQ(host.frameCount(), 1u);
    scene->setPaused(false);

    host.step(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(mover->position().x, 0);
    host.step(3);
    EXPECT_DOUBLE_EQ(mover->position().x, 1) << "a bad time is not remembered as the last frame";
    // The difference is 2 - 3 = -1 s, which counts as zero, so the mover does not go back.
    host.step(2);
    EXPECT_DOUBLE_EQ(mover->position().x, 1) << "time running backwards advances nothing";
}

TEST(FrameHost, ResizesAResizeFillSceneToItsViewAndNothingMoves)
{
    auto scene = std::make_shared<RecordingScene>(Size{10, 10});
    scene->setScaleMode(SceneScaleMode::resizeFill);
    PhysicsBody body;
    // Non-zero speeds, so that a host that integrated or damped the body would change either the
    // node's position or the body compared below.
    body.velocity = {30, -4};
    body.angularVelocity = 2;
    auto machine = Node::make();
    machine->setPhysicsBody(body);
    scene->addChild(machine);

    FrameHost host({640, 480});
    // The scene is resized before did-move is called, as the log below shows, so that hook can
    // already lay things out for the view's size.
    host.presentScene(scene);
    EXPECT_EQ(scene->size(), Size(640, 480));
    EXPECT_EQ(scene->host(), &host);
    host.setViewSize({800, 600});
    EXPECT_EQ(scene->size(), Size(800, 600));
    // Three frames start at 0 and lie 1/60 s apart, at 0, 0.016667 and 0.033333.
    host.run(0, 1.0 / 60, 3);
    EXPECT_EQ(machine->position(), Point(0, 0)) << "there is no physics engine";
    EXPECT_EQ(*machine->physicsBody(), body);

    host.presentScene(nullptr);
    EXPECT_EQ(scene->host(), nullptr);
    EXPECT_EQ(scene->log,
              (std::vector<std::string>{"size 10.000000 -> 640.000000", "did-move",
                                        "size 640.000000 -> 800.000000", "update 0.000000",
                                        "did-evaluate-actions", "did-simulate-physics", "update 0.016667",
                                        "did-evaluate-actions", "did-simulate-physics", "update 0.033333",
                                        "did-evaluate-actions", "did-simulate-physics", "will-move"}));
    EXPECT_EQ(host.textureFromNode(*machine), nullptr) << "a headless host cannot draw";
}

TEST(Scene, ViewTransformFollowsAnchorCameraAndScaleMode)
{
    auto scene = Scene::make({200, 100});
    const Size view{400, 100};

    scene->setScaleMode(SceneScaleMode::fill);
    // Fill stretches each axis by itself: 400 / 200 = 2 across and 100 / 100 = 1 up, so (50, 50)
    // lands on (100, 50).
    expectNear(scene->convertPointToView({50, 50}, view), {100, 50});
    scene->setScaleMode(SceneScaleMode::aspectFit); // scale 1, centred: 100 points each side
    expectNear(scene->convertPointToView({0, 0}, view), {100, 0});
    scene->setScaleMode(SceneScaleMode::aspectFill); // scale 2, centred vertically
    // At scale 2 the scene is 200 high in a view of 100, so 50 points hang over at each end and
    // the origin falls at y = -50.
    expectNear(scene->convertPointToView({0, 0}, view), {0, -50});

    scene->setScaleMode(SceneScaleMode::resizeFill);
    // There is no host here to resize the scene, so the test does it by hand.
    scene->setSize(view);
    scene->setAnchorPoint({0.5, 0.5});
    expectNear(scene->convertPointToView({0, 0}, view), {200, 50});

    auto camera = CameraNode::make();
    camera->setPosition({30, 40});
    camera->setScale(2);
    scene->setCamera(camera);
    // A camera outside the tree is not used.
    expectNear(scene->convertPointToView({30, 40}, view), {230, 90});
    // Once in the tree the camera's own position maps to the anchor, (200, 50). A point 20 to its
    // right lands 20 / 2 = 10 further on, at 210.
    scene->addChild(camera);
    expectNear(scene->convertPointToView({30, 40}, view), {200, 50});
    // Scale 2 shows twice as much.
    expectNear(scene->convertPointToView({50, 40}, view), {210, 50});
    expectNear(scene->convertPointFromView({210, 50}, view), {50, 40});
}

TEST(FrameHost, ASceneReplacedFromAHookFinishesItsFrameAndTheNewOneStartsAfresh)
{
    FrameHost host({100, 100});
    auto second = std::make_shared<RecordingScene>(Size{100, 100});

    // The first scene hands over to the second during its update.
    struct Handover : RecordingScene {
        using RecordingScene::RecordingScene;
        // A plain pointer is enough, since the host is a local declared before the scene and so is
        // destroyed after it.
        FrameHost* to = nullptr;
        std::shared_ptr<Scene> next;
        void update(double t) override
        {
            // Logs first, so that "update" stands before the "will-move" that the handover causes.
            RecordingScene::update(t);
            to->presentScene(next);
        }
    };
    auto handover = std::make_shared<Handover>(Size{100, 100});
    handover->to = &host;
    handover->next = second;
    host.presentScene(handover);
    host.step(2);
    // will-move arrives in the middle of update, yet the two remaining hooks of that frame still
    // go to the old scene.
    EXPECT_EQ(handover->log, (std::vector<std::string>{"did-move", "update 2.000000", "will-move",
                                                       "did-evaluate-actions", "did-simulate-physics"}));
    EXPECT_EQ(host.scene(), second);

    auto mover = Node::make();
    second->addChild(mover);
    mover->run(Action::moveBy({10, 0}, 10));
    // The host's last step was at 2, so carrying that time over would move the node 3 points here.
    host.step(5);
    EXPECT_EQ(mover->position().x, 0) << "a new scene's first frame advances nothing";
    host.step(6);
    EXPECT_DOUBLE_EQ(mover->position().x, 1);
}
