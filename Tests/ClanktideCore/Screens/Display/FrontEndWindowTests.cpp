/*
 * Drives the mark, the selector and the machine card through real windows and layers: built events
 * go in through Window::sendEvent, and results are read from the views or from the pixels of a
 * snapshot or card layer. The pictures are also saved to the artifacts folder for people to look
 * at. The card test swaps the static resource finder to leave art out, so it has to restore it at
 * the end.
 */
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Shell/KeyCodes.hpp"
#include "Platform/Shell/Window.hpp"
#include "Platform/Storage/Resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::shell::Button;
using platform::shell::ButtonKind;
using platform::shell::Event;
using platform::shell::EventType;
using platform::shell::View;
using platform::shell::Window;
namespace KeyCode = platform::shell::KeyCode;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> finishes{"Tempered Cobalt", "Furnace Copper", "Blackened Steel"};

fs::path artifacts()
{
    const fs::path folder = CLANKTIDE_ARTIFACTS;
    fs::create_directories(folder);
    return folder;
}

void save(const Bitmap& image, const std::string& name)
{
    platform::graphics::writePng(image, (artifacts() / name).string());
}

Event mouse(EventType type, Point at)
{
    Event e;
    e.type = type;
    e.mouse.type = type;
    e.mouse.locationInWindow = at;
    return e;
}

Event key(std::uint16_t code)
{
    Event e;
    e.type = EventType::keyDown;
    e.key.keyCode = code;
    return e;
}

// The time goes into both the event and its scroll part. The point is the middle of the selector
// in the keys test, so the scroll lands on it.
Event scroll(double dx, double dy, double at)
{
    Event e;
    e.type = EventType::scrollWheel;
    e.timestamp = at;
    e.scroll.locationInWindow = {120, 20};
    e.scroll.deltaX = dx, e.scroll.deltaY = dy, e.scroll.timestamp = at;
    return e;
}

// Takes points and truncates to a pixel: x 0.5 at scale 2 is column 1. Rows count from the bottom,
// as in the bitmap.
Color pixel(const Bitmap& b, double x, double y, double scale)
{
    return b.at(int(x * scale), int(y * scale)).color();
}

// All three channels must be high, so the orange lettering isn't taken for white.
bool isInk(Color c) { return c.red > 0.75 && c.green > 0.75 && c.blue > 0.75; }

} // namespace

TEST(BrandMarkWindow, ClicksPassThroughTheMarkToTheButton)
{
    Window window({200, 200, 200, 120});
    auto button = std::make_shared<Button>("Play", ButtonKind::push, Rect{20, 20, 160, 80});
    int presses = 0;
    button->onAction = [&](platform::shell::Control&) { ++presses; };
    window.contentView()->addSubview(button);
    auto mark = std::make_shared<BrandMarkView>(Rect{60, 20, 80, 80});
    window.contentView()->addSubview(mark);
    // The mark covers x 60 to 140 and was added after the button, so it lies over the clicked
    // point. It has to decline the hit for the press to reach the button.
    EXPECT_EQ(mark->hitTest({100, 60}), nullptr);
    window.sendEvent(mouse(EventType::leftMouseDown, {100, 60}));
    window.sendEvent(mouse(EventType::leftMouseUp, {100, 60}));
    EXPECT_EQ(presses, 1);
}

TEST(BrandMarkWindow, StandsUprightAtEverySize)
{
    for (double side : {14.0, 36.0, 256.0}) {
        Window window({100, 100, side + 20, side + 20});
        window.setBackgroundColor(Color::grey(0.3));
        window.contentView()->setBackgroundColor(Color::grey(0.3));
        auto mark = std::make_shared<BrandMarkView>(Rect{10, 10, side, side});
        window.contentView()->addSubview(mark);
        const Bitmap shot = window.snapshot();
        const double scale = window.backingScale();
        save(shot, "brand-mark-" + std::to_string(int(side)) + ".png");
        // At 14 points a grid unit is only 0.175 points, too fine to sample, so that size is just
        // saved.
        if (side < 36) continue;
        // y-up in the shot: the face sits above the middle, the jaw below it.
        auto at = [&](double gx, double gy) {
            // Grid y runs down from the mark's top while the shot runs up, hence the subtraction:
            // at side 256, grid (40, 16) lands at x 10 + 128 = 138 and y 10 + 256 − 51.2 = 214.8.
            return pixel(shot, 10 + gx * side / 80, 10 + side - gy * side / 80, scale);
        };
        EXPECT_TRUE(isInk(at(40, 16))) << side;
        const Color jaw = at(40, 66);
        EXPECT_GT(jaw.red, 0.9);
        EXPECT_LT(jaw.blue, 0.2);
        EXPECT_LT(at(32.5, 32).red, 0.2) << side;
    }
    const fs::path icon = artifacts() / "app-icon.png";
    BrandMark::writeIcon(icon.string());
    EXPECT_EQ(platform::graphics::readImage(icon.string()).width(), 1024);
}

TEST(SelectorWindow, KeysScrollAndTabThroughARealWindow)
{
    Window window({100, 100, 240, 80});
    auto selector = std::make_shared<VisualSelector>(Rect{0, 5, 240, 30});
    auto after = std::make_shared<Button>("After", ButtonKind::push, Rect{0, 45, 80, 26});
    window.contentView()->addSubview(selector);
    window.contentView()->addSubview(after);
    selector->addItems(finishes);
    int actions = 0;
    selector->onAction = [&](platform::shell::Control&) { ++actions; };
    ASSERT_TRUE(window.makeFirstResponder(selector.get()));

    // The selection starts at the first item, so right and down bring it to index 2, and up goes
    // back to 1.
    window.sendEvent(key(KeyCode::rightArrow));
    window.sendEvent(key(KeyCode::downArrow));
    EXPECT_EQ(selector->selectedTitle(), "Blackened Steel");
    window.sendEvent(key(KeyCode::upArrow));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
    // Three scrolls make two steps: after the first two, 0.1 s apart, the selection has gone from
    // 1 to 2, and the third wraps from the last item to the first. With the three keys that makes
    // 5 actions.
    window.sendEvent(scroll(0, -3, 10.0));
    window.sendEvent(scroll(0, -3, 10.1));
    EXPECT_EQ(selector->indexOfSelectedItem(), 2);
    window.sendEvent(scroll(0, -3, 10.2));
    EXPECT_EQ(selector->indexOfSelectedItem(), 0);
    EXPECT_EQ(actions, 5);

    // The next button by a click.
    window.sendEvent(mouse(EventType::leftMouseDown, {228, 20}));
    window.sendEvent(mouse(EventType::leftMouseUp, {228, 20}));
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);

    // Tab must move the focus on and leave the selection alone.
    window.sendEvent(key(KeyCode::tab));
    EXPECT_NE(window.firstResponder(), selector.get());
    EXPECT_EQ(selector->indexOfSelectedItem(), 1);
}

TEST(SelectorWindow, CaptionInkSitsBetweenTheButtons)
{
    for (bool enabled : {true, false}) {
        Window window({100, 100, 240, 40});
        window.contentView()->setBackgroundColor(PitTheme::base());
        auto selector = std::make_shared<VisualSelector>(Rect{0, 5, 240, 30});
        selector->addItems(finishes);
        selector->setEnabled(enabled);
        window.contentView()->addSubview(selector);
        const Bitmap shot = window.snapshot();
        const double scale = window.backingScale();
        save(shot, std::string("selector-") + (enabled ? "enabled" : "disabled") + ".png");
        double left = 1e9, right = -1;
        // The scan leaves 26 points at each end to the buttons, as 240 − 214 = 26, so the range
        // itself is centred on 120 and doesn't pull the result to one side.
        for (int y = int(12 * scale); y < int(28 * scale); ++y)
            for (int x = int(26 * scale); x < int(214 * scale); ++x) {
                const Color c = shot.at(x, y).color();
                // Ink means a brightest channel above 0.45, which the disabled caption has to
                // reach too. The bounds start reversed, so finding no ink fails the assertion
                // below.
                if (std::max({c.red, c.green, c.blue}) - 0.1 > 0.35)
                    left = std::min(left, double(x)), right = std::max(right, double(x));
            }
        ASSERT_GE(right, left) << "no caption ink";
        EXPECT_NEAR((left + right) / 2 / scale, 120, 4);
    }
}

// The game's lookup, leaving out the bay or the portraits.
MachineCard::ResourceFinder lookup(bool bay, bool portraits)
{
    // Any name but pit counts as a portrait. The flags are captured by value because the finder is
    // called after this function has returned.
    return [=](std::string_view name, std::string_view ext, std::string_view sub) -> std::optional<fs::path> {
        if (name == "pit" ? !bay : !portraits) return std::nullopt;
        return platform::storage::findResource(name, ext, sub);
    };
}

Bitmap drawnCard(BotSelection selection, Rect frame, bool bay, bool portraits)
{
    // The images are shared between cards, so a portrait loaded for the last card must not remain
    // for one that should have none.
    MachineCard::forgetImages();
    MachineCard::setResourceFinder(lookup(bay, portraits));
    MachineCard card(frame);
    card.show(selection);
    EXPECT_EQ(bool(MachineCard::portrait(selection)), portraits) << "the build makes every portrait";
    return card.drawLayer(2);
}

TEST(CardWindow, CardsStandInTheBayWithTheirNames)
{
    for (bool bay : {true, false})
        for (const char* id : {"kilnjaw", "rivet", "wedge"})
            for (Rect frame : {Rect{0, 0, 300, 200}, Rect{0, 0, 800, 500}}) {
                const BotSelection selection = BotSelection::fromRawValue(id).value();
                const double w = frame.size.width, h = frame.size.height, m = MachineCard::margin(w);
                const std::string name =
                    std::string(id) + "-" + std::to_string(int(w)) + (bay ? "" : "-plain");
                SCOPED_TRACE(name);
                // The two cards differ only in the portrait, so the second serves as the
                // background for the comparison below.
                const Bitmap layer = drawnCard(selection, frame, bay, true);
                const Bitmap empty = drawnCard(selection, frame, bay, false);
                save(layer, "card-" + name + ".png");

                // Name ink at the lower left, the weapon's orange just above it.
                bool white = false, orange = false;
                const double size = MachineCard::nameSize(selection.displayName(), w);
                // Steps of half a point visit each pixel at scale 2. Stopping at 0.45 of the width
                // keeps the search left of the stage, which is centred at 0.661.
                for (double y = m - 6; y < m + size; y += 0.5)
                    for (double x = m; x < 0.45 * w; x += 0.5)
                        white = white || isInk(pixel(layer, x, y, 2));
                for (double y = m + size + 1; y < m + size + 16; y += 0.5)
                    for (double x = m; x < 0.45 * w; x += 0.5) {
                        const Color c = pixel(layer, x, y, 2);
                        orange =
                            orange || (c.red > 0.85 && c.green > 0.25 && c.green < 0.55 && c.blue < 0.15);
                    }
                EXPECT_TRUE(white);
                EXPECT_TRUE(orange);

                // Machine pixels around the stage, where the empty card shows the bay.
                int machine = 0, total = 0;
                for (double dy = -0.05; dy <= 0.05; dy += 0.01)
                    for (double dx = -0.05; dx <= 0.05; dx += 0.01) {
                        // The samples reach 5 % of the card to each side of the stage's middle: at
                        // 800 × 500, about x 489 to 569 and y 230 to 280. They are counted in
                        // total because adding 0.01 repeatedly may miss the last step.
                        const Color a = pixel(layer, (0.661 + dx) * w, (0.51 + dy) * h, 2);
                        const Color b = pixel(empty, (0.661 + dx) * w, (0.51 + dy) * h, 2);
                        machine += std::abs(a.red - b.red) + std::abs(a.green - b.green) +
                                       std::abs(a.blue - b.blue) >
                                   0.15;
                        ++total;
                    }
                EXPECT_GT(machine, total / 3);

                // The faint outline along the left edge at mid-height, lighter than the card inside it.
                const Color edge = pixel(empty, 0.5, h / 2, 2);
                const Color inside = pixel(empty, 3, h / 2, 2);
                EXPECT_GT(edge.red, inside.red + 0.05);
            }
    // The finder and images outlast this test, so the default lookup is put back and the images
    // are dropped for whatever runs next.
    MachineCard::setResourceFinder(nullptr);
    MachineCard::forgetImages();
}
