/*
 * Checks window transparency on the real screen by reading back pixels. A red window lies under a
 * clear one that carries a half-transparent blue plate, and a screen grab shows what the
 * compositor made of them. Without xcompmgr the test is skipped.
 */
#include "ShellTesting.hpp"

#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

using geometry::Rect;
using graphics::Color;
using shell_testing::pump;

// With a compositing manager running, a half-transparent plate in a transparent window blends
// over what lies below it.
TEST(Transparency, AHalfTransparentPlateBlendsOverTheWindowBelow)
{
    QProcess compositor;
    compositor.start("xcompmgr", {});
    if (!compositor.waitForStarted(3000)) GTEST_SKIP() << "no xcompmgr";
    // Gives the compositor time to take over the screen before windows appear.
    shell_testing::spin(300);

    Window below({300, 300, 200, 200}, borderlessWindow);
    below.contentView()->setBackgroundColor(Color::rgb(1, 0, 0));
    below.orderFront();
    ASSERT_TRUE(pump([&] { return below.native().isExposed(); }));

    // Same frame as the red window, so every grabbed pixel has red below it.
    Window overlay({300, 300, 200, 200}, borderlessWindow);
    overlay.setOpaque(false);
    overlay.setBackgroundColor(Color::clear());
    overlay.setLevel(WindowLevel::floating);
    auto plate = std::make_shared<View>(Rect(50, 50, 100, 100));
    plate->setBackgroundColor(Color::rgb(0, 0, 1, 0.5));
    overlay.contentView()->addSubview(plate);
    overlay.orderFront();
    ASSERT_TRUE(pump([&] { return overlay.native().isExposed(); }));
    below.display();
    overlay.display();
    // Being exposed does not mean being painted; drawing and compositing still need some turns of
    // the event loop.
    shell_testing::spin(500);

    QPoint origin = overlay.native().mapToGlobal(QPoint(0, 0));
    // Window 0 means the whole screen, so the grab holds the blended result and not one window's
    // own contents.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), 200, 200).toImage();
    compositor.terminate();
    compositor.waitForFinished(2000);
    ASSERT_FALSE(shot.isNull());
    QColor plateColour = shot.pixelColor(100, 100); // the plate over the red window
    QColor clearColour = shot.pixelColor(10, 10);   // nothing drawn: the red shows through
    EXPECT_NEAR(clearColour.red(), 255, 3);
    EXPECT_NEAR(clearColour.blue(), 0, 3);
    // Half of 255 is 127.5 for both red and blue; the tolerance absorbs rounding.
    EXPECT_NEAR(plateColour.red(), 128, 6);
    EXPECT_NEAR(plateColour.blue(), 128, 6);
}

} // namespace
} // namespace platform::shell
