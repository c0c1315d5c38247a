/*
 * Drives a ViewHost through a real window and checks both directions of its work. Frames, sizes
 * and textures go from the host to the scene, while synthetic Qt key and mouse events sent to the
 * window come back as shell events. Tests that depend on the window show the view first and pump
 * the event loop until the effect arrives; the snapshot and texture tests do without a window.
 */
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Shell/ViewHost.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using geometry::Size;
using shell::ViewHost;

namespace {

// Runs the event loop until `done` or the time is up.
bool pump(const std::function<bool()>& done, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition that came true in the last round of events still counts after
    // the time is up.
    return done();
}

// Finds the first visible top-level window and does not look at its argument. The view must
// already be shown, and no other window may be visible.
QWindow* windowOf(const ViewHost&)
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) return w;
    return nullptr;
}

} // namespace

TEST(ViewHost, StepsAndDrawsItsSceneFromTheDisplayLoop)
{
    ViewHost view({100, 80});
    auto scene = scene::Scene::make({100, 80});
    int updates = 0;
    // Starts below zero so that a first time of 0 still counts as increasing.
    double last = -1;
    bool increasing = true;
    scene->onUpdate = [&](double t) {
        increasing &= t > last;
        last = t;
        ++updates;
    };
    view.presentScene(scene);
    view.show();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(pump([&] { return updates >= 10; }));
    double seconds = timer.elapsed() / 1000.0;
    EXPECT_TRUE(increasing);
    // Each update belongs to exactly one counted frame.
    EXPECT_EQ(view.frameHost().frameCount(), std::uint64_t(updates));
    // Never faster than the clamp allows.
    EXPECT_LE(updates, 120 * seconds + 3);
    EXPECT_GE(view.frameRate(), 60);
    EXPECT_LE(view.frameRate(), 120);

    view.setPaused(true);
    // Lets a frame that was already under way finish before the count is taken.
    pump([] { return false; }, 100);
    int paused = updates;
    pump([] { return false; }, 200);
    EXPECT_EQ(updates, paused);
}

TEST(ViewHost, ForwardsTranslatedKeysAndSceneMouseLocations)
{
    ViewHost view({100, 80});
    auto scene = scene::Scene::make({200, 160}); // stretched: twice the view's size
    view.presentScene(scene);
    view.show();
    QWindow* window = windowOf(view);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pump([&] { return window->isExposed(); }));

    std::vector<shell::KeyEvent> keys;
    view.onKeyDown = [&](const shell::KeyEvent& e) { keys.push_back(e); };
    view.onKeyUp = [&](const shell::KeyEvent& e) { keys.push_back(e); };
    // The last argument marks an auto-repeat, which must come through as isRepeat.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier, "W", true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keyCode, 13);
    EXPECT_EQ(keys[0].characters, "W");
    EXPECT_TRUE(keys[0].isRepeat);
    // Qt's Control arrives as the shell's commandModifier, and Shift keeps its meaning.
    EXPECT_EQ(keys[0].modifierFlags, shell::shiftModifier | shell::commandModifier);
    EXPECT_EQ(keys[1].keyCode, 126);
    EXPECT_FALSE(keys[1].isRepeat);

    std::optional<shell::MouseEvent> down;
    view.onMouseDown = [&](const shell::MouseEvent& e) { down = e; };
    QPointF at(10, 10); // from the top-left, as the toolkit counts
    QMouseEvent click(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &click);
    ASSERT_TRUE(down);
    EXPECT_DOUBLE_EQ(down->locationInView.x, 10);
    // The view counts y from the bottom, so 10 from the top of 80 becomes 70. The scene is twice
    // as large, which gives (20, 140).
    EXPECT_DOUBLE_EQ(down->locationInView.y, 70);
    EXPECT_DOUBLE_EQ(down->locationInScene.x, 20);
    EXPECT_DOUBLE_EQ(down->locationInScene.y, 140);
}

TEST(ViewHost, ResizingTellsTheCallerAndResizesAResizeFillScene)
{
    ViewHost view({100, 80});
    auto scene = scene::Scene::make({100, 80});
    scene->setScaleMode(scene::SceneScaleMode::resizeFill);
    view.presentScene(scene);
    std::optional<Size> reported;
    view.onSizeChanged = [&](Size s) { reported = s; };
    view.show();
    view.resize({160, 90});
    // Waits for the new width in particular, because showing the view may report its first size
    // beforehand.
    ASSERT_TRUE(pump([&] { return reported && reported->width == 160; }));
    EXPECT_EQ(reported->height, 90);
    EXPECT_EQ(scene->size().width, 160);
    EXPECT_EQ(scene->size().height, 90);
}

TEST(ViewHost, SnapshotIsTheScenesOwnRendering)
{
    ViewHost view({20, 10});
    auto scene = scene::Scene::make({20, 10});
    scene->setBackgroundColor(graphics::Color::black());
    auto sprite = scene::SpriteNode::make(graphics::Color::rgb(1, 0, 0), {10, 10});
    // Anchored at its corner, the sprite covers x from 0 to 10, so column 2 is red and column 15
    // shows the black background.
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    view.presentScene(scene);
    auto image = view.snapshot();
    ASSERT_EQ(image.width(), 20);
    EXPECT_EQ(image.at(2, 2).r, 255);
    EXPECT_EQ(image.at(15, 2).r, 0);
}

TEST(ViewHost, GivesItsScenesTexturesFromNodes)
{
    ViewHost view({40, 30});
    auto node = scene::SpriteNode::make(graphics::Color::rgb(0, 0, 1), {12, 6});
    auto texture = view.frameHost().textureFromNode(*node);
    ASSERT_NE(texture, nullptr);
    // Textures are made in backing pixels: 12 points become 24 pixels at a scale of 2.
    EXPECT_EQ(texture->image().width(), int(12 * view.backingScale()));
    EXPECT_EQ(texture->image().at(3, 3).b, 255);
}
