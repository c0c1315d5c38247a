/*
 * Checks drawing and control behaviour without opening a window. Views and labels are rendered
 * into bitmaps with drawLayer and judged by single pixels or rows of ink, text layout by the lines
 * it returns, and buttons and key equivalents by events passed straight to them. Bitmap rows count
 * upwards, so a higher row is nearer the top.
 */
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/View.hpp"

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

using geometry::Rect;
using graphics::Bitmap;
using graphics::Color;

// The rows (y-up) that hold ink of a colour channel.
std::pair<int, int> inkRows(const Bitmap& b)
{
    // Both stay -1 when nothing is inked, which callers check through lo. The alpha threshold
    // leaves out faint antialiased edges.
    int lo = -1, hi = -1;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.at(x, y).a > 60) {
                if (lo < 0) lo = y;
                hi = y;
            }
    return {lo, hi};
}

TEST(ViewLayer, DrawsAtTheAskedScaleWithBackgroundAndBorder)
{
    View v({0, 0, 40, 20});
    v.setBackgroundColor(Color::rgb(1, 0, 0));
    v.setBorderWidth(2);
    v.setBorderColor(Color::rgb(0, 0, 1));
    Bitmap one = v.drawLayer(1);
    Bitmap two = v.drawLayer(2);
    EXPECT_EQ(one.width(), 40);
    EXPECT_EQ(two.width(), 80);
    EXPECT_EQ(two.height(), 40);
    EXPECT_EQ(two.at(40, 20), graphics::Pixel::premultiplied(Color::rgb(1, 0, 0)));
    // At scale 2 the border of 2 points is 4 pixels wide, so x = 1 lies inside it while (40, 20)
    // is the middle of the background.
    EXPECT_EQ(two.at(1, 20), graphics::Pixel::premultiplied(Color::rgb(0, 0, 1)));
    // Only a visible part costs pixels.
    Bitmap part = v.drawLayer(2, 2, {10, 0, 10, 20});
    // The visible part is 10 points wide, which makes 20 pixels at scale 2.
    EXPECT_EQ(part.width(), 20);
}

TEST(ViewLayer, RoundedCornersAreClear)
{
    View v({0, 0, 40, 40});
    v.setBackgroundColor(Color::white());
    v.setCornerRadius(10);
    Bitmap b = v.drawLayer(1);
    EXPECT_EQ(b.at(0, 0).a, 0);
    EXPECT_EQ(b.at(20, 20).a, 255);
}

// The first line of a label sits at the top of its frame in both orientations, glyphs upright.
TEST(LabelDrawing, TextStartsAtTheTopInFlippedAndYUpViews)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        Label label("Ag", Rect(0, 0, 60, 60));
        label.setFlipped(flipped);
        label.setFont(graphics::Font::system(20, graphics::FontWeight::bold));
        label.setTextColor(Color::white());
        Bitmap b = label.drawLayer(1);
        auto [lo, hi] = inkRows(b);
        ASSERT_GE(lo, 0);
        // In a frame 60 high, text placed at the bottom or the middle would not reach this far up.
        EXPECT_GT(hi, 40) << "ink near the top";
        EXPECT_LT(lo, 45);
    }
    // Upright: "T" has its bar at the top of its ink in both orientations.
    for (bool flipped : {false, true}) {
        Label label("T", Rect(0, 0, 40, 40));
        label.setFlipped(flipped);
        label.setFont(graphics::Font::system(30, graphics::FontWeight::bold));
        Bitmap b = label.drawLayer(1);
        auto [lo, hi] = inkRows(b);
        ASSERT_GE(lo, 0);
        auto rowInk = [&](int y) {
            int n = 0;
            for (int x = 0; x < b.width(); ++x)
                n += b.at(x, y).a > 60;
            return n;
        };
        // One row in from each end avoids the soft edges. The bar must hold more than twice the
        // ink of the stem, which fails if the glyph is drawn upside down.
        EXPECT_GT(rowInk(hi - 1), rowInk(lo + 1) * 2) << "bar on top, flipped " << flipped;
    }
}

TEST(LabelDrawing, SameTextOrColourMarksNothing)
{
    auto fresh = std::make_shared<Label>("one", Rect(0, 0, 50, 20));
    // A new label may already be marked for drawing, so the test compares with this state and does
    // not expect an empty rectangle.
    Rect before = fresh->dirtyRect();
    fresh->setText("one");
    fresh->setTextColor(fresh->textColor());
    EXPECT_EQ(fresh->dirtyRect(), before);
    fresh->setText("two");
    EXPECT_FALSE(fresh->dirtyRect().isNull());
}

TEST(TextLayout, TruncatesWrapsAndCapsLines)
{
    graphics::TextStyle style;
    style.font = graphics::Font::system(12);
    // The width fits "wide words" exactly, so the longer text must be cut or wrapped. The small
    // tolerance below allows for floating point rounding.
    double w = style.font.advance("wide words");
    auto single = graphics::layoutLines("wide words and more words", w, style);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NE(single[0].find("…"), std::string::npos);
    EXPECT_LE(style.font.advance(single[0]), w + 1e-6);

    style.lineBreak = graphics::LineBreak::wordWrap;
    auto wrapped = graphics::layoutLines("wide words and more words", w, style);
    EXPECT_GE(wrapped.size(), 3u);
    for (auto& line : wrapped)
        EXPECT_LE(style.font.advance(line), w + 1e-6) << line;

    // With two lines allowed, the rest of the text is dropped and the last line kept ends in an
    // ellipsis.
    style.maximumLines = 2;
    auto capped = graphics::layoutLines("wide words and more words", w, style);
    ASSERT_EQ(capped.size(), 2u);
    EXPECT_NE(capped[1].find("…"), std::string::npos);
    // A newline breaks the line even where the width has room, and an empty text gives no lines at
    // all.
    EXPECT_EQ(graphics::layoutLines("a\nb", 100, style).size(), 2u);
    EXPECT_TRUE(graphics::layoutLines("", 100, style).empty());
}

TEST(ButtonBehaviour, ClickFiresOnReleaseInsideAndCheckBoxesToggleFirst)
{
    auto button = std::make_shared<Button>("Go", ButtonKind::push, Rect(0, 0, 80, 24));
    int actions = 0;
    button->onAction = [&](Control&) { ++actions; };
    MouseEvent inside;
    inside.locationInView = {10, 10};
    MouseEvent outside;
    outside.locationInView = {100, 10};
    button->mouseDown(inside);
    EXPECT_TRUE(button->isHighlighted());
    // The highlight follows the pointer while the button is held, and a release outside cancels
    // the click.
    button->mouseDragged(outside);
    EXPECT_FALSE(button->isHighlighted());
    button->mouseUp(outside);
    EXPECT_EQ(actions, 0);
    button->mouseDown(inside);
    button->mouseUp(inside);
    EXPECT_EQ(actions, 1);
    button->setEnabled(false);
    // A disabled button ignores clicks made from code too, so the count stays at 1.
    button->performClick();
    EXPECT_EQ(actions, 1);

    auto box = std::make_shared<Button>("Safe windowed mode", ButtonKind::checkBox, Rect(0, 0, 200, 20));
    ControlState seen = ControlState::off;
    // Reads the state inside the action, which proves the box toggles before it calls out; the
    // other order would show off.
    box->onAction = [&](Control& c) { seen = static_cast<Button&>(c).state(); };
    box->performClick();
    EXPECT_EQ(seen, ControlState::on);
    EXPECT_EQ(box->accessibility().role, AccessibilityRole::checkBox);
    EXPECT_EQ(box->accessibility().label, "Safe windowed mode");
}

TEST(KeyEquivalents, MatchKeyAndExactModifiersAndShowCtrl)
{
    KeyEquivalent ctrlL{"l", commandModifier};
    KeyEvent e;
    e.keyCode = KeyCode::l;
    e.modifierFlags = commandModifier;
    EXPECT_TRUE(ctrlL.matches(e));
    e.modifierFlags = commandModifier | shiftModifier;
    EXPECT_FALSE(ctrlL.matches(e));
    // The keypad flag is ignored in the comparison, while an extra Shift, as above, prevents a
    // match.
    e.modifierFlags = commandModifier | numericPadModifier;
    EXPECT_TRUE(ctrlL.matches(e));
    e.modifierFlags = 0;
    EXPECT_FALSE(ctrlL.matches(e));
    EXPECT_EQ(ctrlL.displayText(), "Ctrl+L");
    EXPECT_EQ((KeyEquivalent{"q", commandModifier | shiftModifier}).displayText(), "Ctrl+Shift+Q");
    KeyEvent enter;
    enter.keyCode = KeyCode::keypadEnter;
    // A carriage return also stands for the keypad's Enter, although that has a key code of its
    // own.
    EXPECT_TRUE((KeyEquivalent{"\r", 0}).matches(enter));
}

} // namespace
} // namespace platform::shell
