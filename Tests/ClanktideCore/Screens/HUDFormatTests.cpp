/*
 * Pins down the texts, numbers, colours and rectangles that HUDFormat derives from raw match
 * values. Several tests are tables of inputs and expected outputs run through one loop, with NaN,
 * infinite, negative and oversized values beside ordinary ones. The text builders write into a
 * string supplied by the caller, so they are driven through a helper that hands them one already
 * holding text. The tests share no mutable state and can run in any order.
 */
#include "ClanktideCore/Screens/HUDFormat.hpp"

#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"

#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "HUDTestSnapshots.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace clanktide {
namespace {

using namespace hud_testing;
using platform::geometry::Rect;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Runs a builder that fills an output string and returns what it wrote. The string starts as
// "stale", so a builder that appends instead of replacing, or returns early without clearing,
// fails the comparison.
template <typename F, typename... A> std::string text(F build, A&&... args)
{
    std::string out = "stale";
    build(out, std::forward<A>(args)...);
    return out;
}

TEST(HUDFormat, NumberRules)
{
    // Counts round up and stay within 0 to 99999, so 0.3 HP still reads as 1. Percentages round
    // down and stay within 0 to 100, so 0.999 gives 99 and a full reading means really full. NaN
    // and both infinities give 0 throughout; positive infinity is not treated as a full bar.
    struct Case {
        double x;
        int rounded, percent;
        double bar;
    } cases[] = {{0.3, 1, 30, 0.3},    {-2, 0, 0, 0},         {nan, 0, 0, 0},   {15.2, 16, 100, 1},
                 {1e9, 99999, 100, 1}, {0.999, 1, 99, 0.999}, {1.5, 2, 100, 1}, {inf, 0, 0, 0},
                 {0, 0, 0, 0},         {-inf, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(HUDFormat::roundedCount(c.x), c.rounded) << c.x;
        EXPECT_EQ(HUDFormat::percentage(c.x), c.percent) << c.x;
        EXPECT_EQ(HUDFormat::barFraction(c.x), c.bar) << c.x;
    }
    // A maximum below 1 (or not a number) counts as 1.
    EXPECT_EQ(HUDFormat::hpFraction(50, 100), 0.5);
    EXPECT_EQ(HUDFormat::hpFraction(0.5, 0), 0.5);
    EXPECT_EQ(HUDFormat::hpFraction(0.5, nan), 0.5);
    // The fraction is clamped as well: 150 of 100 is 1, not 1.5.
    EXPECT_EQ(HUDFormat::hpFraction(150, 100), 1);
    EXPECT_EQ(HUDFormat::hpFraction(0, 100), 0);
}

TEST(HUDFormat, ScorebugTexts)
{
    EXPECT_EQ(text(HUDFormat::playerHPText, 0.3), "YOU  \u00b7  1 HP");
    EXPECT_EQ(text(HUDFormat::playerHPText, -4.0), "YOU  \u00b7  0 HP");
    EXPECT_EQ(text(HUDFormat::opponentHPText, 100.0), "100 HP  \u00b7  CPU");
    // Seconds round up before being split, so 15.2 shows 0:16. The count limit of 99999 applies
    // here too: 1666 * 60 + 39 = 99999. Coral needs 15 seconds or less with the match still
    // running, so the same 15.0 turns orange once the match is over.
    struct Clock {
        double seconds;
        bool over;
        const char* text;
        bool orange;
    } clocks[] = {{120, false, "2:00", true},    {15.2, false, "0:16", true}, {15.0, false, "0:15", false},
                  {15.0, true, "0:15", true},    {0, false, "0:00", false},   {nan, false, "0:00", false},
                  {1e9, false, "1666:39", true}, {61, false, "1:01", true}};
    for (const Clock& c : clocks) {
        EXPECT_EQ(text(HUDFormat::clockText, c.seconds), c.text);
        // Compares addresses, so the function must return a reference to the theme's own colour
        // object; an equal copy would fail.
        EXPECT_EQ(&HUDFormat::clockColor(c.seconds, c.over),
                  c.orange ? &PitTheme::orange() : &PitTheme::coral())
            << c.text;
    }
}

TEST(HUDFormat, StatusCaptionPrecedence)
{
    std::string label = "CIRCUIT 2/5";
    // Paused beats everything, even a finished match. Next comes COMPLETE, reached through either
    // the over flag or the result phase. Only then does the phase decide between the caller's
    // label during the fight and READY during the countdown.
    struct Case {
        bool paused, over;
        HUDMatchPhase phase;
        std::string caption;
    } cases[] = {
        {true, false, HUDMatchPhase::countdown, "PAUSED"}, {true, true, HUDMatchPhase::result, "PAUSED"},
        {false, true, HUDMatchPhase::fight, "COMPLETE"},   {false, false, HUDMatchPhase::result, "COMPLETE"},
        {false, false, HUDMatchPhase::fight, label},       {false, false, HUDMatchPhase::countdown, "READY"}};
    for (const Case& c : cases) {
        HUDSnapshot s = snapshot(0, c.phase);
        s.paused = c.paused;
        s.matchOver = c.over;
        EXPECT_EQ(HUDFormat::statusCaption(s, label), c.caption);
    }
}

TEST(HUDFormat, InstrumentTexts)
{
    EXPECT_EQ(text(HUDFormat::boostText, 0.999), "BOOST 99%");
    EXPECT_EQ(text(HUDFormat::boostText, 1.5), "BOOST 100%");
    EXPECT_EQ(text(HUDFormat::boostText, inf), "BOOST 0%");
    // Remaining shield time rounds up, so 0.2 s reads as 1s and the dash appears only when nothing
    // is left. The colour changes at the same point, from ready to muted.
    EXPECT_EQ(text(HUDFormat::shieldText, 0.2), "SHIELD 1s");
    EXPECT_EQ(text(HUDFormat::shieldText, 0.0), "SHIELD \u2014");
    EXPECT_EQ(text(HUDFormat::shieldText, nan), "SHIELD \u2014");
    EXPECT_EQ(&HUDFormat::shieldColor(0.2), &BroadcastStyle::ready());
    EXPECT_EQ(&HUDFormat::shieldColor(0), &BroadcastStyle::muted());

    // Builds an engaged flame state; the table uses std::nullopt for a bot without one, which must
    // give an empty text.
    auto flame = [](double fuel, bool operable, bool recharging, double left, bool firing) {
        HUDFlameState f;
        f.fuelFraction = fuel;
        f.isOperable = operable;
        f.isRecharging = recharging;
        f.rechargeSecondsRemaining = left;
        f.isFiring = firing;
        return std::optional<HUDFlameState>(f);
    };
    // Fuel rounds down (0.429 gives 42%) while recharge time rounds up (2.1 gives 3s). The HOLD
    // prompt is shown only when the weapon is operable and not recharging.
    struct Fuel {
        std::optional<HUDFlameState> flame;
        const char* text;
    } fuels[] = {
        {std::nullopt, ""},
        {flame(1, true, false, 0, false), "HOLD E  \u00b7  FUEL 100%"},
        {flame(0.429, true, false, 0, true), "HOLD E  \u00b7  FUEL 42% \u00b7 FIRE"},
        {flame(0.1, true, true, 2.1, false), "E FUEL 10% \u00b7 3s"},
        // Not operable wins over recharging.
        {flame(0.5, false, true, 2.1, true), "E FUEL 50% \u00b7 OFF"},
    };
    for (const Fuel& f : fuels)
        EXPECT_EQ(text(HUDFormat::fuelStatus, f.flame), f.text);

    HUDSnapshot s = snapshot();
    EXPECT_EQ(text(HUDFormat::weaponLine, s), "WEAPON READY");
    s.specialStatus = "MAGNET 3s";
    EXPECT_EQ(text(HUDFormat::weaponLine, s), "MAGNET 3s");
    EXPECT_EQ(&HUDFormat::weaponLineColor(s), &BroadcastStyle::cream());
    // specialStatus is still set here, so this shows that a flame state takes over both the text
    // and the colour of the line.
    s.playerSystems.flame = flame(1, true, false, 0, false);
    EXPECT_EQ(text(HUDFormat::weaponLine, s), "HOLD E  \u00b7  FUEL 100%");
    EXPECT_EQ(&HUDFormat::weaponLineColor(s), &BroadcastStyle::ready());
}

TEST(HUDFormat, CalloutsRolesAndLabels)
{
    EXPECT_EQ(HUDFormat::calloutText(HUDMechanicsEventKind::wheelFailed), "WHEEL FAILED");
    EXPECT_EQ(HUDFormat::calloutText(HUDMechanicsEventKind::weaponDisabled), "WEAPON DISABLED");
    EXPECT_EQ(HUDFormat::calloutText(HUDMechanicsEventKind::flipped), "FLIPPED");
    // At age 1.3 s the callout is already fading. The value fits a linear fade over the last
    // quarter of a 1.5 s life: (1.5 - 1.3) / 0.25 = 0.8.
    EXPECT_NEAR(HUDFormat::calloutAlpha(10, 11.3), 0.8, 1e-9);
    EXPECT_EQ(HUDFormat::calloutAlpha(10, 10.5), 1);
    EXPECT_EQ(HUDFormat::calloutAlpha(10, 11.6), 0);
    EXPECT_EQ(HUDFormat::calloutAlpha(10, nan), 0);

    EXPECT_FALSE(HUDFormat::roleLabel("KILNJAW").empty());
    EXPECT_EQ(HUDFormat::roleLabel("NOBODY"), "");
    EXPECT_EQ(HUDFormat::roleLabel(""), "");
    std::string label;
    HUDFormat::nameAccessibilityLabel(label, "NOBODY");
    EXPECT_EQ(label, "NOBODY");
    // Reuses the filled string on purpose: the second call must replace "NOBODY", not add to it.
    HUDFormat::nameAccessibilityLabel(label, "KILNJAW");
    const BotIdentity& kilnjaw = BotIdentity::of(BotKind::kilnjaw);
    // The expected text is built from the catalogue entry, so rewording a weapon or role there
    // does not break this test.
    EXPECT_EQ(label, "KILNJAW, " + kilnjaw.weaponName + ", " + kilnjaw.roleLabel);
}

TEST(HUDFormat, ScorebugLayoutAtTheDesignSize)
{
    Rect bounds(0, 0, 1280, 800);
    auto l = HUDFormat::scorebugLayout({452.96, 0, 374.08, 64}, bounds);
    // The clock block takes 88 from the middle and the rest is split evenly: (374.08 - 88) / 2 =
    // 143.04. The portrait gets what exceeds 116 of that half, 27.04.
    EXPECT_NEAR(l.half, 143.04, 1e-9);
    EXPECT_NEAR(l.portraitWidth, 27.04, 1e-9);
    EXPECT_NEAR(l.player.minX(), 452.96 + 8 + 27.04, 1e-9);
    EXPECT_NEAR(l.player.width(), 143.04 - 16 - 27.04, 1e-9);
    EXPECT_EQ(l.opponent.minX(), 640 + 52);
    EXPECT_EQ(l.clock, Rect(596, 28, 88, 34));
    EXPECT_EQ(l.round, Rect(600, 16, 80, 11));
    EXPECT_EQ(l.brandMark, Rect(633, 3, 14, 14));
    EXPECT_NEAR(l.rivalPortrait.minX(), 640 + 44 + 143.04 - 27.04 - 6, 1e-9);
    EXPECT_NEAR(l.playerTrack.width(), 127.04, 1e-9);
    EXPECT_EQ(l.playerTrack.minY(), 58);
}

TEST(HUDFormat, NarrowScorebugsLoseThePortraitsAndNeverGoNegative)
{
    Rect bounds(0, 0, 1280, 800);
    // A half of 141 leaves a portrait of 25, but 140 would leave 24 and the portrait is dropped
    // instead. Width 100 leaves halves of 6, less than the 16 of padding, and width 40 is narrower
    // than the clock block itself, so both would give negative sizes without clamping.
    struct Case {
        double width;
        double portrait;
    } cases[] = {{88 + 2 * 141, 25}, {88 + 2 * 140, 0}, {100, 0}, {88, 0}, {40, 0}, {1, 0}};
    for (const Case& c : cases) {
        auto l = HUDFormat::scorebugLayout({640 - c.width / 2, 0, c.width, 64}, bounds);
        EXPECT_DOUBLE_EQ(l.portraitWidth, c.portrait) << c.width;
        for (Rect r : {l.player, l.playerRole, l.playerHP, l.opponent, l.opponentHP, l.playerTrack,
                       l.opponentTrack, l.playerPortrait, l.rivalPortrait}) {
            EXPECT_GE(r.width(), 0) << c.width;
            EXPECT_GE(r.height(), 0) << c.width;
        }
    }
}

TEST(HUDFormat, InstrumentLayout)
{
    auto wide = HUDFormat::instrumentLayout({525.28, 724, 229.44, 44});
    EXPECT_EQ(wide.pauseWidth, 52);
    // The content is what remains after the pause button and 24 of spacing, here 153.44. Boost
    // takes 55% of it, 84.392, which is below its cap of 100.
    double content = 229.44 - 52 - 24;
    EXPECT_NEAR(wide.boost.width(), std::min(content * 0.55, 100.0), 1e-9);
    EXPECT_NEAR(wide.shield.minX(), wide.boost.maxX() + 6, 1e-9);
    EXPECT_NEAR(wide.attack.width(), content, 1e-9);
    EXPECT_EQ(wide.fuelTrack.minY(), 766);
    EXPECT_NEAR(wide.pause.minX(), 525.28 + 229.44 - 52 - 8, 1e-9);
    EXPECT_EQ(HUDFormat::instrumentLayout({0, 0, 270, 44}).pauseWidth, 64);
    auto tiny = HUDFormat::instrumentLayout({0, 0, 1, 44});
    // A one-unit panel leaves negative content, yet the track keeps a width of at least 1.
    EXPECT_EQ(tiny.boostTrack.width(), 1);
    EXPECT_GE(tiny.shield.width(), 0);
}

TEST(HUDFormat, FontFitting)
{
    EXPECT_EQ(HUDFormat::fittedFontSize(50, 60, 12), 12);
    EXPECT_EQ(HUDFormat::fittedFontSize(55, 60, 12), 12); // exactly the room
    // The usable room is 5 less than the width given, so 55. Scaling gives 12 * 55 / 80 = 8.25,
    // which is raised to the minimum of 9; a text of 60 gives 12 * 55 / 60 = 11.
    EXPECT_EQ(HUDFormat::fittedFontSize(80, 60, 12), 9);
    EXPECT_EQ(HUDFormat::fittedFontSize(60, 60, 12), 11);
    EXPECT_EQ(HUDFormat::fittedFontSize(1000, 60, 12), 9);
}

} // namespace
} // namespace clanktide
