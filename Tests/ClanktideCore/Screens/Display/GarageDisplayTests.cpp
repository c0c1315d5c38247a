#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/GarageCanvas.hpp"
#include "ClanktideCore/Screens/GarageCheckBox.hpp"
#include "ClanktideCore/Screens/GaragePreview.hpp"
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "GarageWindow.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/KeyCodes.hpp"
#include "Platform/Shell/SceneView.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace clanktide;
using namespace clanktide::garage_testing;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::shell::Event;
using platform::shell::EventType;
using platform::shell::View;
namespace KeyCode = platform::shell::KeyCode;
namespace fs = std::filesystem;

namespace {

fs::path artifacts()
{
    const fs::path folder = fs::path(CLANKTIDE_ARTIFACTS).parent_path() / "garage";
    fs::create_directories(folder);
    return folder;
}

void save(const Bitmap& image, const std::string& name)
{
    platform::graphics::writePng(image, (artifacts() / (name + ".png")).string());
}

Event keyL(platform::shell::ModifierFlags modifiers)
{
    Event e;
    e.type = EventType::keyDown;
    e.key.keyCode = KeyCode::l;
    e.key.characters = "l";
    e.key.modifierFlags = modifiers;
    e.modifierFlags = modifiers;
    return e;
}

// Pixels of a window shot (row 0 at the bottom) by window points.
struct Shot {
    Bitmap image;
    double scale = 1;

    Color at(Point p) const
    {
        int x = std::clamp(int(std::floor(p.x * scale)), 0, image.width() - 1);
        int y = std::clamp(int(std::floor(p.y * scale)), 0, image.height() - 1);
        return image.at(x, y).color();
    }
    // The device pixels of a rectangle of window points.
    template <class F> void each(Rect r, F&& f) const
    {
        const int x0 = std::max(0, int(std::ceil(r.minX() * scale))),
                  x1 = std::min(image.width(), int(r.maxX() * scale));
        const int y0 = std::max(0, int(std::ceil(r.minY() * scale))),
                  y1 = std::min(image.height(), int(r.maxY() * scale));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                f(x, y, image.at(x, y).color());
    }
};

Shot shoot(GarageWindow& w)
{
    w.window.display();
    return {w.window.snapshot(), w.window.backingScale()};
}

double distance(Color a, Color b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

bool isOrange(Color c) { return c.red > 0.85 && c.green > 0.25 && c.green < 0.55 && c.blue < 0.15; }
// A thin orange line blended over a dark plate.
bool isOrangeTinted(Color c) { return c.red - c.blue > 0.3 && c.red > 1.6 * c.green; }
bool isCream(Color c) { return c.red > 0.85 && c.green > 0.85 && c.blue > 0.85; }

// A rectangle of the canvas (canvas units, flipped) in window points.
Rect onWindow(const View& view, Rect r) { return view.convertRectTo(r, nullptr); }

// The machine's box in a preview, in window points.
Rect machineBox(platform::shell::SceneView& view)
{
    auto model = view.scene()->childNodeAs<BotNode>(GaragePreview::modelName);
    if (!model->rig3D()) return onWindow(view, model->accumulatedFrame());
    const double k = model->xScale();
    const Rect box = model->rig3D()->projectedBounds();
    const Point p = model->position();
    return onWindow(view, {p.x + box.minX() * k, p.y + box.minY() * k, box.width() * k, box.height() * k});
}

// Pixels inside `area` that differ between two shots by more than `tolerance`.
int changed(const Shot& a, const Shot& b, Rect area, double tolerance = 0.04)
{
    int n = 0;
    a.each(area, [&](int x, int y, Color c) {
        if (distance(c, b.image.at(x, y).color()) > tolerance) ++n;
    });
    return n;
}

// Checks the furniture every screen shares: title ink, the divider's accent and, with the strip,
// its ink fill under the top rule.
void checkFurniture(GarageWindow& w, const Shot& shot, const std::string& name)
{
    GarageUI& g = *w.garage;
    const Rect title = onWindow(g.canvas(), g.titleLabel().frame());
    int ink = 0;
    shot.each(title, [&](int, int, Color c) { ink += isCream(c); });
    EXPECT_GT(ink, 50) << name;

    const Rect accent = onWindow(g.canvas(), {24, 175, 84, 3});
    EXPECT_TRUE(isOrange(shot.at({accent.midX(), accent.midY()}))) << name;

    if (!g.actionStrip().isHidden()) {
        const Rect strip = onWindow(g.actionStrip(), g.actionStrip().bounds());
        // Between the check box and the middle button nothing covers the fill.
        const double x = onWindow(g.actionStrip(), g.windowedCheckBox().frame()).maxX() + 12;
        EXPECT_LT(distance(shot.at({x, strip.maxY() - 0.5}), BroadcastStyle::line()), 0.03) << name;
        EXPECT_LT(distance(shot.at({x, strip.maxY() - 6}), BroadcastStyle::ink()), 0.03) << name;
    }
}

// The machine must stand in the preview: hiding it changes a good part of the hero frame.
void checkMachineShows(GarageWindow& w, platform::shell::SceneView& view, const Shot& shot,
                       const std::string& name)
{
    auto model = view.scene()->childNode(GaragePreview::modelName);
    model->setHidden(true);
    view.setNeedsDisplay();
    const Shot without = shoot(w);
    model->setHidden(false);
    view.setNeedsDisplay();
    const Rect hero = onWindow(view, view.bounds());
    const double area = hero.width() * hero.height() * shot.scale * shot.scale;
    const int machine = changed(shot, without, hero);
    EXPECT_GT(machine, 0.03 * area) << name;
    // And nothing outside the preview depends on it.
    EXPECT_EQ(changed(shot, without, onWindow(w.garage->canvas(), {0, 0, 1280, 170})), 0) << name;
}

} // namespace

TEST(GarageWindowTest, CtrlLLeavesForTheLauncherOnlyWhileTheGarageShows)
{
    GarageWindow w({1280, 800}, "keys");
    int launcher = 0;
    w.garage->onLauncher = [&] { ++launcher; };
    w.window.sendEvent(keyL(platform::shell::commandModifier));
    EXPECT_EQ(launcher, 1);
    w.garage->showReady();
    w.window.display();
    w.window.sendEvent(keyL(platform::shell::commandModifier));
    EXPECT_EQ(launcher, 2);
    // A plain L is no shortcut.
    w.window.sendEvent(keyL(0));
    EXPECT_EQ(launcher, 2);
    w.garage->setHidden(true);
    w.window.display();
    w.window.sendEvent(keyL(platform::shell::commandModifier));
    EXPECT_EQ(launcher, 2);
}

TEST(GarageWindowTest, ReturnPressesThePrimaryButton)
{
    GarageWindow w({1280, 800}, "return");
    std::vector<std::string> log;
    w.garage->onReady = [&](BotSelection) { log.push_back("ready"); };
    w.garage->onStart = [&](BotSelection) { log.push_back("start"); };
    Event e;
    e.type = EventType::keyDown;
    e.key.keyCode = KeyCode::returnKey;
    e.key.characters = "\r";
    w.window.sendEvent(e);
    w.window.display();
    w.window.sendEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"ready", "start"}));
}

TEST(GarageWindowTest, DraggingThePreviewTurnsTheMachine)
{
    GarageWindow w({1280, 800}, "drag");
    platform::shell::SceneView& view = w.garage->inspectionPreview();
    auto model = view.scene()->childNodeAs<BotNode>(GaragePreview::modelName);
    ASSERT_TRUE(model);
    const Shot before = shoot(w);
    const Rect preview = onWindow(view, view.bounds());
    const Point start{preview.midX() - 50, preview.midY()};
    w.window.sendEvent(mouse(EventType::leftMouseDown, start));
    w.window.sendEvent(mouse(EventType::leftMouseDragged, {start.x + 60, start.y}));
    w.window.sendEvent(mouse(EventType::leftMouseDragged, {start.x + 100, start.y}));
    w.window.sendEvent(mouse(EventType::leftMouseUp, {start.x + 100, start.y}));
    EXPECT_NEAR(model->zRotation(), 2.58 - 1.4, 1e-9);
    // The turned machine is what the window shows next.
    const Shot after = shoot(w);
    EXPECT_GT(changed(before, after, preview), 100);
}

TEST(GarageWindowTest, IdentifiersAreFoundThroughTheWindow)
{
    GarageWindow w({1280, 800}, "identifiers");
    for (const char* id :
         {"clanktide-garage-actions", "clanktide-garage-launcher", "clanktide-garage-primary",
          "clanktide-garage-back", "clanktide-weapon-role", "clanktide-specialty",
          "clanktide-apply-owned-finish", "clanktide-select-kilnjaw", "clanktide-select-razorwake"})
        EXPECT_NE(w.window.viewWithAccessibilityIdentifier(id), nullptr) << id;
    EXPECT_EQ(w.window.viewWithAccessibilityIdentifier("clanktide-garage-primary"),
              &w.garage->primaryButton());
}

TEST(GarageWindowTest, EveryScreenDrawsItsParts)
{
    for (Size size : {Size{1280, 800}, Size{640, 400}}) {
        const std::string suffix =
            "-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
        GarageWindow w(size, "screens" + suffix);
        GarageUI& g = *w.garage;
        g.selectPressed(9);

        const Shot garage = shoot(w);
        save(garage.image, "garage" + suffix);
        checkFurniture(w, garage, "garage" + suffix);
        checkMachineShows(w, g.inspectionPreview(), garage, "garage" + suffix);
        // Exactly one roster tile wears the orange outline and marker: the chosen machine's.
        int marked = 0;
        for (const auto& tile : g.roster()) {
            const Rect r = onWindow(g.canvas(), tile->frame());
            const bool marker =
                isOrange(garage.at({r.minX() + 3 * r.width() / tile->bounds().width(), r.midY()}));
            // A 1-point outline is too thin to read at half scale.
            if (size.width >= 1280) {
                const bool outline = isOrangeTinted(garage.at({r.maxX() - 1, r.midY()}));
                EXPECT_EQ(marker, outline) << tile->title();
            }
            if (marker) {
                ++marked;
                EXPECT_EQ(tile->title(), "RIVET");
            }
        }
        EXPECT_EQ(marked, 1) << suffix;

        // The windowed choice in the house colours: a steel box off, an orange one on.
        // Inside the box, above its tick.
        const double top = (g.windowedCheckBox().bounds().height() - GarageCheckBox::boxSize) / 2;
        const Rect spot =
            onWindow(g.windowedCheckBox(), {2 + GarageCheckBox::boxSize / 2 - 1, top + 3, 2, 2});
        const Point inBox{spot.midX(), spot.midY()};
        EXPECT_FALSE(isOrange(garage.at(inBox))) << suffix;
        g.setArenaWindowMode(ArenaWindowMode::windowed);
        EXPECT_TRUE(isOrange(shoot(w).at(inBox))) << suffix;
        g.setArenaWindowMode(ArenaWindowMode::overlay);

        if (size.width != 1280) continue;
        g.showReady();
        const Shot ready = shoot(w);
        save(ready.image, "ready" + suffix);
        checkFurniture(w, ready, "ready");
        checkMachineShows(w, g.inspectionPreview(), ready, "ready");

        g.showBotCloseup();
        const Shot closeup = shoot(w);
        save(closeup.image, "closeup" + suffix);
        checkFurniture(w, closeup, "closeup");
        checkMachineShows(w, g.inspectionPreview(), closeup, "closeup");
    }
}

TEST(GarageWindowTest, AFinishRepaintsOnlyTheMachineInTheBay)
{
    GarageWindow w({1280, 800}, "bay");
    GarageUI& g = *w.garage;
    g.showStore();
    // Picked but not applied: only the picker's caption differs from the first opening.
    g.finishPicker().selectItem("Furnace Copper");
    const Shot plain = shoot(w);
    save(plain.image, "bay-no-finish");
    checkFurniture(w, plain, "bay");
    checkMachineShows(w, g.finishPreview(), plain, "bay");

    g.applyFinishPressed();
    ASSERT_EQ(g.appliedFinishID(), "furnace-copper");
    const Shot copper = shoot(w);
    save(copper.image, "bay-furnace-copper");

    const Rect box = machineBox(g.finishPreview());
    const Rect preview = onWindow(g.finishPreview(), g.finishPreview().bounds());
    EXPECT_GT(changed(plain, copper, box), 200);
    // Outside the machine (its soft shadow and glints may reach a little beyond its box) nothing
    // changes: not the bay, not the page.
    const Rect near = box.insetBy(-10, -10);
    int outside = 0;
    plain.each({0, 0, 1280, 800}, [&](int x, int y, Color c) {
        const Point p{(x + 0.5) / plain.scale, (y + 0.5) / plain.scale};
        if (near.contains(p)) return;
        if (distance(c, copper.image.at(x, y).color()) > 0.04) ++outside;
    });
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(preview.intersection(box) == box);
}

TEST(GarageWindowTest, AScaledGarageDrawsItsPreviewAtItsScale)
{
    // 1.46 window points a garage unit: the preview scene is laid out in units and drawn scaled.
    GarageWindow w({1888, 1168}, "scaled");
    GarageUI& g = *w.garage;
    const Shot shot = shoot(w);
    save(shot.image, "garage-1888x1168");
    checkFurniture(w, shot, "scaled");
    checkMachineShows(w, g.inspectionPreview(), shot, "scaled");
    // The bay reaches every edge of the preview: no steel shows around it.
    const Rect preview = onWindow(g.inspectionPreview(), g.inspectionPreview().bounds()).insetBy(3, 3);
    for (Point corner : {Point{preview.minX(), preview.minY()}, Point{preview.maxX(), preview.minY()},
                         Point{preview.minX(), preview.maxY()}, Point{preview.maxX(), preview.maxY()},
                         Point{preview.maxX(), preview.midY()}})
        EXPECT_GT(distance(shot.at(corner), BroadcastStyle::steel()), 0.015) << corner.x << ", " << corner.y;
    // The machine stands inside its fitted box, which is centred in the preview.
    const Rect box = machineBox(g.inspectionPreview());
    EXPECT_NEAR(box.midX(), preview.midX(), 1);
    EXPECT_NEAR(box.midY(), preview.midY(), 1);
}
