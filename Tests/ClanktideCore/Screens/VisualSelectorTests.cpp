/*
 * Checks a selector that steps through a list of titles with two buttons, the arrow keys or the
 * scroll wheel. The fixture counts the actions sent, which separates steps made by the user from
 * changes made in code, as only the former send one. Index -1 stands for no selection and shows as
 * a dash. Scroll events carry their own timestamps, so throttling is tested without waiting.
 */
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clanktide;
using platform::shell::KeyEvent;
using platform::shell::ScrollEvent;
namespace KeyCode = platform::shell::KeyCode;

namespace {

const std::vector<std::string> finishes{"Tempered Cobalt", "Furnace Copper", "Blackened Steel"};

struct Selector : ::testing::Test {
    Selector()
    {
        selector->setFrame({0, 0, 240, 30});
        // The handler adds to the fixture's own counter, so a test can compare it with the number
        // of steps it made.
        selector->onAction = [this](platform::shell::Control&) { ++actions; };
    }
    KeyEvent key(std::uint16_t code) { return {code, "", false, 0, 0}; }
    ScrollEvent scroll(double dx, double dy, double at)
    {
        ScrollEvent event;
        event.deltaX = dx, event.deltaY = dy, event.timestamp = at;
        return event;
    }

    std::shared_ptr<VisualSelector> selector = std::make_shared<VisualSelector>();
    int actions = 0;
};

} // namespace

TEST_F(Selector, ANewOneShowsADashWithBothButtonsOff)
{
    EXPECT_EQ(selector->caption().text(), "—");
    EXPECT_EQ(selector->caption().toolTip(), "");
    EXPECT_FALSE(selector->previousButton().isEnabled());
    EXPECT_FALSE(selector->nextButton().isEnabled());
    EXPECT_EQ(selector->selectedTitle(), std::nullopt);
    EXPECT_EQ(selector->indexOfSelectedItem(), -1);
    // -1 means that no scroll has caused a step yet.
    EXPECT_EQ(selector->lastScroll(), -1);
    EXPECT_EQ(selector->accessibility().value, "—");
    selector->addItems({});
    EXPECT_EQ(selector->indexOfSelectedItem(), -1);
}

TEST_F(Selector, ItemApiFollowsAPopUpButton)
{
    selector->addItems(finishes);
    // Adding to an empty list selects the first item at once.
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    EXPECT_EQ(selector->caption().text(), "Tempered Cobalt");
    EXPECT_EQ(selector->caption().toolTip(), "Tempered Cobalt");
    EXPECT_EQ(selector->accessibility().value, "Tempered Cobalt");
    EXPECT_TRUE(selector->nextButton().isEnabled());

    selector->selectItem("Blackened Steel");
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    // An unknown title leaves the selection as it was, whereas the index 7 further down, which is
    // out of range, clears it.
    selector->selectItem("Chrome");
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    EXPECT_EQ(selector->caption().text(), "Blackened Steel");

    selector->addItem("Chrome");
    // Adding to a list that has a selection does not move it.
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    EXPECT_EQ(selector->numberOfItems(), 4);
    selector->selectItem(7);
    EXPECT_EQ(selector->indexOfSelectedItem(), -1);
    EXPECT_EQ(selector->caption().text(), "—");
    selector->selectItem(1);
    EXPECT_EQ(selector->selectedTitle(), "Furnace Copper");
    selector->removeAllItems();
    EXPECT_EQ(selector->indexOfSelectedItem(), -1);
    EXPECT_FALSE(selector->previousButton().isEnabled());
    // None of the calls above came from the user, so no action was sent.
    EXPECT_EQ(actions, 0);
}

TEST_F(Selector, StepsWrapBothWaysAndAlwaysSendTheAction)
{
    selector->addItems(finishes);
    // Left and up step back, right and down step forward. From 0, one step back wraps to 2, and
    // one step forward from there wraps to 0.
    selector->keyDown(key(KeyCode::leftArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    selector->keyDown(key(KeyCode::downArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    selector->keyDown(key(KeyCode::rightArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    selector->keyDown(key(KeyCode::upArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    selector->nextButton().performClick();
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    selector->previousButton().performClick();
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    // Four keys and two clicks, with one action for each.
    EXPECT_EQ(actions, 6);

    // From none, forward takes the first item and back the one before the last.
    selector->selectItem(-1);
    selector->keyDown(key(KeyCode::rightArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    selector->selectItem(-1);
    selector->keyDown(key(KeyCode::leftArrow));
    // The same wrapping sum applies to -1: with three items, -1 - 1 + 3 = 1.
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);

    // A step must still work when no handler is set.
    selector->onAction = nullptr;
    selector->keyDown(key(KeyCode::rightArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
}

TEST_F(Selector, OneItemOrDisabledStepsNothing)
{
    selector->addItem("Tempered Cobalt");
    // With one item a step would land where it started, so nothing happens and no action is sent.
    for (std::uint16_t code : {KeyCode::leftArrow, KeyCode::rightArrow})
        selector->keyDown(key(code));
    selector->scrollWheel(scroll(0, -3, 1));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    EXPECT_FALSE(selector->nextButton().isEnabled());

    // A second item makes stepping possible, so from here being disabled is the only thing that
    // holds it back.
    selector->addItems({"Furnace Copper"});
    selector->setEnabled(false);
    EXPECT_FALSE(selector->acceptsFirstResponder());
    EXPECT_FALSE(selector->nextButton().isEnabled());
    selector->keyDown(key(KeyCode::rightArrow));
    // Calls the button handler directly, because a disabled button would not pass a click on. The
    // selector has to check its own state too.
    selector->navigate(selector->nextButton());
    selector->scrollWheel(scroll(0, -3, 2));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    EXPECT_EQ(actions, 0);
    selector->setEnabled(true);
    EXPECT_TRUE(selector->acceptsFirstResponder());
    EXPECT_TRUE(selector->nextButton().isEnabled());
}

TEST_F(Selector, ScrollingIsThrottledAndTakesTheLargerAxis)
{
    selector->addItems(finishes);
    // Both deltas are too small to count. Such an event must leave lastScroll alone, or the real
    // scroll at the same time would be throttled.
    selector->scrollWheel(scroll(0.1, -0.15, 1.0));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    EXPECT_EQ(selector->lastScroll(), -1);

    // The vertical delta is larger and negative, so this steps forward.
    selector->scrollWheel(scroll(0.5, -3, 1.0));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    // Only 0.1 seconds after the last step, so it is ignored.
    selector->scrollWheel(scroll(0, -3, 1.1));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    // The wait runs from the last step at 1.0 and not from the ignored event at 1.1, so 0.2
    // seconds have passed and this one steps.
    selector->scrollWheel(scroll(0, -3, 1.2));
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    EXPECT_EQ(selector->lastScroll(), 1.2);
    // Horizontal wins when larger; a positive delta steps back.
    selector->scrollWheel(scroll(2, -1, 2));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    EXPECT_EQ(actions, 3);
}

TEST_F(Selector, LaysOutButtonsAtTheEndsAndTheCaptionBetween)
{
    selector->setFrame({0, 0, 240, 30});
    selector->layout();
    // The buttons are centred in the height: (30 - 26) / 2 = 2.
    EXPECT_EQ(selector->previousButton().frame(), (platform::geometry::Rect{0, 2, 25, 26}));
    EXPECT_EQ(selector->nextButton().frame(), (platform::geometry::Rect{215, 2, 25, 26}));
    // The caption keeps 1 point free beside each button, from 26 to 214, and is centred as well:
    // (30 - 16) / 2 = 7.
    EXPECT_EQ(selector->caption().frame(), (platform::geometry::Rect{26, 7, 188, 16}));
    selector->setFrame({0, 0, 60, 20});
    selector->layout();
    // In a small frame the buttons shrink, here to 15 wide and the full 20 high, which leaves the
    // caption 60 - 2 × 16 = 28.
    EXPECT_EQ(selector->previousButton().frame(), (platform::geometry::Rect{0, 0, 15, 20}));
    EXPECT_EQ(selector->caption().frame(), (platform::geometry::Rect{16, 2, 28, 16}));

    // The reading order follows the layout from left to right.
    const auto children = selector->accessibilityChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], &selector->previousButton());
    EXPECT_EQ(children[1], &selector->caption());
    EXPECT_EQ(children[2], &selector->nextButton());
    EXPECT_EQ(selector->accessibility().role, platform::shell::AccessibilityRole::group);
    EXPECT_EQ(selector->previousButton().accessibility().label, "Previous choice");
    EXPECT_EQ(selector->nextButton().accessibility().label, "Next choice");
}
