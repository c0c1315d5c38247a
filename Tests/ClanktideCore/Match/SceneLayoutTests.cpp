/*
 * Checks how a view size becomes a world, a field, node places and click areas, and what the HUD
 * nodes then show. Most tests build a RecordedMatch at a chosen size and read its nodes and layout
 * state; some call setSize to lay it out again. HUD places are measured in the view, while
 * machines, hazards and the field live in a world with its own scale. The HUD tests call the text
 * and banner functions directly and compare the labels.
 */
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/SceneLayout.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

// Starts from the shared fight options, so the view size is the one thing that differs between
// layout cases.
HeadlessMatch::Options optionsFor(Size view)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.viewSize = view;
    return options;
}

void expectPoint(Point p, Point expected, const char* what)
{
    EXPECT_NEAR(p.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(p.y, expected.y, 1e-9) << what;
}

} // namespace

TEST(SceneLayout, HUDInScenePointsAndTheWorldScaled)
{
    struct Case {
        Size view;
        double scale;
        Size world;
    };
    // 1080 / 800 is 1.35, so the larger view keeps a world 800 high and its width becomes 1920 /
    // 1.35, about 1422.2.
    const Case cases[] = {{{1280, 800}, 1, {1280, 800}}, {{1920, 1080}, 1.35, {1920 / 1.35, 800}}};
    for (const Case& c : cases) {
        RecordedMatch m(optionsFor(c.view));
        const MatchNodes& n = m.match().nodes;
        const double w = c.view.width, h = c.view.height;
        EXPECT_NEAR(n.projectionRoot->xScale(), c.scale, 1e-12);
        EXPECT_NEAR(m.state().layout.laidOutWorldSize.width, c.world.width, 1e-9);
        EXPECT_NEAR(m.state().layout.laidOutWorldSize.height, c.world.height, 1e-9);
        const Rect field = m.match().field();
        // The field is the world inset by 16 on each side, so 1280 x 800 leaves 1248 x 768.
        EXPECT_EQ(field, (Rect{16, 16, c.world.width - 32, c.world.height - 32}));
        EXPECT_EQ(n.scrim->position(), field.origin);
        // These places use the view's w and h, not the world's. At 1920 wide the quit area starts
        // at 1788, a number past the world's right edge at 1422, so mixing the two spaces would
        // show here.
        EXPECT_EQ(m.state().layout.quitHit, (Rect{w - 132, 18, 112, 30}));
        EXPECT_EQ(m.state().layout.bannerHit, (Rect{w / 2 - 230, h / 2 - 78, 460, 156}));
        expectPoint(n.leftPlate->position(), {28, h - 62}, "left plate");
        expectPoint(n.rightPlate->position(), {w - 238, h - 62}, "right plate");
        expectPoint(n.timerPlate->position(), {w / 2, h - 36}, "clock");
        expectPoint(n.quitLabel->position(), {w - 76, 33}, "quit label");
        expectPoint(n.rosterLabel->position(), {w / 2, 34}, "roster");
        expectPoint(n.banner->position(), {w / 2, h / 2}, "banner");
        EXPECT_EQ(n.veil->size(), c.view);
        // The wall saw sits on the right wall, inside the field.
        expectPoint(n.saw->position(), {field.maxX() - 36, field.midY()}, "wall saw");
    }
    // The same places as plain numbers, so a slip in the formulas above cannot hide: 800 - 62 is
    // 738, 1280 - 238 is 1042 and 800 - 36 is 764.
    RecordedMatch m(optionsFor({1280, 800}));
    expectPoint(m.match().nodes.leftPlate->position(), {28, 738}, "1280 x 800 plate");
    expectPoint(m.match().nodes.rightPlate->position(), {1042, 738}, "1280 x 800 plate");
    expectPoint(m.match().nodes.timerPlate->position(), {640, 764}, "1280 x 800 clock");
}

TEST(SceneLayout, FixedShotObstaclesInOrder)
{
    RecordedMatch m;
    const auto& obstacles = m.state().combat.fixedShotObstacles;
    const MatchNodes& n = m.match().nodes;
    std::size_t combSolids = 0;
    for (const auto& comb : n.spikeCombs)
        combSolids += comb->solidMaterial().size();
    // The order is the field outline, one polygon per screw, the solid parts of the combs, four
    // more starting with the first hammer, and one last polygon. The count is asserted because the
    // indices below are built from the same terms and would otherwise read the wrong entry or run
    // past the end.
    ASSERT_EQ(obstacles.size(), 1 + n.screws.size() + combSolids + 4 + 1);
    const Rect field = m.match().field();
    EXPECT_EQ(obstacles.front(), (Polygon{{field.minX(), field.minY()},
                                          {field.maxX(), field.minY()},
                                          {field.maxX(), field.maxY()},
                                          {field.minX(), field.maxY()}}));
    const Point screw = n.screws[0]->position();
    EXPECT_EQ(obstacles[1][0], (Point{screw.x - 56, screw.y - 3}));
    const auto& hammer = obstacles[1 + n.screws.size() + combSolids];
    const Point pivot = m.state().hazards.hammerAnchors[0].pivot;
    // Corner 2 of the first hammer's polygon lies 22 right of and 22 above its pivot.
    EXPECT_EQ(hammer[2], (Point{pivot.x + 22, pivot.y + 22}));
    EXPECT_EQ(obstacles.back().size(), 18u);
}

TEST(SceneLayout, ResizingKeepsRelativePlacesAndTheAim)
{
    RecordedMatch m(optionsFor({1280, 800}));
    BotNode& player = m.match().player();
    player.setPosition({320, 200});
    m.state().input.aim = {640, 600};
    m.match().nodes.skill->setPosition({1200, 700});
    // The world doubles in width and keeps its height, so x doubles and y stays: 320 becomes 640
    // for the player, and 640 becomes 1280 for the aim.
    m.scene().setSize({2560, 800}); // world 2560 × 800
    expectPoint(m.match().player().position(), {640, 200}, "player");
    expectPoint(m.state().input.aim, {1280, 600}, "aim");

    // A shrink pulls the housing into the field, inset by 48; a collected one stays.
    RecordedMatch shrunk(optionsFor({1600, 800}));
    // The housing is clamped, not scaled like the machines. Scaling 1500 from a world of 1600 to
    // one of 1280 would give 1200, while the clamp gives 1280 - 16 - 48 = 1216. Its y of 700 is
    // already inside the inset and stays.
    shrunk.match().nodes.skill->setPosition({1500, 700});
    shrunk.match().nodes.skill->collected = true;
    shrunk.scene().setSize({1280, 800});
    expectPoint(shrunk.match().nodes.skill->position(), {1500, 700}, "collected housing");
    shrunk.match().nodes.skill->collected = false;
    // The size is the same as before, yet the layout must run again, or the housing that is now
    // uncollected would stay outside the field.
    shrunk.scene().setSize({1280, 800});
    expectPoint(shrunk.match().nodes.skill->position(), {1280 - 16 - 48, 700}, "housing pulled in");
}

TEST(SceneLayout, AResizeReposesTheHammersStaggeredAndRenewsTheFrameStripe)
{
    RecordedMatch m(optionsFor({1280, 800}));
    MatchState& s = m.state();
    s.hazards.hammerTime = 0.4;
    s.match.simTime = 7;
    // Holding the old node keeps it alive after the resize, so its missing parent can be checked
    // at the end.
    const platform::scene::NodePtr oldStripe = m.match().nodes.frameNode;
    m.scene().setSize({1920, 1080});

    const auto& hammers = m.match().nodes.hammers;
    ASSERT_FALSE(hammers.empty());
    for (std::size_t i = 0; i < hammers.size(); ++i) {
        const auto& anchor = s.hazards.hammerAnchors[i];
        auto expected = CornerHammer::make();
        expected->layout(anchor.pivot, anchor.heading);
        // A fresh hammer posed by hand is the reference. The hammers share one clock but are
        // spread evenly over a cycle of 1.65: with four of them and a time of 0.4 the phases are
        // 0.4, 0.8125, 1.225 and 1.6375.
        expected->apply(std::fmod(0.4 + double(i) * 1.65 / double(hammers.size()), 1.65), 7);
        EXPECT_EQ(hammers[i]->pivot(), anchor.pivot) << i;
        EXPECT_DOUBLE_EQ(hammers[i]->arm()->zRotation(), expected->arm()->zRotation()) << i;
        EXPECT_EQ(hammers[i]->headMaterial(), expected->headMaterial()) << i;
    }
    // Each hammer's swing differs from the next: they are not all re-posed at one phase.
    EXPECT_NE(hammers[0]->headMaterial(), hammers[1]->headMaterial());

    const platform::scene::NodePtr& stripe = m.match().nodes.frameNode;
    ASSERT_TRUE(stripe);
    EXPECT_NE(stripe, oldStripe);
    EXPECT_TRUE(stripe->isHidden());
    EXPECT_EQ(stripe->parent(), m.match().nodes.world.get());
    EXPECT_EQ(oldStripe->parent(), nullptr);
}

TEST(SceneLayout, AResizeBeforeTheFirstRoundMovesNothing)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.viewSize = {200, 200}; // too small to start
    RecordedMatch m(options);
    // A match that has not started has no earlier layout to scale from, so the resize must leave
    // this place alone.
    m.match().player().setPosition({50, 60});
    m.scene().setSize({260, 210});
    expectPoint(m.match().player().position(), {50, 60}, "not laid out");
    EXPECT_FALSE(m.state().match.started);
}

TEST(SceneLayout, PlaceBotsFacesTheMachinesAtEachOther)
{
    for (BotKind player : {BotKind::kilnjaw, BotKind::keel}) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        options.player = player;
        RecordedMatch m(options);
        placeBots(m.match());
        const BotNode& p = m.match().player();
        const BotNode& r = m.match().opponent();
        const double dx = r.position().x - p.position().x, dy = r.position().y - p.position().y;
        // Heading 0 points along +y and grows towards -x, so a rival straight to the left gives
        // atan2(positive, 0), a quarter turn. The keel fights tail first and needs half a turn
        // more.
        const double facing = std::atan2(-dx, dy) + (player == BotKind::keel ? M_PI : 0);
        // The remainder makes headings a full turn apart compare as equal.
        EXPECT_NEAR(std::remainder(p.zRotation() - facing, 2 * M_PI), 0, 1e-9);
        expectPoint(m.state().input.aim, {p.position().x, p.position().y + 80}, "aim");
        // The stuck watch compares against this place, so it has to move with the rival; otherwise
        // the jump to the start would count as driving.
        expectPoint(m.state().match.aiPrevious, r.position(), "rival's last place");
    }
}

TEST(SceneHUD, Clock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seconds are cut down, not rounded, so 59.99 reads 0:59. Negative values, NaN and minus
    // infinity read 0:00, and huge ones stop at a billion seconds: 16666666 minutes and 40
    // seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{119.9, "1:59"},
                 {120, "2:00"},
                 {59.99, "0:59"},
                 {0.5, "0:00"},
                 {-3, "0:00"},
                 {nan, "0:00"},
                 {-std::numeric_limits<double>::infinity(), "0:00"},
                 {1e300, "16666666:40"}};
    for (const auto& c : cases)
        EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds;

    RecordedMatch m;
    setDigits(m.match(), 119.9);
    auto& digits = *m.match().nodes.digits;
    EXPECT_EQ(digits.text(), "1:59");
    EXPECT_EQ(digits.fontName(), "Geist-SemiBold");
    EXPECT_EQ(digits.fontSize(), 22);
    // A marker text shows whether the label is written at all: 119.1 is still second 119 and
    // leaves it, 118.9 falls to 118 and replaces it.
    digits.setText("untouched");
    setDigits(m.match(), 119.1);
    EXPECT_EQ(digits.text(), "untouched") << "the same second does not rebuild the label";
    setDigits(m.match(), 118.9);
    EXPECT_EQ(digits.text(), "1:58");
}

TEST(SceneHUD, HPPlateBarAndNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The number rounds halves away from zero, so 0.5 reads 1 and -0.5 reads -1. A full bar is 150
    // wide: 0.5 of 100 would be 0.75 wide and draws nothing, while 0.67 is just over 1 wide and
    // does. A maximum of 0 or a NaN gives no bar.
    const struct {
        double hp, maximum;
        bool bar;
        const char* text;
    } cases[] = {{0, 100, false, "0"},     {0.5, 100, false, "1"},  {150, 100, true, "150"},
                 {-5, 100, false, "-5"},   {100, 100, true, "100"}, {49.5, 100, true, "50"},
                 {-0.5, 100, false, "-1"}, {50, 0, false, "50"},    {nan, 100, false, "0"},
                 {0.67, 100, true, "1"}};
    for (const auto& c : cases) {
        auto plate = HPPlate::make("KILNJAW", {1, 0, 0, 1});
        plate->setHP(c.hp, c.maximum);
        EXPECT_EQ(!plate->fill().path().isEmpty(), c.bar) << c.hp << " of " << c.maximum;
        EXPECT_EQ(plate->valueLabel().text(), c.text) << c.hp;
    }
    auto plate = HPPlate::make("KILNJAW", {1, 0, 0, 1});
    plate->setHP(150, 100);
    // Uncapped, 150 of 100 would be 225 wide; the number above the maximum is still shown as it
    // is.
    EXPECT_NEAR(plate->fill().path().boundingBox().width(), 150, 1e-9) << "a full bar, no more";
}

TEST(SceneHUD, RosterAndQuitTexts)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.player = BotKind::dropforge;
    options.rival = BotKind::wedge;
    RecordedMatch m(options);
    const MatchNodes& n = m.match().nodes;
    EXPECT_EQ(n.rosterLabel->text(),
              "1\u20135 you DROPFORGE    [ ] Vorka WEDGE    Space attack    Shift boost");
    EXPECT_EQ(n.leftPlate->nameLabel().text(), "DROPFORGE");
    EXPECT_EQ(n.quitLabel->text(), "Quit  Ctrl+Q");
    EXPECT_EQ(n.quitLabel->fontName(), "Geist-ExtraBold");
    // Adopting a machine in a running match must refresh the name on the plate too.
    m.scene().adopt(BotKind::keel, true);
    EXPECT_EQ(m.match().nodes.leftPlate->nameLabel().text(), "KEEL");
}

TEST(SceneHUD, BannerAndTheHostsHUD)
{
    RecordedMatch m;
    const MatchNodes& n = m.match().nodes;
    showBanner(m.match(), "KNOCKOUT", "body", "hint");
    EXPECT_FALSE(n.banner->isHidden());
    EXPECT_FALSE(n.veil->isHidden());
    EXPECT_EQ(n.bannerTitle->text(), "KNOCKOUT");
    EXPECT_EQ(n.bannerTitle->fontSize(), 26);

    m.scene().setExternalHUD(true);
    EXPECT_TRUE(n.banner->isHidden()) << "the host's HUD hides a showing banner";
    EXPECT_TRUE(n.leftPlate->isHidden());
    EXPECT_TRUE(n.quitLabel->isHidden());
    // While the host draws the HUD, this call is dropped rather than stored, so the old title
    // stays in the label.
    showBanner(m.match(), "PAUSED", "other", "other");
    EXPECT_EQ(n.bannerTitle->text(), "KNOCKOUT") << "no text changes";
    EXPECT_TRUE(n.banner->isHidden());
    EXPECT_TRUE(n.veil->isHidden());
    m.scene().setSize({1000, 700});
    // 1000 - 132 is 868: the layout goes on updating although the label is hidden.
    EXPECT_EQ(m.state().layout.quitHit, (Rect{868, 18, 112, 30})) << "click areas still computed";

    m.scene().setExternalHUD(false);
    EXPECT_FALSE(n.leftPlate->isHidden());
    EXPECT_FALSE(n.timerPlate->isHidden());
    EXPECT_TRUE(n.banner->isHidden()) << "the banner waits for the next showBanner";
}
