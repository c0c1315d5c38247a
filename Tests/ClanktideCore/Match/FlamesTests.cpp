/*
 * Checks the flamethrower rules by posing two machines in a headless match, advancing the flame
 * update in slices of 1/120 s and reading back hp, fuel, recharge and the stored flame snapshots.
 * Small helpers choose the pairing, place the machines and measure the flame's shape, so a test
 * can put the target in the fire before its first slice. Later tests compare the shortcut update
 * with the full one over recorded poses, and run a whole seeded fight twice to compare the two
 * slice by slice. In the per-machine arrays, index 0 is the player and index 1 the rival.
 */
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/Pilots.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "FightPoses.hpp"
#include "MatchFixture.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace clanktide;
using clanktide::testing::FightPose;
using clanktide::testing::meanPoint;
using clanktide::testing::RecordedMatch;
using clanktide::testing::recordFight;
using clanktide::testing::replay;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::shell::KeyCode::e;

namespace {

constexpr CombatantSlot player = CombatantSlot::player;
constexpr CombatantSlot rival = CombatantSlot::opponent;
constexpr double slice = 1.0 / 120;
const Point middle{640, 400};

HeadlessMatch::Options pairing(BotKind a, BotKind b)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.player = a;
    options.rival = b;
    return options;
}

// Stops the machine as well as moving it, so a pose carries no speed over from earlier. Heading 0
// points the nose along +y and positive angles turn it towards -x, so -pi/2 faces +x. A machine
// without a physics body is only moved and turned.
void place(BotNode& bot, Point at, double heading = 0)
{
    bot.setPosition(at);
    bot.setZRotation(heading);
    if (auto* body = bot.physicsBody()) body->velocity = {0, 0};
}

// The farthest any flame point reaches from the attacker's centre.
double reach(const Match& m, CombatantSlot slot)
{
    // The result stays 0 when there are no flame polygons, so a test that compares against an open
    // reach has to assert first that it is positive.
    double r = 0;
    const Point c = m.bot(slot).position();
    for (const Polygon& p : flamePolygons(m, slot))
        for (Point q : p)
            r = std::max(r, std::hypot(q.x - c.x, q.y - c.y));
    return r;
}

// The attacker in the middle of the arena facing up, its target parked in its flame.
void faceOff(Match& m, CombatantSlot attacker, double heading = 0)
{
    // The order matters: the attacker is posed first because its flame depends on its pose, and
    // the target waits off to the side while the flame is measured. Only then is the target moved
    // to the mean of the flame's points, turned half a circle from the attacker's heading.
    place(m.bot(attacker), middle, heading);
    place(m.bot(otherSlot(attacker)), {middle.x + 300, middle.y - 200});
    const PolygonList flame = flamePolygons(m, attacker);
    // A failed assertion returns from this helper only. The calling test goes on with the target
    // still parked to the side.
    ASSERT_FALSE(flame.empty());
    place(m.bot(otherSlot(attacker)), meanPoint(flame), heading + std::numbers::pi);
}

} // namespace

TEST(Flames, OneHeldSliceDealsTheKindsDamage)
{
    // The amount is the damage of one slice, and the test expects hp to fall by 0.02 times that.
    // For splitjaw this is 80 / 120 = 0.667, so about 0.0133 hp of the starting 100; for compass
    // it is 0.2, so 0.004 hp.
    struct Case {
        BotKind kind;
        double amount;
    };
    for (Case c : {Case{BotKind::splitjaw, 80.0 / 120}, Case{BotKind::compass, 0.2},
                   Case{BotKind::rivet, 40.0 / 120}}) {
        RecordedMatch run(pairing(c.kind, BotKind::slagbar));
        Match& m = run.match();
        faceOff(m, player);
        m.state.input.keys.insert(e);
        // Taken by value before the update, because the tank is drained in place. One slice of
        // firing must cost exactly one slice of fuel.
        const double fuel = m.systems(player).flame.fuelSeconds;
        updateFlames(m, slice);
        EXPECT_NEAR(100 - m.opponent().hp, 0.02 * c.amount, 1e-12) << c.kind.rawValue();
        EXPECT_NEAR(fuel - m.systems(player).flame.fuelSeconds, slice, 1e-12);
        const auto& live = m.state.combat.flames[0];
        ASSERT_TRUE(live);
        EXPECT_EQ(live->kind, c.kind);
        EXPECT_DOUBLE_EQ(live->emittedSeconds, slice);
        EXPECT_FALSE(live->polygons.empty());
        EXPECT_TRUE(m.state.combat.pendingComponentDamage.empty()) << "flushed";
        // An absent snapshot means the machine has no flame at all. A machine that has one but
        // isn't burning keeps a snapshot with empty polygons, as the rival does in the next test.
        EXPECT_FALSE(m.state.combat.flames[1]) << "slagbar has no port";
    }
}

TEST(Flames, TheRivalFiresOnlyWhileItsFlameTouches)
{
    // No key is pressed in this test: the rival's fire is decided by contact alone. It starts at
    // heading 1, so the contact check also runs at an angle that isn't a multiple of 90 degrees.
    RecordedMatch run(pairing(BotKind::kilnjaw, BotKind::splitjaw));
    Match& m = run.match();
    faceOff(m, rival, 1);
    updateFlames(m, slice);
    EXPECT_LT(m.player().hp, 100);
    EXPECT_TRUE(m.systems(rival).flame.firing);
    EXPECT_FALSE(m.state.combat.flames[1]->polygons.empty());

    // Moves the player well out of the flame. The next slice must do no damage, end the firing and
    // start the recharge.
    place(m.player(), {200, 200});
    const double hp = m.player().hp;
    updateFlames(m, slice);
    EXPECT_EQ(m.player().hp, hp);
    const FlameResource& flame = m.systems(rival).flame;
    EXPECT_FALSE(flame.firing);
    // The recharge begins counting in the very slice the fire stops, so one slice is already gone
    // from it. A stop through stopFlames leaves the full recharge instead.
    EXPECT_NEAR(flame.rechargeRemaining, flame.profile.recharge - slice, 1e-12)
        << "from the slice it stopped";
    ASSERT_TRUE(m.state.combat.flames[1]);
    EXPECT_TRUE(m.state.combat.flames[1]->polygons.empty());
}

TEST(Flames, NoFireWhileOfflineHookedOrWithoutAFlamethrower)
{
    // Case 0 puts the player offline, case 1 has it reeled in, and case 2 swaps in kilnjaw, which
    // has no flamethrower.
    for (int c = 0; c < 3; ++c) {
        const BotKind kind = c == 2 ? BotKind::kilnjaw : BotKind::splitjaw;
        RecordedMatch run(pairing(kind, BotKind::slagbar));
        Match& m = run.match();
        // Posed by hand because faceOff asserts that the attacker has a flame, which can't hold
        // for case 2.
        place(m.player(), middle);
        place(m.opponent(), {middle.x, middle.y + 50}, std::numbers::pi);
        if (c == 0) m.condition(player).off = 1;
        if (c == 1) m.condition(player).reeled = 1;
        m.state.input.keys.insert(e);
        // A copy of the whole resource, so the comparison after the update catches a change in any
        // compared field, not just in fuel.
        const FlameResource before = m.systems(player).flame;
        updateFlames(m, slice);
        EXPECT_EQ(m.opponent().hp, 100) << c;
        EXPECT_EQ(m.systems(player).flame, before) << c;
        // Being offline or hooked keeps the snapshot in place without fire; only the machine
        // without a flamethrower has none.
        EXPECT_EQ(m.state.combat.flames[0].has_value(), c != 2) << c;
    }
}

TEST(Flames, FurnitureDebrisAndTheWallsStopTheFlame)
{
    RecordedMatch run(pairing(BotKind::compass, BotKind::slagbar));
    Match& m = run.match();
    // The rival is moved away so that it plays no part in the reach measured here. That open reach
    // is the yardstick for each obstacle below, which must shorten it by more than 5.
    place(m.opponent(), {200, 600});
    place(m.player(), middle);
    const double open = reach(m, player);
    ASSERT_GT(open, 0);

    // A debris plate across the flame's middle.
    const PolygonList free = flamePolygons(m, player);
    const Point at = meanPoint(free);
    BlockingDebris::Body plate;
    plate.id = 1;
    // The plate is 60 wide and 4 high, centred on the flame's mean point. The player faces up, so
    // the plate lies across the fire.
    plate.polygons = {
        {{at.x - 30, at.y - 2}, {at.x + 30, at.y - 2}, {at.x + 30, at.y + 2}, {at.x - 30, at.y + 2}}};
    plate.remaining = 5;
    m.state.combat.blockingDebris.bodies.push_back(plate);
    EXPECT_LT(reach(m, player), open - 5) << "debris";
    // Removed again so that the checks on the pad and the saw measure those obstacles alone.
    m.state.combat.blockingDebris.bodies.clear();

    // Backed up to a hammer pad and the wall saw, nose towards them.
    const Point pad = m.state.hazards.hammerAnchors[3].pivot;
    // The heading that faces an offset (dx, dy) is atan2(-dx, dy). Here the pad lies at (60, -60)
    // from the player, which gives -3/4 pi, down and to the right.
    place(m.player(), {pad.x - 60, pad.y + 60}, std::atan2(-(pad.x - (pad.x - 60)), pad.y - (pad.y + 60)));
    EXPECT_LT(reach(m, player), open - 5) << "hammer pad";
    const Point saw = m.nodes.saw->position();
    place(m.player(), {saw.x - 70, saw.y}, -std::numbers::pi / 2);
    EXPECT_LT(reach(m, player), open - 5) << "wall saw";

    // Against the wall: every point inside the field.
    const Rect field = m.field();
    // From a corner 40 away from both walls, heading 0 fires into the top wall and pi/2 into the
    // left one, while the other two headings fire along or away from them.
    for (double heading : {0.0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2}) {
        place(m.player(), {field.minX() + 40, field.maxY() - 40}, heading);
        for (const Polygon& p : flamePolygons(m, player))
            for (Point q : p) {
                EXPECT_GE(q.x, field.minX() - 1e-9);
                EXPECT_LE(q.x, field.maxX() + 1e-9);
                EXPECT_GE(q.y, field.minY() - 1e-9);
                EXPECT_LE(q.y, field.maxY() + 1e-9);
            }
    }
}

TEST(Flames, APauseCostsAFiringFlamethrowerItsFullRecharge)
{
    RecordedMatch run(pairing(BotKind::splitjaw, BotKind::slagbar));
    Match& m = run.match();
    faceOff(m, player);
    m.state.input.keys.insert(e);
    updateFlames(m, slice);
    ASSERT_TRUE(m.systems(player).flame.firing);
    stopFlames(m);
    const FlameResource& flame = m.systems(player).flame;
    EXPECT_FALSE(flame.firing);
    EXPECT_EQ(flame.rechargeRemaining, flame.profile.recharge);
    EXPECT_FALSE(m.state.combat.flames[0]);
    EXPECT_FALSE(m.state.combat.flames[1]);

    // E still held: nothing burns until the tank is full again.
    const double hp = m.opponent().hp;
    // One slice fewer than the recharge lasts, since the division can round to either side of a
    // whole number. The three slices that follow then span the moment the tank is full.
    const int rechargeSlices = int(std::floor(flame.profile.recharge / slice)) - 1;
    for (int k = 0; k < rechargeSlices; ++k)
        updateFlames(m, slice);
    EXPECT_EQ(m.opponent().hp, hp);
    for (int k = 0; k < 3; ++k)
        updateFlames(m, slice);
    EXPECT_LT(m.opponent().hp, hp);
    // Fewer than three slices of fuel are gone, so the tank came back full and not partly filled.
    EXPECT_GT(flame.fuelSeconds, flame.profile.capacity - 3 * slice);
}

TEST(Flames, TwoFlamesBothLandThenOneCheck)
{
    RecordedMatch run(pairing(BotKind::splitjaw, BotKind::compass));
    Match& m = run.match();
    // Nose to nose, each inside the other's flame.
    place(m.player(), middle, 0);
    place(m.opponent(), {middle.x, middle.y + 70}, std::numbers::pi);
    // Closes the gap from 70 one unit at a time until both flames touch. The loop can also run out
    // without contact, which is why both contacts are asserted afterwards.
    for (double gap = 70; gap > 20; gap -= 1) {
        m.opponent().setPosition({middle.x, middle.y + gap});
        if (targetContact(m, flamePolygons(m, player), rival) &&
            targetContact(m, flamePolygons(m, rival), player))
            break;
    }
    ASSERT_TRUE(targetContact(m, flamePolygons(m, player), rival));
    ASSERT_TRUE(targetContact(m, flamePolygons(m, rival), player));
    // Far below the damage of one slice: the first test measures 0.004 hp even for compass. Both
    // machines must therefore end at exactly 0, and the knockout is judged only after both hits.
    m.player().hp = 0.001;
    m.opponent().hp = 0.001;
    m.state.input.keys.insert(e);
    updateFlames(m, slice);
    EXPECT_EQ(m.player().hp, 0);
    EXPECT_EQ(m.opponent().hp, 0) << "the rival's flame lands although the player's struck first";
    EXPECT_TRUE(m.state.match.matchOver);
}

// Replays the poses of recorded fights into two matches, one with the shortcuts and one building
// every shape, and expects the same flames, tanks and hits in every slice.
TEST(Flames, ShortcutsChangeNothingOnRecordedFights)
{
    using Pairing = std::pair<BotKind, BotKind>;
    for (auto [a, b] :
         {Pairing{BotKind::compass, BotKind::rivet}, Pairing{BotKind::splitjaw, BotKind::kilnjaw},
          Pairing{BotKind::kilnjaw, BotKind::splitjaw}}) {
        // Asks for 2400, which at one pose per 1/120 s slice covers 20 s of fighting.
        const std::vector<FightPose> poses = recordFight(a, b, 7, 20 * 120);
        RecordedMatch quick(pairing(a, b)), full(pairing(a, b));
        // The player holds E throughout, so its tank empties and refills over and over.
        quick.state().input.keys.insert(e);
        full.state().input.keys.insert(e);
        // Counts snapshots that really burned. Without it, two matches in which nothing ever fired
        // would also agree in every slice.
        int burning = 0;
        for (std::size_t k = 0; k < poses.size(); ++k) {
            replay(quick.match(), poses[k]);
            replay(full.match(), poses[k]);
            updateFlames(quick.match(), slice);
            updateFlamesInFull(full.match(), slice);
            const MatchState &q = quick.state(), &f = full.state();
            ASSERT_EQ(q.combat.flames, f.combat.flames) << "slice " << k;
            ASSERT_EQ(q.combatants.systems, f.combatants.systems) << "slice " << k;
            ASSERT_EQ(quick.match().player().hp, full.match().player().hp) << "slice " << k;
            ASSERT_EQ(quick.match().opponent().hp, full.match().opponent().hp) << "slice " << k;
            for (const auto& flame : q.combat.flames)
                if (flame && !flame->polygons.empty()) ++burning;
        }
        EXPECT_GT(burning, 0) << a.rawValue() << " vs " << b.rawValue() << ": some flame burned";
    }
}

TEST(Flames, ASeededFlameFightReplaysSliceForSlice)
{
    struct Digest {
        double hp[2];
        // These kinds only give the systems something to be constructed from; both entries are
        // overwritten for every slice, as is hp, which has no initial value.
        CombatantSystemsState systems[2]{CombatantSystemsState(BotKind::splitjaw),
                                         CombatantSystemsState(BotKind::rivet)};
        BlockingDebris debris;
        std::size_t events = 0;
        std::optional<FlameSnapshot> flames[2];
        bool operator==(const Digest&) const = default;
    };
    auto fight = [] {
        RecordedMatch run(pairing(BotKind::splitjaw, BotKind::rivet));
        run.scene().setFixedSeed(99);
        run.scene().setFixedFloorSawSeed(99);
        // The reset follows the seeding, so the first round compared already starts from the fixed
        // seeds.
        run.scene().resetSim(false);
        ChasePilot pilot(11);
        std::vector<Digest> digests;
        // 14400 frames of 1/120 s, or 120 s. A match that ends in between is restarted, so the
        // comparison also covers resets.
        for (int k = 0; k < 120 * 120; ++k) {
            if (run.match().state.match.matchOver) run.scene().resetSim(false);
            pilot.fly(run.run);
            Match& m = run.match();
            const Point a = m.player().position(), b = m.opponent().position();
            const bool near = std::hypot(a.x - b.x, a.y - b.y) < 160;
            // Sends a key event only when the wanted state differs from the held one, so E is
            // pressed once on coming within 160 and released once on leaving.
            if (near != m.state.input.keys.contains(e)) near ? run.run.press(e) : run.run.release(e);
            run.run.frame(slice);
            Digest d;
            for (std::size_t i = 0; i < 2; ++i) {
                d.hp[i] = m.nodes.machines[i]->hp;
                d.systems[i] = m.state.combatants.systems[i];
                d.flames[i] = m.state.combat.flames[i];
            }
            d.debris = m.state.combat.blockingDebris;
            d.events = m.state.combat.componentTransitions.size();
            digests.push_back(std::move(d));
        }
        return digests;
    };
    const auto a = fight();
    ASSERT_TRUE(a == fight());
    // Guards against two runs that match merely because the player's flame never lit.
    bool burned = false;
    for (const Digest& d : a)
        burned = burned || (d.flames[0] && d.flames[0]->emittedSeconds > 0);
    EXPECT_TRUE(burned);
}
