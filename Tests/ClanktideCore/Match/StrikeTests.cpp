#include "ClanktideCore/Match/ImpactImpulse.hpp"
#include "ClanktideCore/Match/ImpactResponse.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/CombatResponse.hpp"
#include "PlacedMatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Vector;
using testing::Placed;

constexpr double slice = 1.0 / 120;
constexpr CombatantSlot player = CombatantSlot::player;
constexpr CombatantSlot rival = CombatantSlot::opponent;

// A head-on contact 30 ahead of an attacker at the origin facing +y, the defender 60 ahead. The
// weapon stands still, so the strike is perfectly aligned.
ImpactImpulse::Input headOn(BotKind kind)
{
    ImpactImpulse::Input in;
    in.attacker = {kind, {0, 0}, 0, 0, true, 1};
    in.defenderPosition = in.defenderAtContact = {0, 60};
    in.contact = {0, 30};
    in.normal = {0, 1};
    in.attackerInertia = in.defenderInertia = 500;
    in.attackCharge = 1;
    in.simTime = 10;
    return in;
}

TEST(ImpactImpulse, WedgePushFollowsClosingSpeedAndDrive)
{
    struct Case {
        double throttle;
        bool wheel;
        double closing;
        std::optional<double> landing;
    };
    const Case cases[] = {
        {0.5, true, 0, 0.2},           {0.5, true, 200, 1},          {0.12, true, 8, 0.1},
        {0.5, false, 8, 0.1},          {0, true, 40, 0.5},           {0, true, 2, std::nullopt},
        {0.5, false, 2, std::nullopt}, {0, true, -50, std::nullopt},
    };
    for (const Case& c : cases) {
        ImpactImpulse::Input in = headOn(BotKind::wedge);
        in.throttle = c.throttle;
        in.workingDriveWheel = c.wheel;
        in.av = {0, c.closing};
        auto out = ImpactImpulse::impulse(in);
        ASSERT_EQ(out.has_value(), c.landing.has_value()) << c.throttle << " " << c.closing;
        if (out) {
            EXPECT_NEAR(out->landing, *c.landing, 1e-12) << c.throttle << " " << c.closing;
        }
    }
}

TEST(ImpactImpulse, SpinnerStrengthAndDrainFollowTheCharge)
{
    // Without charge a spinner pushes only by closing speed, tosses nothing and lands nothing.
    ImpactImpulse::Input flat = headOn(BotKind::kilnjaw);
    flat.attackCharge = 0;
    flat.av = {0, 50};
    auto out = ImpactImpulse::impulse(flat);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->landing, 0);
    EXPECT_EQ(out->toss, 0);
    EXPECT_GT(out->impulse.dy, 0);
    flat.av = {0, 0};
    EXPECT_EQ(ImpactImpulse::impulse(flat)->impulse.dy, 0);

    // Slagbar keeps 58 % of its charge against an equal mass, 16 % against a far heavier one.
    ImpactImpulse::Input bar = headOn(BotKind::slagbar);
    EXPECT_NEAR(ImpactImpulse::impulse(bar)->chargeFactor, 0.58, 1e-12);
    EXPECT_EQ(ImpactImpulse::impulse(bar)->landing, 1);
    bar.defenderMass = 1e9;
    EXPECT_NEAR(ImpactImpulse::impulse(bar)->chargeFactor, 0.16, 1e-6);
    // Machines without a drain keep their charge and land by alignment alone.
    EXPECT_EQ(ImpactImpulse::impulse(headOn(BotKind::mandible))->chargeFactor, 1);
}

TEST(ImpactImpulse, TossIsASmoothStepOfStrength)
{
    // kilnjaw pushes with 75; an aligned strike with charge q and closing c tosses by
    // q² × (75 + 0.4 × min(c, 150)).
    struct Case {
        double chargeSquared, closing, toss;
    };
    const double r = 37.0 / 42;
    const Case cases[] = {
        {0.4, 0, 0},
        {38.0 / 75, 0, 0},
        {1, 12.5, 1},
        {1, 150, 1},
        {1, 400, 1},
        {1, -30, r * r * (3 - 2 * r)},
        {1, 0, r * r * (3 - 2 * r)},
    };
    for (const Case& c : cases) {
        ImpactImpulse::Input in = headOn(BotKind::kilnjaw);
        in.attackCharge = std::sqrt(c.chargeSquared);
        in.av = {0, c.closing};
        EXPECT_NEAR(ImpactImpulse::impulse(in)->toss, c.toss, 1e-9) << c.chargeSquared << " " << c.closing;
    }
    // The closing speed counts only up to 150 for the toss.
    ImpactImpulse::Input a = headOn(BotKind::keel), b = a;
    a.av = {0, 150};
    b.av = {0, 400};
    EXPECT_EQ(ImpactImpulse::impulse(a)->toss, ImpactImpulse::impulse(b)->toss);
    for (BotKind kind : {BotKind::wedge, BotKind::jackknife, BotKind::mandible}) {
        ImpactImpulse::Input in = headOn(kind);
        in.av = {0, 300};
        EXPECT_EQ(ImpactImpulse::impulse(in)->toss, 0) << kind.rawValue();
    }
}

TEST(ImpactImpulse, ImpulseBoundsGripAndMassFloor)
{
    for (BotKind kind : BotKind::allCases()) {
        ImpactImpulse::Input in = headOn(kind);
        in.av = {90, 40};
        in.phaseVelocity = -30;
        in.contact = {12, 30};
        in.normal = {0.6, 0.8};
        in.throttle = 1;
        auto out = ImpactImpulse::impulse(in);
        ASSERT_TRUE(out);
        const Vector n = in.normal, t{-n.dy, n.dx};
        const double jn = out->impulse.dot(n), jt = out->impulse.dot(t);
        EXPECT_LE(std::abs(jt), 0.65 * jn + 1e-9) << kind.rawValue();
        EXPECT_GT(out->defenderTractionUntil, in.simTime) << kind.rawValue();

        // The jaws' grip takes the push's boost down and costs neither machine its grip.
        in.jawGrip = true;
        auto gripped = ImpactImpulse::impulse(in);
        EXPECT_EQ(gripped->attackerTractionUntil, in.attackerTractionUntil);
        EXPECT_EQ(gripped->defenderTractionUntil, in.defenderTractionUntil);
        EXPECT_LT(gripped->impulse.dot(n), jn);

        // A massless body gets a large but finite answer.
        in.attackerMass = in.defenderMass = 0;
        in.attackerInertia = in.defenderInertia = 0.01;
        auto massless = ImpactImpulse::impulse(in);
        ASSERT_TRUE(massless);
        for (double v : {massless->impulse.dx, massless->impulse.dy, massless->attackerTurnChange,
                         massless->defenderTurnChange, massless->defenderTractionUntil, massless->landing})
            EXPECT_TRUE(std::isfinite(v)) << kind.rawValue();
    }
}

WeaponContact contactBetween(Placed& p, Vector normal)
{
    WeaponContact contact;
    Point a = p.player().position(), b = p.rival().position();
    contact.point = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    contact.normal = normal;
    contact.fraction = 1;
    return contact;
}

TEST(ImpactResponse, PushesBothWaysAndKeepsMomentum)
{
    Placed p(BotKind::slagbar, {{400, 400}, 0, {0, 80}, true}, BotKind::kilnjaw, {{400, 460}});
    Match& m = p.match();
    const double ma = p.player().physicsBody()->mass, md = p.rival().physicsBody()->mass;
    const Vector va = p.player().physicsBody()->velocity, vd = p.rival().physicsBody()->velocity;
    const double landing = applyImpact(m, player, contactBetween(p, {0, 1}), va, vd);
    EXPECT_GT(landing, 0);
    const Vector da = p.player().physicsBody()->velocity - va, dd = p.rival().physicsBody()->velocity - vd;
    EXPECT_LT(da.dy, 0);
    EXPECT_GT(dd.dy, 0);
    EXPECT_NEAR(ma * da.dx + md * dd.dx, 0, 1e-9);
    EXPECT_NEAR(ma * da.dy + md * dd.dy, 0, 1e-9);
    EXPECT_NEAR(p.player().attackCharge, 1 - 0.42 * 2 * md / (md + ma), 1e-9);
    EXPECT_GT(p.rival().tractionRecoveryUntil, m.state.match.simTime);

    // Without a body there is nothing to push.
    p.rival().setPhysicsBody(std::nullopt);
    const Vector before = p.player().physicsBody()->velocity;
    EXPECT_EQ(applyImpact(m, player, contactBetween(p, {0, 1}), va, vd), 0);
    EXPECT_EQ(p.player().physicsBody()->velocity, before);
}

TEST(ImpactResponse, DrumLaunchesOnlyAboveTheTossThreshold)
{
    // kilnjaw's aligned strike standing still tosses by q² × 75; r 0.6 tosses by 0.648, r 0.45 by 0.425.
    for (double r : {0.6, 0.45}) {
        Placed p(BotKind::kilnjaw, {{400, 400}, 0, {}, true}, BotKind::slagbar, {{400, 460}});
        Match& m = p.match();
        m.state.combatants.phaseVelocity = {0, 0};
        p.player().attackCharge = std::sqrt((38 + 42 * r) / 75);
        applyImpact(m, player, contactBetween(p, {0, 1}), {}, {});
        EXPECT_EQ(m.systems(rival).flight.airborne(), r > 0.5) << r;
    }
}

TEST(ImpactResponse, JackknifeFlipsOncePerStroke)
{
    Placed p(BotKind::jackknife, {{400, 400}}, BotKind::slagbar, {{400, 460}});
    Match& m = p.match();
    p.player().weaponAngle = 0.25;
    captureCombatPose(m, player);
    m.state.combatants.phaseVelocity[0] = 1.5;
    applyImpact(m, player, contactBetween(p, {0, 1}), {}, {});
    EXPECT_TRUE(m.systems(rival).flight.airborne());
    EXPECT_TRUE(m.systems(player).launchLatched);
    ASSERT_EQ(m.state.combat.hudMechanicsEvents.size(), 1u);
    EXPECT_EQ(m.state.combat.hudMechanicsEvents[0].kind, HUDMechanicsEventKind::flipped);

    // Grounded again but still latched: no second flip before the plate comes down.
    m.systems(rival).flight = {};
    applyImpact(m, player, contactBetween(p, {0, 1}), {}, {});
    EXPECT_FALSE(m.systems(rival).flight.airborne());

    // Unlatched but airborne, the rival is not launched again and no flip is called.
    m.systems(player).launchLatched = false;
    m.systems(rival).flight.launch(10, 1);
    const ScalarFlight flight = m.systems(rival).flight;
    applyImpact(m, player, contactBetween(p, {0, 1}), {}, {});
    EXPECT_EQ(m.systems(rival).flight, flight);
    EXPECT_EQ(m.state.combat.hudMechanicsEvents.size(), 1u);
    m.systems(player).launchLatched = true;
    // The plate resting clears the latch.
    p.player().weaponAngle = 0;
    tickPrimary(m, player, slice);
    EXPECT_FALSE(m.systems(player).launchLatched);
}

// Mandible placed so that both jaws bite the rival, at the first live phase that does.
struct Gripping : Placed {
    Gripping() : Placed(BotKind::mandible, {{400, 400}}, BotKind::kilnjaw, {{400, 452}})
    {
        player().attacking = true;
        for (double phase = 0; phase <= 1 && !jawsContact(match(), CombatantSlot::player); phase += 0.01)
            player().weaponAngle = phase;
        captureCombatPose(match(), CombatantSlot::player);
    }
};

TEST(ImpactResponse, JawsClampUntilTheyLoseHold)
{
    Gripping p;
    Match& m = p.match();
    ASSERT_TRUE(jawsContact(m, player)) << "the fixture must grip";
    EXPECT_FALSE(jawsContact(m, rival));
    const double traction = p.rival().tractionRecoveryUntil;
    applyImpact(m, player, contactBetween(p, {0, 1}), {0, 40}, {});
    EXPECT_EQ(m.systems(player).clampRemaining, 0.18);
    EXPECT_EQ(p.rival().tractionRecoveryUntil, traction);

    // The clamp pulls the machines' velocities together, at most 650 of force.
    p.player().physicsBody()->velocity = {0, 0};
    p.rival().physicsBody()->velocity = {0, 1000};
    const double ma = p.player().physicsBody()->mass;
    updateClamps(m, slice);
    EXPECT_NEAR(p.player().physicsBody()->velocity.dy, 650 * slice / ma, 1e-9);
    EXPECT_NEAR(m.systems(player).clampRemaining, 0.18 - slice, 1e-12);

    // Pulled apart, the jaws lose hold and the clamp ends.
    p.place(rival, {{400, 600}});
    updateClamps(m, slice);
    EXPECT_EQ(m.systems(player).clampRemaining, 0);
}

TEST(ImpactResponse, FieldClampMovesByTheOverhangs)
{
    Placed p({400, 400}, {900, 400});
    Match& m = p.match();
    const platform::geometry::Rect field = m.field();
    p.player().setPosition({field.minX() - 30, field.maxY() + 10});
    clamp(m, player);
    // Only the overhang is taken back: a second clamp moves nothing.
    const Point once = p.player().position();
    EXPECT_GT(once.x, field.minX());
    EXPECT_LT(once.y, field.maxY());
    clamp(m, player);
    EXPECT_EQ(p.player().position(), once);
}

// Spins both weapons and checks strikes slice by slice until `done` or a second of play.
template <class Done> void fight(Match& m, Done done)
{
    for (int i = 0; i < 120 && !done() && !m.state.match.matchOver; ++i) {
        m.state.match.simTime += slice;
        spinBots(m, slice);
        resolveAfterPhysics(m);
    }
}

TEST(WeaponStrikes, ALiveWeaponDamagesWithinItsInterval)
{
    Placed p(BotKind::kilnjaw, {{400, 400}, 0, {}, true}, BotKind::slagbar, {{400, 470}});
    Match& m = p.match();
    fight(m, [&] { return p.rival().hp < 100; });
    ASSERT_LT(p.rival().hp, 100);
    const double first = p.player().lastWeaponTime;
    EXPECT_EQ(first, m.state.match.simTime);
    // Direct HP is 0.32 of a severity of at most kilnjaw's factor.
    EXPECT_LE(100 - p.rival().hp, 0.32 * 14 + 1e-9);
    fight(m, [&] { return p.player().lastWeaponTime != first; });
    EXPECT_GE(p.player().lastWeaponTime - first, 0.32 - 1e-9);
}

TEST(WeaponStrikes, AKnockoutEndsTheMatch)
{
    Placed p(BotKind::kilnjaw, {{400, 400}, 0, {}, true}, BotKind::slagbar, {{400, 470}});
    Match& m = p.match();
    p.rival().hp = 0.5;
    fight(m, [] { return false; });
    EXPECT_TRUE(m.state.match.matchOver);
    EXPECT_EQ(p.rival().hp, 0);
    EXPECT_EQ(m.state.match.lifecycle.resultTitle, "KILNJAW WINS");
    EXPECT_EQ(m.state.match.lifecycle.finishReason, HUDMatchFinishReason::knockout);
}

TEST(WeaponStrikes, AStillWedgeDoesNotStrike)
{
    // A wedge standing still against the rival lands nothing and keeps its interval open.
    Placed wedge(BotKind::wedge, {{400, 400}, 0, {}, true}, BotKind::slagbar, {{400, 450}});
    fight(wedge.match(), [] { return false; });
    EXPECT_EQ(wedge.rival().hp, 100);
    EXPECT_EQ(wedge.player().lastWeaponTime, -10);

    // Driving into it, the same wedge strikes.
    Placed driving(BotKind::wedge, {{400, 400}, 0, {}, true}, BotKind::slagbar, {{400, 450}});
    driving.match().state.combatants.throttle[0] = 1;
    fight(driving.match(), [&] { return driving.rival().hp < 100; });
    EXPECT_LT(driving.rival().hp, 100);
}

TEST(WeaponStrikes, ARestartedStrokeDoesNotStrike)
{
    Gripping p;
    Match& m = p.match();
    ASSERT_TRUE(weaponContact(m, player)) << "the jaws bite where they stand";
    // Captured later in the cycle than the phase now: the stroke started over in between.
    p.player().pose.spin = p.player().weaponAngle + 0.1;
    EXPECT_FALSE(weaponContact(m, player));
}

TEST(WeaponStrikes, MutualKnockoutInOneCheckIsADraw)
{
    Placed p(BotKind::kilnjaw, {{400, 400}, 0, {}, true}, BotKind::kilnjaw,
             {{400, 470}, std::numbers::pi, {}, true});
    Match& m = p.match();
    p.player().hp = p.rival().hp = 0.5;
    fight(m, [] { return false; });
    EXPECT_EQ(m.state.match.lifecycle.resultTitle, "DRAW");
    EXPECT_EQ(p.player().hp, 0);
    EXPECT_EQ(p.rival().hp, 0);
}

} // namespace
} // namespace clanktide
