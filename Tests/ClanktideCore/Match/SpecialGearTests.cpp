/*
 * Tests the special gear from the firing to the end of its effect: flight, contact, damage, the
 * conditions it puts on a machine, and cleanup. The first group runs rows of the special-gear
 * self-check on a GearScene of their own. The others use the GearArena match: stand sets up a
 * round, startSpecial or a key press fires, and steps moves the clock and the specials without
 * physics. So nothing moves the machines but the gear and the test itself, and a place changed by
 * hand must have its pose captured again. Expected times are counted in slices of 1/120 s.
 */
#include "ClanktideCore/Checks/SpecialCheck.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/FrameLoop.hpp"
#include "ClanktideCore/Match/GearArt.hpp"
#include "ClanktideCore/Match/GearContact.hpp"
#include "ClanktideCore/Match/GearTable.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/ShotRay.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "MatchFixture.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Vector;
namespace KeyCode = platform::shell::KeyCode;

constexpr double slice = 1.0 / 120;
constexpr double pi = std::numbers::pi;

// The special-gear arena: 1200 × 800, a fixed floor-saw schedule, the pickup housing out of the
// way and a rivet as the rival, whose flame is never fired here.
struct GearArena : ::testing::Test {
    // Declared before m, which refers into it; members are initialised in this order.
    HeadlessMatch run{options()};
    Match& m = run.match();

    // Static because it runs while the fixture's first member is still being built.
    static HeadlessMatch::Options options()
    {
        HeadlessMatch::Options o;
        o.viewSize = {1200, 800};
        o.rival = BotKind::rivet;
        o.countdown = false;
        return o;
    }

    BotNode& player() { return m.player(); }
    BotNode& rival() { return m.opponent(); }
    const ArenaCondition& playerCondition() { return m.condition(CombatantSlot::player); }
    ArenaCondition& rivalCondition() { return m.condition(CombatantSlot::opponent); }
    std::vector<GearEffect>& gear() { return m.state.combat.activeGear; }
    double now() const { return m.state.match.simTime; }

    // Both machines adopted, a fresh round, the player at (610, 390) and the rival `gap` above it.
    void stand(BotKind kind, double gap, BotKind rivalKind = BotKind::rivet)
    {
        // The seed and both adoptions come before the reset, so that the new round starts with
        // them. The places come after it, since a fresh round sets its own.
        m.state.hazards.fixedFloorSawSeed = 12345;
        adopt(m, kind, CombatantSlot::player);
        adopt(m, rivalKind, CombatantSlot::opponent);
        resetSim(m, false);
        m.nodes.world->childNode("//skill-file")->setPosition({990, 685});
        // The keel's nose is at its tail, so half a turn makes it face the rival above like the
        // others.
        place(CombatantSlot::player, {610, 390}, kind == BotKind::keel ? pi : 0);
        place(CombatantSlot::opponent, {610, 390 + gap}, 0);
    }
    // Clears the motion left from before and captures the pose, so the gear meets the machine
    // where it now stands. The body is optional, because one test takes it away.
    void place(CombatantSlot slot, Point at, double heading)
    {
        BotNode& bot = m.bot(slot);
        bot.setPosition(at);
        bot.setZRotation(heading);
        if (auto* body = bot.physicsBody()) body->velocity = {0, 0};
        bot.driveAngularVelocity = 0;
        captureCombatPose(m, slot);
    }
    void pressE() { run.tap(KeyCode::e); }
    // Only the specials move, in 1/120 s steps.
    void steps(long n)
    {
        for (long i = 0; i < n; ++i) {
            // Checked on each pass, because a special may end the match midway; the remaining
            // steps then do nothing and the clock stays put.
            if (m.state.match.pausedMatch || m.state.match.matchOver) continue;
            m.state.match.simTime += slice;
            updateSpecials(m, slice);
        }
    }
    // Rounded, because a product such as 11.9 * 120 may land just under 1428 and a plain cast
    // would lose a step.
    void advance(double seconds) { steps(std::lround(seconds * 120)); }
    // One frame of the whole scene, as the self-check steps it.
    void frameStep(double dt)
    {
        // The order matters: contacts are resolved on the places this step has produced.
        step(m, dt);
        resolveAfterPhysics(m);
    }
    // The two halves of a split machine, left then right; stripped panels are debris too.
    std::vector<platform::scene::NodePtr> halves()
    {
        std::vector<platform::scene::NodePtr> found;
        for (const auto& node : m.nodes.world->childNodes("round-debris"))
            if (node->zPosition() == 24) found.push_back(node);
        return found;
    }
    // No condition gives an empty label, so a test can compare text directly.
    std::string rivalLabel() { return rivalCondition().label(now()).value_or(""); }
    std::string playerLabel() { return playerCondition().label(now()).value_or(""); }
};

// The scenarios of the special-gear self-check, one gear each: the check's own rows, on its scene,
// and what else each gear must do.

void expectRows(std::initializer_list<SpecialCheck::Failure (*)(SpecialCheck::GearScene&)> rows,
                SpecialCheck::GearScene& scene)
{
    // The rows share one scene and run in the given order, so a row meets what the one before it
    // left. The failure text is read only when the expectation fails, when it is sure to exist.
    for (auto row : rows) {
        auto failure = row(scene);
        EXPECT_FALSE(failure) << *failure;
    }
}

TEST_F(GearArena, TwinMissilesHitOnceAndCoolDown)
{
    // The check brings its own scene, so the fixture's match stays unused in this test.
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::twinMissiles}, s);
}

TEST_F(GearArena, ShockWaveKnocksOfflineAndWearsOff)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::shockWave}, s);
}

TEST_F(GearArena, MalwareShutsDownThenInvertsThenClears)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::malware}, s);
}

TEST_F(GearArena, MeltLaserBurnsHolesThroughTheArmour)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::meltLaser}, s);
    // A burned machine hangs under its MeltShell instead of directly under the world, so the shell
    // is found as its parent.
    auto* shell = s.rival().parent()->as<MeltShell>();
    ASSERT_NE(shell, nullptr);
    // Each frame's presentation carries the mask along with the machine.
    s.rival().setPosition({700, 600});
    s.rival().setZRotation(0.5);
    captureCombatPose(s.m, CombatantSlot::opponent);
    showCondition(s.m, CombatantSlot::opponent);
    EXPECT_EQ(shell->stencil()->position(), (Point{700, 600}));
    EXPECT_EQ(shell->stencil()->zRotation(), 0.5);
}

TEST_F(GearArena, HarpoonCatchesReelsAndLetsGo)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::harpoon}, s);
}

TEST_F(GearArena, BunkerBusterLandsACriticalAndThrowsTheTargetBack)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::bunkerBuster, SpecialCheck::slugThrow}, s);
}

TEST_F(GearArena, BunkerBusterWithoutABodyToPushStillHits)
{
    stand(BotKind::dropforge, 160);
    // The slug normally pushes the body; without one the damage of 36 must still land, while spin
    // and traction recovery stay at 0.
    rival().setPhysicsBody(std::nullopt);
    startSpecial(m, CombatantSlot::player);
    steps(96);
    EXPECT_NEAR(rival().hp, 64, 0.1);
    EXPECT_EQ(rival().driveAngularVelocity, 0);
    EXPECT_EQ(rival().tractionRecoveryUntil, 0);
}

TEST_F(GearArena, NetTanglesAndOilSkidsBothSides)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::captureNet, SpecialCheck::oilSlick}, s);
}

TEST_F(GearArena, SawSplitsOnlyAfterUnbrokenContact)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::verticalSaw}, s);
    // The two halves of the split machine; stripped panels are debris too.
    std::size_t halves = 0;
    // The fixture's halves() looks at the fixture's own match, so the debris of the check's scene
    // is counted here.
    for (const auto& node : s.m.nodes.world->childNodes("round-debris"))
        halves += node->zPosition() == 24;
    EXPECT_EQ(halves, 2u);
}

TEST_F(GearArena, DroneHuntsThenExpires)
{
    SpecialCheck::GearScene s;
    expectRows({SpecialCheck::attackDrone}, s);
    EXPECT_TRUE(s.m.state.combat.activeGear.empty());
}

// Unit cases.

TEST(ShotRay, CrossingsCountOnTheEdgeAndAheadOnly)
{
    const PolygonList square{{{10, -5}, {20, -5}, {20, 5}, {10, 5}}};
    struct Case {
        Point from;
        Vector direction;
        double limit, distance;
    } cases[] = {
        {{0, 0}, {1, 0}, 100, 10},   // inside the near edge
        {{0, 0}, {1, 0}, 8, 8},      // nothing nearer than the limit
        {{0, 0}, {-1, 0}, 100, 100}, // behind the ray
        {{0, 5}, {1, 0}, 100, 10},   // edge parameter 1 of the near edge (its top end)
        {{0, -5}, {1, 0}, 100, 10},  // edge parameter 0
        {{0, 0}, {0, 0}, 50, 50},    // no direction
        {{15, 0}, {0, 1}, 100, 5},   // from inside
        {{0, 0}, {2, 0}, 100, 5},    // distance in units of the direction's length
    };
    // A ray that meets nothing returns the limit itself, which is why the misses expect 100, 8 and
    // 50.
    for (const Case& c : cases)
        EXPECT_NEAR(shotDistance(square, c.from, c.direction, c.limit), c.distance, 1e-12)
            << c.from.x << "," << c.from.y << " → " << c.direction.dx << "," << c.direction.dy;
    // A ray along an edge meets only the edges across it; a degenerate edge is never crossed.
    EXPECT_NEAR(shotDistance({{{0, 0}, {30, 0}}}, {-10, 0}, {1, 0}, 100), 100, 1e-12);
    EXPECT_NEAR(shotDistance({{{5, 0}, {5, 0}, {5, 0}}}, {0, 0}, {1, 0}, 100), 100, 1e-12);
    // A negative limit comes back unchanged instead of being raised to 0.
    EXPECT_NEAR(shotDistance(square, {0, 0}, {1, 0}, -1), -1, 1e-12);
}

TEST_F(GearArena, GearContactFindsWhatTheTargetTestFinds)
{
    // Compares the quick contact tests with the general polygon test, which serves as the
    // reference, on a whole machine and on one that has lost a wheel.
    for (bool damaged : {false, true}) {
        stand(BotKind::slagbar, 0, BotKind::sawbridge);
        place(CombatantSlot::opponent, {500, 400}, 0.7);
        if (damaged) {
            CombatantSystemsState& systems = m.systems(CombatantSlot::opponent);
            systems.accept(BotDamageGeometry::of(BotKind::sawbridge).wheels().front().id, 1e6, 0);
            // Without this check a wheel that held would turn the second pass into a repeat of the
            // first.
            ASSERT_FALSE(systems.detachedComponentIDs.empty());
        }
        int touched = 0;
        // 29 columns, 19 rows and two radii give 1102 circles across and around the machine, hits
        // as well as misses.
        for (double x = 400; x <= 600; x += 7)
            for (double y = 300; y <= 500; y += 11)
                for (double r : {9.0, 29.0}) {
                    const Point at{x, y};
                    const auto expected =
                        targetContact(m, {ContactGeometry::circle(at, r, 64)}, CombatantSlot::opponent);
                    EXPECT_EQ(circleContact(m, at, r, CombatantSlot::opponent), expected) << x << "," << y;
                    touched += expected.has_value();
                }
        // A beam quad across the machine.
        const Polygon quad{{420, 397}, {580, 397}, {580, 403}, {420, 403}};
        // The circle of radius 81 must enclose the beam: its half diagonal is hypot(80, 3), about
        // 80.06.
        EXPECT_EQ(gearContact(m, quad, {500, 400}, 81, CombatantSlot::opponent),
                  targetContact(m, {quad}, CombatantSlot::opponent));
        // Guards against a grid that misses the machine, where both tests would agree on nothing.
        EXPECT_GT(touched, 20) << damaged;
    }
}

TEST_F(GearArena, CooldownCountsFromTheFiringAndARefusedPressIsSpent)
{
    stand(BotKind::slagbar, 400);
    steps(12);
    pressE();
    steps(1);
    const double fired = now();
    EXPECT_NEAR(playerCondition().ready, fired + 12, 1e-9);
    ASSERT_EQ(gear().size(), 2u);
    // 11.9 s and one slice after the firing the cooldown of 12 s is still running. The press is
    // used up without effect, so it cannot fire later by itself, and the ready time does not move.
    // The first pair is long gone, as a missile lives 1.65 s.
    advance(11.9);
    pressE();
    steps(1);
    EXPECT_FALSE(m.state.input.specialPressed);
    EXPECT_TRUE(gear().empty());
    EXPECT_NEAR(playerCondition().ready, fired + 12, 1e-9);
    advance(0.1);
    pressE();
    // This slice lies 12.017 s after the firing, just past the cooldown.
    steps(1);
    EXPECT_EQ(gear().size(), 2u);

    // Offline or hooked, nothing fires and the press is gone.
    stand(BotKind::slagbar, 400);
    // Entry 0 is the player's condition; a reeled time ahead of the clock means it is hooked now.
    m.state.match.conditions[0].reeled = now() + 1;
    m.state.input.specialPressed = true;
    steps(1);
    EXPECT_FALSE(m.state.input.specialPressed);
    EXPECT_TRUE(gear().empty());
    // The flame is held, not fired here.
    stand(BotKind::rivet, 100);
    // A press with the flame machine makes no effect and must not start a cooldown either.
    m.state.input.specialPressed = true;
    steps(1);
    EXPECT_TRUE(gear().empty());
    EXPECT_EQ(playerCondition().ready, 0);
}

TEST_F(GearArena, MissilePairFliesParallelAcrossTheNose)
{
    stand(BotKind::slagbar, 400);
    place(CombatantSlot::player, {610, 390}, pi / 2); // nose towards −x
    place(CombatantSlot::opponent, {610, 700}, 0);
    startSpecial(m, CombatantSlot::player);
    ASSERT_EQ(gear().size(), 2u);
    // Both missiles start 40 ahead of the machine's centre and 28 apart across its nose. With the
    // nose towards -x, ahead is x and across is y.
    const Point a = gear()[0].node->position(), b = gear()[1].node->position();
    EXPECT_NEAR(a.x, 610 - 40, 1e-9);
    EXPECT_NEAR(b.x, 610 - 40, 1e-9);
    EXPECT_NEAR(a.y - b.y, -28, 1e-9);
    for (const GearEffect& effect : gear()) {
        EXPECT_NEAR(effect.velocity.dx, -510, 1e-9);
        EXPECT_NEAR(effect.velocity.dy, 0, 1e-9);
        EXPECT_EQ(effect.remaining, 1.65);
        EXPECT_NEAR(effect.node->zRotation(), pi / 2, 1e-12);
        EXPECT_EQ(effect.node->zPosition(), 21);
    }
    // Into the wall, 554 away: they end without a hit before their life is out.
    const auto node = gear()[0].node;
    // 108 slices are 0.9 s, and at 510 a second that is 459 of the 554 to the wall. After 24 more
    // it is 561, past the wall but well short of the life of 1.65 s, so it is the wall that ends
    // them.
    steps(108);
    EXPECT_EQ(gear().size(), 2u);
    steps(24);
    EXPECT_TRUE(gear().empty());
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(rival().hp, 100);
}

TEST_F(GearArena, ShotsStopAtObstaclesAndDebrisWithoutDamage)
{
    for (bool debris : {false, true}) {
        stand(BotKind::slagbar, 160);
        // The wall lies between the player at y 390 and the rival at 550, and is wide enough for
        // both missiles. The 72 slices would carry them 306, far enough to hit if nothing stopped
        // them.
        const Polygon wall{{560, 470}, {660, 470}, {660, 476}, {560, 476}};
        if (debris) {
            BlockingDebris::Body body;
            body.polygons = {wall};
            // The debris has to outlast the 0.6 s of the test, or the shots could pass.
            body.remaining = 10;
            m.state.combat.blockingDebris.bodies.push_back(body);
        } else {
            m.state.combat.fixedShotObstacles.push_back(wall);
        }
        startSpecial(m, CombatantSlot::player);
        steps(72);
        EXPECT_TRUE(gear().empty()) << debris;
        EXPECT_EQ(rival().hp, 100) << debris;
    }
}

TEST_F(GearArena, MalwareKeepsALongerShutdownAndInvertsBeyondIt)
{
    for (double offLeft : {0.0, 3.0}) {
        stand(BotKind::mandible, 150);
        // An end time on the match clock, not a duration: 3 means offline until time 3.
        rivalCondition().off = offLeft > 0 ? offLeft : 0;
        startSpecial(m, CombatantSlot::player);
        double hitAt = -1;
        for (int i = 0; i < 120 && hitAt < 0; ++i) {
            steps(1);
            if (rivalCondition().reverse > 0) hitAt = now();
        }
        ASSERT_GT(hitAt, 0);
        // The later end wins: a shutdown until 3 is kept, otherwise it ends 2 after the hit. The
        // inversion runs 10 beyond that end, so a shutdown until 3 inverts the controls until 13.
        const double off = offLeft > 0 ? offLeft : hitAt + 2;
        EXPECT_NEAR(rivalCondition().off, off, 1e-9);
        EXPECT_NEAR(rivalCondition().reverse, off + 10, 1e-9);
    }
}

TEST_F(GearArena, ShockRingHitsOnceWhenItReachesAndFadesOut)
{
    stand(BotKind::brasscap, 150);
    startSpecial(m, CombatantSlot::player);
    // The ring reaches the rival when its radius + 24 covers the 150: at age 0.3238 s.
    steps(38);
    EXPECT_EQ(rival().hp, 100);
    steps(1);
    const double hit = rival().hp;
    EXPECT_LT(hit, 100);
    EXPECT_NEAR(rivalCondition().off, now() + 5, 1e-9);
    auto pulse = gear().front().node->childNode("pulse")->as<platform::scene::ShapeNode>();
    EXPECT_NEAR(pulse->path().boundingBox().width() / 2, 39 * slice / 0.55 * 214, 1e-6);
    EXPECT_EQ(pulse->lineWidth(), 3);
    // This is slice 65, age 0.542 s, just inside the ring's life of 0.55 s: still visible, and the
    // rival has not been hit again. Two more slices take it past the end.
    steps(26);
    EXPECT_EQ(rival().hp, hit);
    ASSERT_EQ(gear().size(), 1u);
    EXPECT_NEAR(gear().front().node->alpha(), 0.2, 1e-9);
    steps(2);
    EXPECT_TRUE(gear().empty());
    EXPECT_EQ(m.nodes.world->childNode("//pulse"), nullptr);
}

TEST_F(GearArena, LaserAndSawEndAtOnceWhenTheirOwnerIsHeldDown)
{
    for (BotKind kind : {BotKind::razorwake, BotKind::sawbridge})
        for (bool hooked : {false, true}) {
            stand(kind, 160);
            startSpecial(m, CombatantSlot::player);
            steps(3);
            ASSERT_EQ(gear().size(), 1u);
            // Either condition set a second ahead counts as held down, and the very next slice
            // must remove the effect rather than let it run out its life.
            ArenaCondition& own = m.state.match.conditions[0];
            (hooked ? own.reeled : own.off) = now() + 1;
            steps(1);
            EXPECT_TRUE(gear().empty()) << kind.rawValue() << hooked;
        }
}

TEST_F(GearArena, SawCutCountsUnbrokenContactOnly)
{
    stand(BotKind::sawbridge, 0);
    // 0.84 of the player's touch reach puts the rival on the blade.
    place(CombatantSlot::opponent, {610, 390 + 0.84 * player().touchReach()}, 0);
    startSpecial(m, CombatantSlot::player);
    steps(60);
    // 60 slices of contact make 0.5 s of cut.
    EXPECT_NEAR(gear().front().cut, 0.5, 1e-9);
    EXPECT_LT(rival().hp, 100);
    const Point at = rival().position();
    // A single slice 180 to the side breaks the contact. The cut drops to 0, and after the return
    // it counts one slice, not 0.5 s and one more.
    place(CombatantSlot::opponent, {at.x + 180, at.y}, 0);
    steps(1);
    EXPECT_EQ(gear().front().cut, 0);
    place(CombatantSlot::opponent, at, 0);
    steps(1);
    EXPECT_NEAR(gear().front().cut, slice, 1e-12);
}

TEST_F(GearArena, DroneStopsShortAndStingsAtItsPace)
{
    stand(BotKind::kilnjaw, 195);
    startSpecial(m, CombatantSlot::player);
    // This reference stays good only while the list of effects neither grows nor loses the drone.
    // Nothing else fires in these 5 s, and the drone lives longer than that.
    GearEffect& drone = gear().front();
    double lastHP = rival().hp, lastSting = -1;
    std::vector<double> losses;
    for (int i = 0; i < 600; ++i) {
        steps(1);
        if (rival().hp < lastHP) {
            // The first sting has no earlier one to measure from. 0.48 s is 57.6 slices, so two
            // stings are at least 58 slices apart.
            if (lastSting >= 0) {
                EXPECT_GE(now() - lastSting, 0.48 - 1e-9);
            }
            losses.push_back(lastHP - rival().hp);
            lastSting = now();
            lastHP = rival().hp;
        }
    }
    // The drone hovers 19 from the rival's centre instead of settling on top of it.
    EXPECT_NEAR(std::hypot(drone.node->position().x - rival().position().x,
                           drone.node->position().y - rival().position().y),
                19, 1e-6);
    ASSERT_GT(losses.size(), 4u);
    bool jet = false, plain = false;
    // A loss must be one of exactly two amounts, 1.75 or 1.2, and both have to occur during the
    // hunt.
    for (double loss : losses) {
        jet = jet || std::abs(loss - 1.75) < 1e-9;
        plain = plain || std::abs(loss - 1.2) < 1e-9;
        EXPECT_TRUE(std::abs(loss - 1.75) < 1e-9 || std::abs(loss - 1.2) < 1e-9) << loss;
    }
    EXPECT_TRUE(jet && plain);
    // It faces its prey.
    EXPECT_NEAR(drone.node->zRotation(), 0, 1e-9);
}

TEST_F(GearArena, OilSparesItsOwnerAtFirstAndKeepsAnEarlierSkid)
{
    // The negative gap puts the rival behind the wedge, where the oil lands.
    stand(BotKind::wedge, -45);
    startSpecial(m, CombatantSlot::player);
    // The owner is spared for about 0.6 s, which is 72 slices: after 71 it is still dry, after 73
    // it skids.
    steps(71);
    EXPECT_EQ(playerCondition().oil, 0);
    EXPECT_GT(rivalCondition().oil, now());
    // The rival stood still, so it slides along its nose.
    EXPECT_NEAR(rivalCondition().slip.dy, 83, 1e-9);
    steps(2);
    EXPECT_GT(playerCondition().oil, now());

    // A machine already skidding keeps the slip it had.
    stand(BotKind::wedge, -45);
    rivalCondition().oil = 5;
    rivalCondition().slip = {120, 0};
    // The upward speed differs from the slip on purpose: a slip taken afresh would point along +y
    // instead of staying (120, 0). Only the end of the skid is set anew, to 0.7 ahead.
    rival().physicsBody()->velocity = {0, 200};
    startSpecial(m, CombatantSlot::player);
    steps(10);
    EXPECT_EQ(rivalCondition().slip, (Vector{120, 0}));
    EXPECT_NEAR(rivalCondition().oil, now() + 0.7, 1e-9);
}

TEST_F(GearArena, RivalFiresByRangeAndAimAfterTheOpeningSeconds)
{
    // The rows sit in pairs on either side of a limit: range 480 and an aim between 0.45 and 0.48
    // for slagbar, range 190 for brasscap, range 100 for wedge. Brasscap fires even when turned
    // 2.0 away and wedge with its back to the player. Rivet has no special to fire here.
    struct Case {
        BotKind rival;
        double gap;
        double aim; // the rival's heading off the player's bearing
        bool fires;
    } cases[] = {
        {BotKind::slagbar, 479, 0, true},    {BotKind::slagbar, 481, 0, false},
        {BotKind::slagbar, 300, 0.45, true}, {BotKind::slagbar, 300, 0.48, false},
        {BotKind::brasscap, 189, 2.0, true}, {BotKind::brasscap, 191, 0, false},
        {BotKind::wedge, 99, pi, true},      {BotKind::wedge, 101, 0, false},
        {BotKind::kilnjaw, 599, 1.5, true},  {BotKind::sawbridge, 99, 0.6, false},
        {BotKind::rivet, 50, 0, false},
    };
    for (const Case& c : cases) {
        stand(BotKind::slagbar, 0, c.rival);
        // The rival faces the player (−y) turned by `aim`; the player sits out of its own range.
        place(CombatantSlot::player, {300, 100}, pi / 2);
        // Half a turn points the rival along -y at the player, so aim is exactly its error from
        // the bearing.
        place(CombatantSlot::opponent, {300, 100 + c.gap}, pi + c.aim);
        // One slice later the clock reads 2.498, still within the opening 2.5 s, so even a rival
        // with a perfect shot must hold its fire.
        m.state.match.simTime = 2.49;
        steps(1);
        EXPECT_TRUE(gear().empty()) << c.rival.rawValue();
        m.state.match.simTime = 2.5;
        // Called directly, because steps would first add a slice and miss the exact moment of 2.5.
        updateSpecials(m, slice);
        // The cooldown shows that it fired, whatever has become of the effect by then.
        const bool fired = m.condition(CombatantSlot::opponent).ready > 0;
        EXPECT_EQ(fired, c.fires) << c.rival.rawValue() << " gap " << c.gap << " aim " << c.aim;
    }
}

TEST_F(GearArena, KeelFiresFromItsTail)
{
    stand(BotKind::keel, 160);
    EXPECT_NEAR(nose(player()).dy, 1, 1e-12); // heading π, tail first
    // At heading 0 the keel's nose points along -y, while that of the rivet points along +y.
    place(CombatantSlot::player, {610, 390}, 0);
    EXPECT_NEAR(nose(player()).dy, -1, 1e-12);
    EXPECT_NEAR(nose(rival()).dy, 1, 1e-12);
}

TEST_F(GearArena, TwelveMeltMarksAtMostAndTheShellReusedThenUnwrappedAtReset)
{
    stand(BotKind::razorwake, 160);
    // Thirteen marks, 0 to 12 along x, go one past the limit, so the oldest has to make room.
    for (int i = 0; i < 13; ++i)
        scorch(m, CombatantSlot::opponent, rival().position() + Vector{double(i), 5});
    const auto marks = rival().childNodes("melt-hole");
    ASSERT_EQ(marks.size(), 12u);
    // The first mark went; the second (c = 1) is now the oldest.
    EXPECT_NEAR(marks.front()->position().x, 1, 1e-9);
    auto* shell = rival().parent()->as<MeltShell>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->holes().size(), 12u);
    // A single mask shows that later marks reuse the shell instead of wrapping the machine again.
    EXPECT_EQ(m.nodes.world->childNodes("perforated-armor").size(), 1u);
    // c = 12: radius 12 mod 3 + 5 for the mark, + 3 for the hole.
    EXPECT_NEAR(marks.back()->frame().height(), 2 * 5 + 2, 1e-6);
    EXPECT_NEAR(shell->holes().back().height(), 2 * 3, 1e-12);

    // The reset must undo the wrapping: the rival goes back directly under the world, or the next
    // round would begin inside an old mask.
    resetSim(m, false);
    EXPECT_EQ(rival().parent(), m.nodes.world.get());
    EXPECT_EQ(m.nodes.world->childNode("perforated-armor"), nullptr);
    EXPECT_TRUE(rival().childNodes("melt-hole").empty());
}

TEST_F(GearArena, SplitCutsTheMachinePictureInHalvesOrFallsBackToSteel)
{
    stand(BotKind::sawbridge, 160);
    split(m, CombatantSlot::opponent);
    EXPECT_TRUE(rival().isHidden());
    auto pictured = halves();
    ASSERT_EQ(pictured.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto* sprite = pictured[i]->as<platform::scene::SpriteNode>();
        ASSERT_NE(sprite, nullptr);
        // Each half shows its own side of one picture: the left takes 0 to 0.5 of the width, the
        // right 0.5 to 1, both at full height.
        EXPECT_EQ(sprite->texture()->textureRect().minX(), i == 0 ? 0 : 0.5);
        EXPECT_EQ(sprite->texture()->textureRect().width(), 0.5);
        EXPECT_EQ(sprite->texture()->textureRect().height(), 1);
    }

    // Without a view to render it, plain steel halves.
    run.setRendersFail(true);
    stand(BotKind::sawbridge, 160);
    split(m, CombatantSlot::opponent);
    const auto plain = halves();
    ASSERT_EQ(plain.size(), 2u);
    // The halves lie 17 to each side of the rival's x of 610, at its y of 390 + 160.
    EXPECT_EQ(plain[0]->position(), (Point{610 - 17, 550}));
    EXPECT_EQ(plain[1]->position(), (Point{610 + 17, 550}));
    auto* half = plain[0]->as<platform::scene::ShapeNode>();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->fillColor(), GearArt::steel);
    EXPECT_NEAR(half->path().boundingBox().width(), 27, 1e-9);
    EXPECT_NEAR(half->path().boundingBox().height(), 64, 1e-9);
    EXPECT_TRUE(plain[0]->hasActions());
}

TEST_F(GearArena, ReplacingAMachineTakesItsGearAndLetsAHookedRivalGo)
{
    stand(BotKind::keel, 160);
    startSpecial(m, CombatantSlot::player);
    steps(60);
    // Half a second is enough for the hook to catch; without a catch the release below would prove
    // nothing.
    ASSERT_TRUE(gear().front().attached);
    // A copy of the pointer, since the effect that holds the node is erased by the adoption.
    auto node = gear().front().node;
    adopt(m, BotKind::slagbar, CombatantSlot::player);
    EXPECT_TRUE(gear().empty());
    // A hook without its owner would otherwise keep the rival reeled in.
    EXPECT_EQ(rivalCondition().reeled, 0);
    EXPECT_EQ(node->parent(), nullptr);
}

TEST_F(GearArena, EffectsFreezeOnceTheMatchIsOverAndTheHUDReadsTheLiveOne)
{
    stand(BotKind::kilnjaw, 195);
    startSpecial(m, CombatantSlot::player);
    steps(12);
    EXPECT_EQ(m.hud().specialStatus, "ATTACK DRONE  12s ACTIVE");
    const GearEffect before = gear().front();
    m.state.match.matchOver = true;
    // Called directly, because steps skips a finished match by itself and would prove nothing
    // about updateSpecials.
    updateSpecials(m, slice);
    ASSERT_EQ(gear().size(), 1u);
    EXPECT_EQ(gear().front().age, before.age);
    EXPECT_EQ(gear().front().node->position(), before.node->position());
}

} // namespace
} // namespace clanktide
