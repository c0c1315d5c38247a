/*
 * Checks the match HUD from three sides: where its panels and labels lie, what they show after an
 * update, and which clicks it takes. A test builds a HUD, feeds it snapshots through update() and
 * reads the labels back; tests that look at frames, fitted fonts or hits run the layout first.
 * Layout works in design units based on a 1280 × 800 window, and the view's bounds are scaled so
 * that those units fill the real window. Times come from the snapshots and not from a clock, so
 * callouts and their fading can be checked exactly.
 */
#include "ClanktideCore/Screens/MatchHUD.hpp"

#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "HUDTestSnapshots.hpp"
#include "Platform/Shell/ImageView.hpp"
#include "Platform/Shell/Label.hpp"

#include <gtest/gtest.h>

#include <map>

namespace clanktide {
namespace {

using namespace hud_testing;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::shell::Image;

constexpr auto player = HUDCombatantSlot::player;
constexpr auto opponent = HUDCombatantSlot::opponent;

// Compares with a small tolerance, because the frames come from floating point sums and products.
void expectRect(Rect a, Rect b)
{
    EXPECT_NEAR(a.minX(), b.minX(), 1e-6);
    EXPECT_NEAR(a.minY(), b.minY(), 1e-6);
    EXPECT_NEAR(a.width(), b.width(), 1e-6);
    EXPECT_NEAR(a.height(), b.height(), 1e-6);
}

TEST(MatchHUDGeometry, PanelFramesAndScale)
{
    // Both panels are centred on x = 640. The instruments end at 724 + 44 = 768, which leaves the
    // 32 points of railClearance above the bottom edge.
    auto [score, instruments] = MatchHUD::panelFrames({1280, 800});
    expectRect(score, {452.96, 0, 374.08, 64});
    expectRect(instruments, {525.28, 724, 229.44, 44});
    // A zero or negative size in either direction gives two empty frames.
    for (Size zero : {Size{0, 800}, Size{1280, 0}, Size{-5, 10}}) {
        auto [s, i] = MatchHUD::panelFrames(zero);
        EXPECT_EQ(s, Rect());
        EXPECT_EQ(i, Rect());
    }
    // The scale is the smaller of width / 1280 and height / 800. For 1920 × 1080 these are 1.5 and
    // 1.35, so 1.35 is used. A window without area gets 1, which keeps later divisions by the
    // scale valid.
    EXPECT_EQ(MatchHUD::presentationScale({1280, 800}), 1);
    EXPECT_EQ(MatchHUD::presentationScale({1920, 1080}), 1.35);
    EXPECT_EQ(MatchHUD::presentationScale({640, 400}), 0.5);
    EXPECT_EQ(MatchHUD::presentationScale({0, 400}), 1);
    EXPECT_EQ(MatchHUD::railClearance, 32);
}

TEST(MatchHUDGeometry, LayoutInDesignUnitsAtThreeWindowSizes)
{
    struct Case {
        Size window;
        // The bounds expected are the window divided by its scale: 1920 × 1080 at 1.35 gives about
        // 1422.2 × 800, so a wider window gains design width and not height.
        Size bounds;
    } cases[] = {{{1280, 800}, {1280, 800}}, {{1920, 1080}, {1920 / 1.35, 800}}, {{640, 400}, {1280, 800}}};
    for (const Case& c : cases) {
        auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, c.window.width, c.window.height));
        MatchHUD& hud = *hudView;
        hud.layoutSubtreeIfNeeded();
        EXPECT_NEAR(hud.bounds().width(), c.bounds.width, 1e-9);
        EXPECT_NEAR(hud.bounds().height(), c.bounds.height, 1e-9);
        // Takes the size of the bounds, in design units. The window's own size would give frames
        // in the wrong units once the scale is not 1.
        auto [score, instruments] = MatchHUD::panelFrames(hud.bounds().size);
        EXPECT_EQ(hud.scorebugFrame(), score);
        EXPECT_EQ(hud.instrumentFrame(), instruments);
        double mid = hud.bounds().midX();
        expectRect(hud.clockLabel().frame(), {mid - 44, 28, 88, 34});
        // The clock takes the middle 88 points, and each side gets half of what is left. At 1280
        // wide that is (374.08 - 88) / 2 = 143.04, and taking off 16 of padding and the 27.04
        // portrait leaves 100 for the name.
        expectRect(
            hud.nameLabel(opponent).frame().offsetBy(0, 0),
            {mid + 52, 3, (score.width() - 88) / 2 - 16 - hud.portraitView(player).frame().width(), 22});
        expectRect(hud.pauseButton().frame(), {instruments.maxX() - 52 - 8, instruments.minY() + 4, 52, 36});
        expectRect(hud.announcementFrame(), {mid - 170, hud.bounds().midY() - 54, 340, 108});
    }
    auto designView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& design = *designView;
    design.layoutSubtreeIfNeeded();
    // The player's side has the portrait at the outer left, so the name starts after it, at 452.96
    // + 8 + 27.04 = 488.
    expectRect(design.nameLabel(player).frame(), {452.96 + 8 + 27.04, 3, 143.04 - 16 - 27.04, 22});
    // The opponent's side is mirrored: the portrait runs from 794 to 821.04, which is 6 points
    // short of the panel's right edge at 827.04.
    expectRect(design.portraitView(opponent).frame(), {640 + 44 + 143.04 - 27.04 - 6, 6, 27.04, 45});
    // Track 0 is on the player's side: it starts 8 points into the panel and is 143.04 - 16 =
    // 127.04 wide.
    expectRect(design.trackFrame(0), {460.96, 58, 127.04, 3});
}

TEST(MatchHUDGeometry, AZeroSizedHUDNeitherLaysOutNorDraws)
{
    auto hudView = std::make_shared<MatchHUD>();
    MatchHUD& hud = *hudView;
    hud.layoutSubtreeIfNeeded();
    EXPECT_EQ(hud.scorebugFrame(), Rect());
    // Without a size there is nothing to draw into, so an empty bitmap comes back.
    EXPECT_TRUE(hud.drawLayer(1).isEmpty());
}

TEST(MatchHUDGeometry, LongWeaponLinesShrinkDownTo9Points)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    hud.layoutSubtreeIfNeeded();
    EXPECT_EQ(hud.attackLabel().font().size(), 12);
    HUDSnapshot s = snapshot();
    s.specialStatus = "MAGNETIC GRAPPLE CHARGING";
    hud.update(s);
    // The new text marks the layout as needed, and the layout is run again before the fitted size
    // is read.
    EXPECT_TRUE(hud.needsLayout());
    hud.layoutSubtreeIfNeeded();
    double size = hud.attackLabel().font().size();
    EXPECT_LT(size, 12);
    EXPECT_GE(size, 9);
    // Far too wide for any allowed size, so the font has to stop exactly at the floor of 9.
    s.specialStatus = std::string(200, 'W');
    hud.update(s);
    hud.layoutSubtreeIfNeeded();
    EXPECT_EQ(hud.attackLabel().font().size(), 9);
}

TEST(MatchHUDGeometry, BothPauseTitlesFitTheNarrowButton)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    hudView->layoutSubtreeIfNeeded();
    const BroadcastButton& pause = hudView->pauseButton();
    ASSERT_EQ(pause.frame().width(), 52);
    // The button shows PAUSE at this point, yet its font is measured against RESUME. The size has
    // to suit both titles, so that pausing does not make the text overflow.
    EXPECT_LE(pause.font().advance("RESUME"), pause.look().titleRect.width());
    EXPECT_GE(pause.font().size(), 9);
    EXPECT_LE(pause.font().size(), 12);
}

// No update() is called here: a new HUD already fills its labels, so nothing is blank before the
// first snapshot arrives.
TEST(MatchHUDUpdate, InitialSnapshotFillsEveryLabel)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    EXPECT_EQ(hud.nameLabel(player).text(), "KILNJAW");
    EXPECT_EQ(hud.nameLabel(opponent).text(), "SLAGBAR");
    EXPECT_EQ(hud.hpLabel(player).text(), "YOU  \u00b7  100 HP");
    EXPECT_EQ(hud.hpLabel(opponent).text(), "100 HP  \u00b7  CPU");
    EXPECT_EQ(hud.clockLabel().text(), "2:00");
    EXPECT_EQ(hud.roundLabel().text(), "LOCAL MATCH");
    EXPECT_EQ(hud.boostLabel().text(), "BOOST 100%");
    // Without a running shield the label shows a dash in place of seconds.
    EXPECT_EQ(hud.shieldLabel().text(), "SHIELD \u2014");
    EXPECT_EQ(hud.attackLabel().text(), "WEAPON READY");
    EXPECT_EQ(hud.pauseButton().title(), "PAUSE");
    EXPECT_EQ(hud.pauseButton().accessibility().label, "Pause Match");
    EXPECT_FALSE(hud.roleLabel(player).text().empty());
    EXPECT_TRUE(hud.isFlipped());
    EXPECT_FALSE(hud.isOpaque());
    for (const char* id : {"clanktide-player-role", "clanktide-opponent-role", "clanktide-boost",
                           "clanktide-weapon-status", "clanktide-pause"})
        EXPECT_NE(hud.viewWithAccessibilityIdentifier(id), nullptr) << id;
    // The portraits are hidden from accessibility, while the name labels carry a spoken
    // description of the machine.
    EXPECT_TRUE(hud.portraitView(player).accessibility().hidden);
    EXPECT_TRUE(hud.portraitView(opponent).accessibility().hidden);
}

TEST(MatchHUDUpdate, CalloutsConditionsAndTheHelpString)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    HUDSnapshot s = snapshot(10);
    // The event comes in at its own time, 10, and stays in the list while the match time moves on,
    // so the callout's age is match time less event time.
    s.mechanicsEvents = {event(1, 10, opponent, HUDMechanicsEventKind::wheelFailed)};
    hud.update(s);
    s.matchSimulationTime = 11.3;
    hud.update(s);
    EXPECT_EQ(hud.roleLabel(opponent).text(), "WHEEL FAILED");
    // At an age of 1.3 seconds the callout is already fading.
    EXPECT_NEAR(hud.roleLabel(opponent).alpha(), 0.8, 1e-9);
    EXPECT_EQ(hud.accessibility().help, "WHEEL FAILED");
    // A condition takes the place of a callout that is still showing, and is drawn at full
    // strength.
    s.opponentCondition = "STUNNED";
    hud.update(s);
    EXPECT_EQ(hud.roleLabel(opponent).text(), "STUNNED");
    EXPECT_EQ(hud.roleLabel(opponent).alpha(), 1);
    s.opponentCondition.reset();
    // At an age of 2 seconds the callout is over, although its event is still in the list. The
    // label returns to its usual text at full alpha, and the help string is emptied with it.
    s.matchSimulationTime = 12;
    hud.update(s);
    EXPECT_EQ(hud.roleLabel(opponent).alpha(), 1);
    EXPECT_NE(hud.roleLabel(opponent).text(), "WHEEL FAILED");
    EXPECT_EQ(hud.accessibility().help, "");

    // Seconds left are rounded up, so 2.4 counts as 3.
    hud.update(countdown(1, 2.4));
    EXPECT_EQ(hud.accessibility().help, "3. GET READY");
    EXPECT_EQ(hud.roundLabel().text(), "READY");
}

TEST(MatchHUDUpdate, ColoursPauseButtonAndNames)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    HUDSnapshot s = snapshot();
    s.secondsRemaining = 15.0;
    // Also rounded up: a shield with 0.2 seconds left still reads 1s, so it does not show zero
    // while it is active.
    s.shieldSecondsRemaining = 0.2;
    s.paused = true;
    hud.update(s);
    EXPECT_EQ(hud.clockLabel().textColor(), BroadcastStyle::coral());
    EXPECT_EQ(hud.shieldLabel().text(), "SHIELD 1s");
    EXPECT_EQ(hud.shieldLabel().textColor(), BroadcastStyle::ready());
    EXPECT_EQ(hud.roundLabel().text(), "PAUSED");
    EXPECT_EQ(hud.pauseButton().title(), "RESUME");
    EXPECT_EQ(hud.pauseButton().accessibility().label, "Resume Match");
    EXPECT_TRUE(hud.pauseButton().isEnabled());
    s.paused = false;
    // Once the match is at its result there is nothing to pause, so the button is switched off.
    s.matchPhase = HUDMatchPhase::result;
    hud.update(s);
    EXPECT_FALSE(hud.pauseButton().isEnabled());
    EXPECT_EQ(hud.pauseButton().accessibility().label, "Pause Match");

    // A name that matches no machine leaves the role empty and is spoken alone. A known name is
    // followed by a comma and more detail.
    s.playerName = "NOBODY";
    hud.update(s);
    EXPECT_EQ(hud.roleLabel(player).text(), "");
    EXPECT_EQ(hud.nameLabel(player).accessibility().label, "NOBODY");
    EXPECT_NE(hud.nameLabel(opponent).accessibility().label.find("SLAGBAR, "), std::string::npos);

    int paused = 0;
    hud.onPause = [&] { ++paused; };
    // The button was disabled by the result phase, so the fight phase has to return before the
    // click can count.
    s.matchPhase = HUDMatchPhase::fight;
    hud.update(s);
    hud.pauseButton().performClick();
    EXPECT_EQ(paused, 1);
}

TEST(MatchHUDUpdate, FightLabelTakesEffectAtTheNextUpdate)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    hud.setFightLabel("CIRCUIT 3/5");
    EXPECT_EQ(hud.roundLabel().text(), "LOCAL MATCH");
    hud.update(snapshot());
    EXPECT_EQ(hud.roundLabel().text(), "CIRCUIT 3/5");
}

TEST(MatchHUDUpdate, PortraitsAreAskedForOncePerNameChange)
{
    std::map<BotKind, int> asked;
    platform::graphics::Bitmap pixels(4, 4);
    // Counts the requests for each kind and answers with an empty image for all but one, so that
    // missing portraits are covered as well.
    auto lookup = [&](BotKind kind) {
        ++asked[kind];
        // The rival's portrait is missing.
        return kind == BotKind::kilnjaw ? Image::fromPixels(pixels) : Image{};
    };
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800), lookup);
    MatchHUD& hud = *hudView;
    // Fifty updates with unchanged names must not ask again, and that includes the rival, whose
    // lookup came back empty.
    for (int i = 0; i < 50; ++i)
        hud.update(snapshot(i * 0.1));
    EXPECT_EQ(asked[BotKind::kilnjaw], 1);
    EXPECT_EQ(asked[BotKind::slagbar], 1);
    EXPECT_FALSE(hud.portraitView(player).image().isEmpty());
    EXPECT_TRUE(hud.portraitView(opponent).image().isEmpty());
    HUDSnapshot s = snapshot(6);
    s.opponentName = "KEEL";
    hud.update(s);
    hud.update(s);
    EXPECT_EQ(asked[BotKind::keel], 1);
    s.opponentName = "NOBODY";
    hud.update(s);
    EXPECT_TRUE(hud.portraitView(opponent).image().isEmpty());
    // Only the current name is remembered. Coming back to an earlier one asks again, which brings
    // its count to 2.
    s.opponentName = "SLAGBAR";
    hud.update(s);
    EXPECT_EQ(asked[BotKind::slagbar], 2);
}

TEST(MatchHUDUpdate, BadNumbersNeverThrow)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    hud.layoutSubtreeIfNeeded();
    HUDSnapshot s = snapshot(nan);
    s.playerHP = nan;
    s.opponentHP = -inf;
    s.playerMaxHP = 0;
    s.opponentMaxHP = nan;
    s.secondsRemaining = inf;
    s.boostFraction = -3;
    s.shieldSecondsRemaining = nan;
    // Mixes times that are not finite with a repeated id, so the event handling meets both at
    // once.
    s.mechanicsEvents = {event(1, inf), event(1, nan), event(2, -inf, opponent)};
    EXPECT_NO_THROW(hud.update(s));
    // A value that is not a number shows as 0 and an infinite clock as 0:00, while a boost of -3
    // is held at 0%.
    EXPECT_EQ(hud.hpLabel(player).text(), "YOU  \u00b7  0 HP");
    EXPECT_EQ(hud.clockLabel().text(), "0:00");
    EXPECT_EQ(hud.boostLabel().text(), "BOOST 0%");
    EXPECT_FALSE(hud.drawLayer(0.25).isEmpty());
}

TEST(MatchHUDInput, HitTestingLetsOnlyThePauseButtonCatch)
{
    auto hudView = std::make_shared<MatchHUD>(Rect(0, 0, 1280, 800));
    MatchHUD& hud = *hudView;
    hud.layoutSubtreeIfNeeded();
    Rect pause = hud.pauseButton().frame();
    // The HUD's superview coordinates are y-up; its own are flipped.
    auto up = [&](double x, double y) { return platform::geometry::Point{x, 800 - y}; };
    EXPECT_EQ(hud.hitTest(up(pause.midX(), pause.midY())), &hud.pauseButton());
    EXPECT_EQ(hud.hitTest(up(640, 40)), nullptr); // the clock
    // The centre of the HUD, where announcements appear, lets clicks through to what lies behind.
    EXPECT_EQ(hud.hitTest(up(640, 400)), nullptr);
    hud.setHidden(true);
    EXPECT_EQ(hud.hitTest(up(pause.midX(), pause.midY())), nullptr);
}

} // namespace
} // namespace clanktide
