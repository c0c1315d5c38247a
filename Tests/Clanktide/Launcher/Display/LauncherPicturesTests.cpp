/*
 * Renders the launcher panel in a real window and checks it by sampling colours at known points,
 * along with some of the panel's own state. A test sets the controller's fields, pushes them to
 * the panel and then shoots, in that order, or the picture would show the old state. Shots are
 * saved under a name and read through Shot, which turns panel points into bitmap pixels. The key
 * help has a window of its own and is captured separately.
 */
#include "Clanktide/Launcher/LauncherDisplayTesting.hpp"
#include "Clanktide/Launcher/LauncherTesting.hpp"
#include "Clanktide/Launcher/PitInk.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;
using launcher_display::PanelWindow;
using launcher_display::save;
using launcher_testing::snapshot;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;

namespace {

// The colour at a point of the panel's flipped coordinates.
struct Shot {
    Bitmap image;
    double scale;
    double height;

    // Panel y grows downwards while bitmap rows count from the bottom, so y is turned over; the
    // half point aims at the middle of a one-point row. With height 602 and scale 1, y 57 gives
    // 544.5 and so row 544. Clamping keeps points on or past an edge inside the image.
    Color at(double x, double y) const
    {
        int px = std::clamp(int(x * scale), 0, image.width() - 1);
        int py = std::clamp(int((height - y - 0.5) * scale), 0, image.height() - 1);
        return image.at(px, py).color();
    }
};

// The picture is saved before the caller checks it, so a failed expectation still leaves an image
// to look at.
Shot shoot(PanelWindow& w, const std::string& name)
{
    Shot shot{w.shoot(), w.window->backingScale(), w.panel->bounds().height()};
    save(shot.image, name);
    return shot;
}

// Compares channel by channel on a 0 to 1 scale: the default 0.04 allows about 10 steps of 255,
// and the 0.01 used for the surface about 2.
bool near(Color a, Color b, double tolerance = 0.04)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// The button's orange, 255, 101, 1, is about 1.0, 0.40, 0.00 and passes; white fails on green and
// blue.
bool isOrange(Color c) { return c.red > 0.9 && c.green > 0.3 && c.green < 0.5 && c.blue < 0.12; }

// A rectangle of a view in the panel's flipped coordinates.
Rect inPanel(const PanelWindow& w, const platform::shell::View& view)
{
    // Converts from the view's own coordinates, so a tile's place on the panel need not be written
    // out by hand.
    return w.panel->convertRect(view.bounds(), &view);
}

} // namespace

TEST(LauncherPictures, LauncherAtFullSize)
{
    PanelWindow w(960, 602);
    w.controller.selection = BotSelection::allCases()[4];
    w.push();
    Shot shot = shoot(w, "launcher-960x602");

    EXPECT_TRUE(near(shot.at(5, 300), Color::rgb8(25, 25, 25), 0.01)) << "the surface";
    EXPECT_TRUE(near(shot.at(700, 57), PitInk::edge())) << "the header rule";
    EXPECT_TRUE(near(shot.at(345, 300), PitInk::edge())) << "the roster divider";
    EXPECT_TRUE(near(shot.at(700, 59), Color::rgb8(25, 25, 25), 0.01)) << "the rule is one point high";

    // Exactly one tile is outlined in orange: the chosen machine's.
    int outlined = 0;
    int withPortrait = 0;
    for (std::size_t i = 0; i < w.panel->tiles().size(); ++i) {
        const PitButton& tile = *w.panel->tiles()[i];
        Rect r = inPanel(w, tile);
        // Samples 1.5 points inside the left edge at half height, where the outline of a chosen
        // tile runs.
        bool orange = isOrange(shot.at(r.minX() + 1.5, r.midY()));
        if (orange) {
            ++outlined;
            EXPECT_EQ(i, 4u);
            EXPECT_TRUE(isOrange(shot.at(r.maxX() - 1 - 13, r.minY() + 11.5))) << "the check mark";
        }
        // A tile without a picture gets a 1 by 1 size in place of a null dereference; the sampling
        // below then decides whether anything is drawn.
        Rect picture = PitButton::pictureRect(tile.bounds(), tile.picture() ? tile.picture()->pointSize
                                                                            : platform::geometry::Size{1, 1});
        // Takes 25 samples, at 0.3 to 0.7 of the picture each way; the bound of 0.71 keeps the
        // last step despite rounding. At least four must differ from the tile's background, so a
        // few stray pixels do not count as a portrait.
        int lit = 0;
        for (double fx = 0.3; fx < 0.71; fx += 0.1)
            for (double fy = 0.3; fy < 0.71; fy += 0.1) {
                Color c = shot.at(r.minX() + picture.minX() + picture.width() * fx,
                                  r.minY() + picture.minY() + picture.height() * fy);
                if (!near(c, PitInk::panel(), 0.06)) ++lit;
            }
        if (lit > 3) ++withPortrait;
    }
    EXPECT_EQ(outlined, 1);
    EXPECT_EQ(withPortrait, 15) << "every tile shows its machine";

    Rect primary = inPanel(w, w.panel->primaryButton());
    EXPECT_TRUE(near(shot.at(primary.minX() + 12, primary.midY()), Color::rgb8(255, 101, 1), 0.02));
    Color arrow = shot.at(primary.maxX() - 1 - 23 - 4, primary.midY());
    EXPECT_LT(arrow.red, 0.3) << "the arrow is dark on the orange";

    Rect overlay = inPanel(w, *w.panel->modeButtons()[0]);
    // The mode is left at its default here, so the first button has the light fill of the chosen
    // mode and the third the plain panel colour.
    EXPECT_TRUE(near(shot.at(overlay.minX() + 6, overlay.minY() + 5), Color::grey(0.86)));
    Rect window = inPanel(w, *w.panel->modeButtons()[2]);
    EXPECT_TRUE(near(shot.at(window.minX() + 6, window.minY() + 5), PitInk::panel()));

    // The brand mark: white face above the orange jaw, at (22, 11, 36, 36).
    Color face = shot.at(22 + 40 * 36 / 80.0, 11 + 16 * 36 / 80.0);
    // Blue is checked as well as red, because orange is also high in red but has almost no blue.
    EXPECT_GT(face.red, 0.8);
    EXPECT_GT(face.blue, 0.8);
    // The mark's 80-unit grid is scaled to 36 points: (40, 66) becomes (22 + 18, 11 + 29.7), that
    // is (40, 40.7).
    EXPECT_TRUE(isOrange(shot.at(22 + 40 * 36 / 80.0, 11 + 66 * 36 / 80.0)));
}

TEST(LauncherPictures, SmallLauncherRevealsTheLastMachine)
{
    PanelWindow w(640, 400);
    w.controller.selection = BotSelection::allCases()[14];
    w.controller.wantsCircuit = true;
    w.controller.mode = ArenaWindowMode::windowed;
    w.push();
    Shot shot = shoot(w, "launcher-640x400");
    EXPECT_EQ(w.panel->columnCount(), 2);
    // Fifteen tiles in two columns make eight rows, with the last machine alone in the bottom one.
    // It can only be seen if the push scrolled the roster to it.
    EXPECT_GT(w.panel->rosterScroll().verticalOffset(), 0) << "scrolled to the fifteenth machine";
    Rect last = inPanel(w, *w.panel->tiles()[14]);
    EXPECT_TRUE(isOrange(shot.at(last.minX() + 1.5, last.midY())));
    EXPECT_EQ(w.panel->primaryButton().title(), "Start three-bout circuit");
}

TEST(LauncherPictures, PausedAndResults)
{
    using R = HUDMatchResult;
    // An empty outcome stands for the paused match. The bout counts from 0 and is empty outside a
    // circuit; ability is the text the label must then show.
    struct Case {
        const char* name;
        OverlayPhase phase;
        std::optional<R> outcome;
        std::optional<int> bout;
        const char* ability;
    } cases[] = {
        {"paused", OverlayPhase::paused, std::nullopt, std::nullopt, "Match paused"},
        {"result-win", OverlayPhase::results, R::winner(HUDCombatantSlot::player), std::nullopt,
         "KILNJAW wins"},
        {"result-circuit-loss", OverlayPhase::results, R::winner(HUDCombatantSlot::opponent), 1, "KEEL wins"},
        {"result-draw", OverlayPhase::results, R::draw(), 0, "Draw"},
        {"result-circuit-champion", OverlayPhase::results, R::winner(HUDCombatantSlot::player), 2,
         "Circuit champion"},
        {"result-next-bout", OverlayPhase::results, R::winner(HUDCombatantSlot::player), 0, "KILNJAW wins"},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so that no phase, result or circuit carries over from the
        // one before.
        PanelWindow w(960, 602);
        w.controller.phase = c.phase;
        bool lost = c.outcome && c.outcome->isWinner(HUDCombatantSlot::opponent);
        bool draw = c.outcome && c.outcome->kind == R::Kind::draw;
        // The numbers follow the outcome: a win passes 41.5, 0 and 83.2, a loss 0, 41.5 and 83.2,
        // a draw 41.5, 12 and 0. The paused case has no outcome and gets the same numbers as a
        // win. Only bout 1 names KEEL, which its expected text relies on.
        w.controller.snapshot = snapshot("KILNJAW", c.bout == 1 ? "KEEL" : "WEDGE", lost ? 0 : 41.5,
                                         lost   ? 41.5
                                         : draw ? 12
                                                : 0,
                                         draw ? 0 : 83.2, c.outcome);
        w.controller.result = "Knockout";
        if (c.bout) {
            ArenaCircuit circuit(BotSelection::kilnjaw);
            // One player win is fed in for each bout already behind: none for bout 0, two for bout
            // 2. The win in that third bout is what makes the champion.
            for (int i = 0; i < *c.bout; ++i)
                circuit.advance(R::winner(HUDCombatantSlot::player));
            w.controller.circuit = circuit;
            w.controller.wantsCircuit = true;
        }
        w.push();
        Shot shot = shoot(w, std::string("launcher-") + c.name);
        EXPECT_EQ(w.panel->abilityLabel().text(), c.ability) << c.name;
        EXPECT_TRUE(w.panel->rosterScroll().isHidden()) << c.name;
        // Summary content may cover this point, so any colour but the divider's is accepted.
        EXPECT_TRUE(near(shot.at(345, 300), Color::rgb8(25, 25, 25), 0.01) ||
                    !near(shot.at(345, 300), PitInk::edge()))
            << "no roster divider outside the launcher: " << c.name;
        Rect primary = inPanel(w, w.panel->primaryButton());
        // The button starts at the left margin, in the space the roster takes up in the launcher.
        EXPECT_EQ(primary.minX(), 22) << c.name;
        EXPECT_TRUE(near(shot.at(primary.minX() + 12, primary.midY()), Color::rgb8(255, 101, 1), 0.02))
            << c.name;
        EXPECT_EQ(w.window->defaultButton(), &w.panel->primaryButton());
    }
}

TEST(LauncherPictures, KeyHelpOpen)
{
    PanelWindow w(960, 602);
    w.shoot();
    w.panel->openHelp();
    // Waits for the help to show instead of expecting it straight after the call; the window is
    // asked for only then.
    ASSERT_TRUE(launcher_display::pump([&] { return w.panel->isHelpShown(); }));
    platform::shell::Window* help = w.panel->popover().window();
    ASSERT_NE(help, nullptr);
    help->display();
    Bitmap card = help->snapshot();
    save(card, "launcher-key-help");
    // The card is 304 points wide, which is 608 pixels at scale 2.
    EXPECT_EQ(card.width(), int(std::lround(304 * help->backingScale())));
    // The first key row's orange ink near the top left.
    bool orangeInk = false;
    double s = help->backingScale();
    // Rows count from the bottom here too, so y from 247 to 265 lies near the top of the card.
    // Half-point steps reach every pixel at scale 2, and both loops stop at the first orange one.
    for (double x = 17; x < 60 && !orangeInk; x += 0.5)
        for (double y = 282 - 33 - 2; y < 282 - 33 + 16 && !orangeInk; y += 0.5)
            orangeInk = isOrange(card.at(int(x * s), int(y * s)).color());
    EXPECT_TRUE(orangeInk);
    // A second call closes the open help, and it must count as hidden at once, without waiting.
    w.panel->openHelp();
    EXPECT_FALSE(w.panel->isHelpShown());
}
