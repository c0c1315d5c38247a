/*
 * Tests weapon reach in pairs, one case that must touch and a near one that must not, so that a
 * weapon grown too long or too short shows up. Most rows place poses by hand and ask for contact
 * between the weapon's uncovered material and a circle or a machine's hulls. The sweep rows first
 * show that both end poses miss, so a hit can only come from the path between them. drumTip is the
 * exception and strikes on a full scene to measure damage.
 */
#include "ClanktideCore/Checks/WeaponChecks.hpp"

#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/SceneTestHooks.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <numbers>

namespace clanktide::SelfCheck {

using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double detail = 1.5;
// A tooth 58 from slagbar's centre, on the near side of its bar's sweep.
constexpr Point slagbarTooth{-56.196920459217395, 14.34942963676233};

// The scale is 1, so the distances in these rows are in the machine's local units.
WeaponPose pose(BotKind kind, Point at, double heading, double phase = 0, bool live = true)
{
    return WeaponPose{kind, at, heading, phase, live, 1};
}

// The weapon's uncovered material at the pose's phase, in the arena.
PolygonList exposed(const WeaponPose& p)
{
    // Material covered by the machine itself is taken away before the rest is moved to the pose,
    // so a hidden tooth cannot score.
    return BotMaterial::world(BotMaterial::exposedMaterial(BotMaterial::weapon(p.kind, p.spin), p.kind), p);
}

bool hitsCircle(const WeaponPose& p, Point center, double radius)
{
    return WeaponHit::contact(exposed(p), PolygonList{ContactGeometry::circle(center, radius, 64)})
        .has_value();
}

bool hitsHulls(const WeaponPose& attacker, const WeaponPose& defender)
{
    auto hulls = BotMaterial::world(BotMaterial::hulls(defender.kind, BotMaterial::HullSet::body), defender);
    return WeaponHit::contact(exposed(attacker), hulls).has_value();
}

} // namespace

Failure teethClearPods()
{
    // The rectangle's top edge is at 8 + 38 = 46, which leaves 12 to the tooth tips at 58.
    if (Rect{-30, 8, 18, 38}.maxY() >= 58) return "teeth still behind pods";
    if (WeaponHit::chassisContains({0, 58}, BotKind::kilnjaw)) return "tooth tip occluded";
    return std::nullopt;
}

Failure barIsNoChassis()
{
    // The limit is -60 at this detail; a chassis reaching that far left would include the bar.
    if (BotNode::make(BotKind::slagbar, detail, true)->chassisExtent().minX() <= -40 * detail)
        return "bar is still a chassis collider";
    return std::nullopt;
}

Failure drumReach()
{
    WeaponPose kilnjaw = pose(BotKind::kilnjaw, {0, 0}, 0);
    // The circle's near edge is at 88 - 36 = 52 in front. The one behind comes as close as 44 and
    // must still be missed.
    if (!WeaponHit::active(BotKind::kilnjaw, 0) || !hitsCircle(kilnjaw, {0, 88}, 36))
        return "drum misses a broad hull in front";
    if (hitsCircle(kilnjaw, {0, -80}, 36)) return "drum hits behind";
    return std::nullopt;
}

double drumTipHP(double gap)
{
    auto run = SelfCheckHarness::scene({1120, 720});
    ArenaScene& scene = run->scene();
    Match& m = scene.match();
    scene.adopt(BotKind::keel, false);
    // The gap is in local units: 94 puts the centres 141 apart, with the keel turned to face the
    // player.
    testPlace(m, {400, 300}, {400, 300 + 1.5 * gap}, 0, pi);
    testForceWeapon(m, true, false);
    testStrike(m, 0);
    return m.opponent().hp;
}

Failure drumTip()
{
    // Compared exactly: at 94 the strike costs 4.48 HP, at 96 it costs nothing.
    for (auto [gap, hp] : {std::pair{94.0, 95.52}, std::pair{96.0, 100.0}})
        if (drumTipHP(gap) != hp) return "short drum tip contact/gap " + number(gap);
    return std::nullopt;
}

Failure keelTail()
{
    // At heading 0 the tail points down, so a circle from y 42 upwards is clear. Turned by pi, the
    // tail must reach one that starts at 52.
    if (hitsCircle(pose(BotKind::keel, {0, 0}, 0), {0, 70}, 28)) return "tail disk hits on a nose approach";
    if (!hitsCircle(pose(BotKind::keel, {0, 0}, pi), {0, 80}, 28)) return "tail disk misses a tail approach";
    return std::nullopt;
}

Failure hammerStrike()
{
    // The near edge lies at 78 - 32 = 46.
    if (!WeaponHit::active(BotKind::dropforge, 0) ||
        !hitsCircle(pose(BotKind::dropforge, {0, 0}, 0), {0, 78}, 32))
        return "hammer misses its strike";
    return std::nullopt;
}

Failure barSweep()
{
    // The phase goes down because spinning weapons turn towards negative angles. The same tooth
    // position is given for start and end, so only the bar moves.
    WeaponPose start = pose(BotKind::slagbar, {0, 0}, 0, 0);
    WeaponPose end = pose(BotKind::slagbar, {0, 0}, 0, -0.5);
    if (hitsCircle(start, slagbarTooth, 6)) return "sweep start already hits";
    if (hitsCircle(end, slagbarTooth, 6)) return "sweep end already hits";
    if (!WeaponHit::swept(start, end, slagbarTooth, slagbarTooth, 6)) return "spin sweep missed the tooth";
    return std::nullopt;
}

Failure wedgeAgainstKeel()
{
    // Equal start and end poses make the sweep a standing test. The first keel is 56 to the side
    // and 30 ahead, the second straight ahead by 66 with its nose turned to the wedge.
    WeaponPose wedge = pose(BotKind::wedge, {400, 300}, 0);
    WeaponPose beside = pose(BotKind::keel, {456, 330}, 0, 0, false);
    if (WeaponHit::sweepContact(wedge, wedge, beside, beside)) return "wedge hits across the keel gap";
    WeaponPose nose = pose(BotKind::keel, {400, 366}, pi, 0, false);
    if (!WeaponHit::sweepContact(wedge, wedge, nose, nose)) return "wedge misses the keel nose";
    return std::nullopt;
}

Failure wedgeTranslation()
{
    // The wedge moves 80 upwards in one sweep, past a hull that sits beside the path at y 340.
    WeaponPose from = pose(BotKind::wedge, {400, 277}, 0);
    WeaponPose to = pose(BotKind::wedge, {400, 357}, 0);
    WeaponPose dropforge = pose(BotKind::dropforge, {460, 340}, 0, 0, false);
    if (hitsHulls(from, dropforge) || hitsHulls(to, dropforge)) return "translation endpoints already touch";
    if (!WeaponHit::sweepContact(from, to, dropforge, dropforge)) return "translation sweep missed the hull";
    return std::nullopt;
}

Failure checkWeapons()
{
    return firstFailure({teethClearPods, barIsNoChassis, drumReach, drumTip, keelTail, hammerStrike, barSweep,
                         wedgeAgainstKeel, wedgeTranslation});
}

} // namespace clanktide::SelfCheck
