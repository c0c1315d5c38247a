/*
 * Checks how flame presentations turn a mechanics snapshot into two rigs of tongues, one for each
 * side. burning() supplies a valid snapshot with one flame, which the tests apply as it is or
 * after spoiling one value. apply() decides whether a rig shows and lays out its jet, while
 * advance() moves the shimmer and repaints the tongues. The flag passed to both is reduced motion,
 * which takes away the wobble and makes exact angles testable.
 */
#include "ClanktideCore/Arena/FlamePresentation.hpp"

#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Splitjaw burning from (100, 100) along +x with a fan of reach 60 and spread 20.
MechanicsPresentationSnapshot burning(CombatantSlot slot = CombatantSlot::player)
{
    // Both sides get working systems but only the chosen slot gets a flame, so the other rig has
    // to stay hidden for want of a flame alone.
    MechanicsPresentationSnapshot snapshot;
    snapshot.roundID = 7;
    for (CombatantSlot side : {CombatantSlot::player, CombatantSlot::opponent}) {
        CombatantSystemsSnapshot systems;
        systems.slot = side;
        systems.kind = BotKind::splitjaw;
        systems.hostAttached = systems.portAttached = systems.portOperable = true;
        snapshot.systems.push_back(systems);
    }
    FlameSnapshot flame;
    flame.slot = slot;
    flame.kind = BotKind::splitjaw;
    flame.portID = BotDamageGeometry::of(BotKind::splitjaw).flamePort()->id;
    flame.source = {100, 100};
    flame.polygons = {{{100, 100}, {160, 90}, {160, 110}}};
    // One slice's worth of burning. It has to be a number above 0, as the cases for 0 and NaN
    // below show.
    flame.emittedSeconds = 1.0 / 120;
    snapshot.flames.push_back(flame);
    return snapshot;
}

TEST(FlamePresentation, BuildsTwoHiddenRigsOfTwelveTongues)
{
    auto flames = FlamePresentation::make();
    EXPECT_EQ(flames->name(), "secondary-flames");
    EXPECT_EQ(flames->zPosition(), 8);
    ASSERT_EQ(flames->children().size(), 2u);
    EXPECT_EQ(flames->children()[0]->name(), "player-flame");
    EXPECT_EQ(flames->children()[1]->name(), "opponent-flame");
    const auto& rig = *flames->ports()[0];
    EXPECT_TRUE(rig.isHidden());
    EXPECT_EQ(rig.maskNode(), rig.materialMask());
    // Tongue 0 is the plain glow behind the others: it has a colour but no texture, while tongue 5
    // below carries the shared tongue texture.
    EXPECT_EQ(rig.tongues()[0]->texture(), nullptr);
    EXPECT_EQ(rig.tongues()[0]->color(), platform::graphics::Color::rgb(1, 0.32, 0.035, 1));
    EXPECT_EQ(rig.tongues()[11]->name(), "flame-tongue-11");
    EXPECT_DOUBLE_EQ(rig.tongues()[11]->zPosition(), 0.011);
    EXPECT_EQ(rig.tongues()[5]->texture(), FlamePresentation::tongueTexture());
}

TEST(FlamePresentation, EachFailedBurnConditionHidesThatSide)
{
    using Change = std::function<void(MechanicsPresentationSnapshot&)>;
    // Each case breaks one condition and leaves the rest valid, so a rig that still shows points
    // to that one check.
    const std::pair<const char*, Change> cases[] = {
        {"no flame", [](MechanicsPresentationSnapshot& s) { s.flames.clear(); }},
        {"no systems", [](MechanicsPresentationSnapshot& s) { s.systems.erase(s.systems.begin()); }},
        {"kind mismatch", [](MechanicsPresentationSnapshot& s) { s.systems[0].kind = BotKind::rivet; }},
        {"machine without a port",
         [](MechanicsPresentationSnapshot& s) { s.flames[0].kind = s.systems[0].kind = BotKind::kilnjaw; }},
        {"another port id", [](MechanicsPresentationSnapshot& s) { s.flames[0].portID = "splitjaw.other"; }},
        {"host detached", [](MechanicsPresentationSnapshot& s) { s.systems[0].hostAttached = false; }},
        {"port detached", [](MechanicsPresentationSnapshot& s) { s.systems[0].portAttached = false; }},
        {"port not operable", [](MechanicsPresentationSnapshot& s) { s.systems[0].portOperable = false; }},
        {"emitted 0", [](MechanicsPresentationSnapshot& s) { s.flames[0].emittedSeconds = 0; }},
        {"emitted NaN", [](MechanicsPresentationSnapshot& s) { s.flames[0].emittedSeconds = nan; }},
        {"NaN source",
         [](MechanicsPresentationSnapshot& s) {
             s.flames[0].source = {nan, 0};
         }},
        {"no polygons", [](MechanicsPresentationSnapshot& s) { s.flames[0].polygons.clear(); }},
        {"two-point polygon",
         [](MechanicsPresentationSnapshot& s) {
             // The first polygon remains good here: a single bad polygon hides the whole flame and
             // is not just skipped.
             s.flames[0].polygons.push_back({{0, 0}, {1, 1}});
         }},
        {"NaN point", [](MechanicsPresentationSnapshot& s) { s.flames[0].polygons[0][1].y = nan; }},
    };
    for (const auto& [name, change] : cases) {
        auto flames = FlamePresentation::make();
        auto snapshot = burning();
        flames->apply(snapshot, false);
        // The rig must burn first. Rigs start hidden, so without this the checks below would pass
        // even if apply() did nothing.
        ASSERT_FALSE(flames->ports()[0]->isHidden()) << name;
        change(snapshot);
        flames->apply(snapshot, false);
        const auto& rig = *flames->ports()[0];
        EXPECT_TRUE(rig.isHidden()) << name;
        // Hiding also has to empty the mask and the stored polygons, so that no outline of the old
        // flame is left behind.
        EXPECT_TRUE(rig.materialMask()->path().isEmpty()) << name;
        EXPECT_TRUE(rig.polygons().empty()) << name;
    }
}

TEST(FlamePresentation, LaysTheJetOutAlongItsFarthestPoint)
{
    auto flames = FlamePresentation::make();
    // Uses the opponent, so the test also shows that the slot picks the rig: port 0 stays hidden
    // and port 1 burns.
    auto snapshot = burning(CombatantSlot::opponent);
    flames->apply(snapshot, true);
    EXPECT_TRUE(flames->ports()[0]->isHidden());
    const auto& rig = *flames->ports()[1];
    ASSERT_FALSE(rig.isHidden());
    // Two farthest points at equal distance: the first wins.
    const double heading = std::atan2(-10.0, 60.0), length = std::hypot(60.0, 10.0);
    EXPECT_DOUBLE_EQ(rig.heading(), heading);
    EXPECT_DOUBLE_EQ(rig.length(), length);
    const double c = std::cos(heading), s = std::sin(heading);
    // Signed distance of a point from the jet's axis. The corner (160, 90) lies on the axis and
    // gives 0, and (160, 110) gives about 19.73, so the width is about 19.73.
    auto across = [&](Point p) { return c * (p.y - 100) - s * (p.x - 100); };
    EXPECT_DOUBLE_EQ(rig.width(), across({160, 110}) - across({160, 90}));

    // The glow covers the mask's bounds; tongue 5 from the formulas (i 4, row 1, lane 0).
    EXPECT_EQ(rig.tongues()[0]->position(), (Point{130, 100}));
    EXPECT_EQ(rig.tongues()[0]->size().width, 60);
    EXPECT_EQ(rig.tongues()[0]->alpha(), 0.58);
    const auto& tongue = *rig.tongues()[5];
    // With o = 0.25, t is 0.03, the tongue sits at 0.295 of the length, about 17.94 from the
    // source, and is 0.39 of the length long, about 23.72.
    const double o = 0.25, t = 0.12 * o;
    const double along = (0.12 + 0.7 * o) * length;
    EXPECT_NEAR(tongue.position().x, 100 + along * c, 1e-12);
    EXPECT_NEAR(tongue.position().y, 100 + along * s, 1e-12);
    EXPECT_EQ(tongue.zRotation(), heading); // reduced motion: no wobble
    EXPECT_DOUBLE_EQ(tongue.size().width, (0.42 - t) * length);
    EXPECT_DOUBLE_EQ(tongue.size().height, (0.25 + 0.15 * o) * rig.width());
    EXPECT_DOUBLE_EQ(tongue.alpha(), 0.88 * (1 - 0.45 * o));

    // Points all on the axis: the narrowest jet.
    snapshot.flames[0].polygons = {{{100, 100}, {130, 100}, {160, 100}}};
    flames->apply(snapshot, true);
    // The points have no spread across the axis, so the width comes from its lower limit and not
    // from the polygon.
    EXPECT_EQ(rig.width(), 0.1);
}

TEST(FlamePresentation, MaskRebuildsOnlyOnChangeAndShimmerMovesOnlyForward)
{
    auto flames = FlamePresentation::make();
    auto snapshot = burning();
    flames->apply(snapshot, false);
    const auto& rig = *flames->ports()[0];
    // The revision stands for the mask's path: if it is unchanged after the second apply, the path
    // was not rebuilt for equal polygons.
    const auto revision = rig.materialMask()->revision();
    flames->apply(snapshot, false);
    EXPECT_EQ(rig.materialMask()->revision(), revision);

    // dt 0, negative or NaN leaves the shimmer but repaints.
    flames->advance(0.1, false);
    const double shimmer = flames->shimmer();
    // 0.1 s gives 0.7, so the shimmer runs at 7 radians a second.
    EXPECT_DOUBLE_EQ(shimmer, 0.7);
    const double rotation = rig.tongues()[3]->zRotation();
    for (double dt : {0.0, -1.0, nan}) {
        // A value no repaint would produce. Finding the old rotation again proves that advance()
        // wrote the tongue although the time step was rejected.
        rig.tongues()[3]->setZRotation(99);
        flames->advance(dt, false);
        EXPECT_EQ(flames->shimmer(), shimmer);
        EXPECT_EQ(rig.tongues()[3]->zRotation(), rotation);
    }
    // Reduced motion: no shimmer, rotation exactly the heading.
    flames->advance(0.1, true);
    EXPECT_EQ(flames->shimmer(), shimmer);
    EXPECT_EQ(rig.tongues()[3]->zRotation(), rig.heading());
    // The shimmer stays in [0, 2π).
    for (int i = 0; i < 100; ++i)
        flames->advance(0.37, false);
    EXPECT_GE(flames->shimmer(), 0);
    EXPECT_LT(flames->shimmer(), 2 * std::numbers::pi);

    // A new round hides both rigs before applying.
    MechanicsPresentationSnapshot next;
    next.roundID = 8;
    flames->apply(next, false);
    EXPECT_EQ(flames->roundID(), 8u);
    EXPECT_TRUE(rig.isHidden());
    EXPECT_EQ(flames->shimmer(), 0);
}

TEST(FlamePresentation, TongueTextureHasItsHotEndAtTheLeftAndTheRightWayUp)
{
    const auto& bitmap = FlamePresentation::tongueTexture()->image();
    ASSERT_EQ(bitmap.width(), 128);
    ASSERT_EQ(bitmap.height(), 32);
    // Column 4 is near the hot end and almost opaque, while the last column has to be fully clear
    // so that the tip shows no hard edge.
    EXPECT_GT(bitmap.at(4, 16).a, 200);
    EXPECT_EQ(bitmap.at(127, 16).a, 0);
    // Near the hot end the upper edge stands farther from the axis than the lower one: row 24 is
    // inside there and its mirror image, row 7, is not (a flipped upload would swap them).
    EXPECT_GT(bitmap.at(17, 24).a, 0);
    EXPECT_EQ(bitmap.at(17, 7).a, 0);
}

} // namespace
} // namespace clanktide
