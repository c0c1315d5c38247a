/*
 * Checks that a window ignoring mouse events lets real clicks through to the window beneath it.
 * Two borderless windows share one frame, and each holds a view that counts mouse downs. The same
 * spot is clicked before and after the overlay's setting changes, so the two counters show which
 * window took the click.
 */
#include "ShellTesting.hpp"

#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QProcess>

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

using geometry::Rect;
using shell_testing::pump;

struct Counter : View {
    using View::View;
    int downs = 0;
    void mouseDown(const MouseEvent&) override { ++downs; }
};

// Clicks at a desktop point with real X input (XTEST, through xdotool).
bool clickAt(QPoint global)
{
    // The arguments go as a list, with no shell between. A tool that is missing or runs past 5
    // seconds makes waitForFinished false, and the exit code is then not read.
    QProcess tool;
    tool.start("xdotool", {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                           "click", "1"});
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

TEST(ClickThrough, RealClicksPassAClickThroughOverlayToTheWindowBelow)
{
    Window below({200, 200, 300, 200}, borderlessWindow);
    auto under = std::make_shared<Counter>(Rect(0, 0, 300, 200));
    below.contentView()->addSubview(under);
    below.orderFront();
    ASSERT_TRUE(pump([&] { return below.native().isExposed(); }));

    Window overlay({200, 200, 300, 200}, borderlessWindow);
    overlay.setOpaque(false);
    overlay.setBackgroundColor(graphics::Color::clear());
    overlay.setLevel(WindowLevel::floating);
    auto plate = std::make_shared<Counter>(Rect(0, 0, 300, 200));
    overlay.contentView()->addSubview(plate);
    overlay.orderFront();
    ASSERT_TRUE(pump([&] { return overlay.native().isExposed(); }));
    shell_testing::spin(100);

    // (150, 100) is the middle of the 300 × 200 window, turned into desktop coordinates for
    // xdotool.
    QPoint centre = overlay.native().mapToGlobal(QPoint(150, 100));
    ASSERT_TRUE(clickAt(centre)) << "xdotool failed";
    // Waits for either counter, so a click that lands in the wrong window ends the wait at once
    // and shows up in the checks below.
    pump([&] { return plate->downs + under->downs > 0; }, 2000);
    EXPECT_EQ(plate->downs, 1) << "the overlay takes clicks while it does not ignore them";
    EXPECT_EQ(under->downs, 0);

    overlay.setIgnoresMouseEvents(true);
    EXPECT_TRUE(overlay.native().flags() & Qt::WindowTransparentForInput);
    shell_testing::spin(100);
    ASSERT_TRUE(clickAt(centre + QPoint(5, 0)));
    pump([&] { return under->downs > 0; }, 2000);
    EXPECT_EQ(under->downs, 1);
    // Still the one click from the first half.
    EXPECT_EQ(plate->downs, 1);
}

} // namespace
} // namespace platform::shell
