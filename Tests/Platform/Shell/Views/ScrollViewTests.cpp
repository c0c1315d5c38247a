/*
 * Checks how a ScrollView turns wheel events and requests into a vertical offset, and when it
 * hands the wheel to its superview. The offset is measured down from the top of the document,
 * whichever way the document's own y axis runs, so one set of numbers serves both orientations.
 */
#include "Platform/Shell/ScrollView.hpp"

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

using geometry::Rect;

TEST(ScrollViewBehaviour, WheelNotchesPreciseDeltasTopAndRectsIntoView)
{
    for (bool flipped : {true, false}) {
        SCOPED_TRACE(flipped);
        auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 100));
        scroll->setHasVerticalScroller(true);
        auto doc = std::make_shared<View>(Rect(0, 0, 200, 1000));
        doc->setFlipped(flipped);
        scroll->setDocumentView(doc);
        EXPECT_EQ(scroll->verticalOffset(), 0);
        // Document height less visible height: 1000 - 100 = 900.
        EXPECT_EQ(scroll->maximumVerticalOffset(), 900);
        // The top of the document shows first, whichever way it counts.
        Rect visible = scroll->documentVisibleRect();
        EXPECT_EQ(flipped ? visible.minY() : visible.maxY(), flipped ? 0 : 1000);

        ScrollEvent wheel;
        wheel.deltaY = -2; // two notches towards the user: further down the document
        scroll->scrollWheel(wheel);
        EXPECT_EQ(scroll->verticalOffset(), 2 * ScrollView::pointsPerNotch);
        ScrollEvent precise;
        precise.hasPreciseDeltas = true;
        precise.deltaY = 15;
        scroll->scrollWheel(precise);
        // Precise deltas are taken as points, not notches, and a positive one moves back up: 80 -
        // 15 = 65.
        EXPECT_EQ(scroll->verticalOffset(), 65);
        wheel.deltaY = -100;
        scroll->scrollWheel(wheel);
        EXPECT_EQ(scroll->verticalOffset(), 900) << "clamped at the end";
        scroll->scrollToTop();
        EXPECT_EQ(scroll->verticalOffset(), 0);

        // A rectangle 500 down from the top is brought just into view at the bottom edge.
        Rect target = flipped ? Rect(0, 500, 10, 20) : Rect(0, 1000 - 520, 10, 20);
        scroll->scrollRectToVisible(target);
        // The target's lower edge is 520 down and the view is 100 high, so 520 - 100 = 420 is the
        // smallest sufficient scroll.
        EXPECT_EQ(scroll->verticalOffset(), 420);
        EXPECT_TRUE(scroll->scroller()->alpha() == 0 || !scroll->scroller()->isHidden());
    }
}

TEST(ScrollViewBehaviour, WithoutVerticalScrollingTheWheelPassesUp)
{
    struct Catcher : View {
        using View::View;
        int wheels = 0;
        void scrollWheel(const ScrollEvent&) override { ++wheels; }
    };
    auto outer = std::make_shared<Catcher>(Rect(0, 0, 300, 300));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 100));
    // The document is tall enough to scroll, but the vertical scroller was not switched on, and
    // that is what decides.
    scroll->setDocumentView(std::make_shared<View>(Rect(0, 0, 200, 1000)));
    outer->addSubview(scroll);
    ScrollEvent wheel;
    wheel.deltaY = 1;
    scroll->scrollWheel(wheel);
    EXPECT_EQ(outer->wheels, 1);
    EXPECT_EQ(scroll->verticalOffset(), 0);
}

} // namespace
} // namespace platform::shell
