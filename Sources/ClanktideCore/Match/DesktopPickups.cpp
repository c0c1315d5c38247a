/*
 * Runs the single pickup on the field: one call per slice decides whether the housing is away, due
 * to change, or being touched, and then hands over to placement or to the effect. Timing works by
 * comparing stored deadlines with simTime, so nothing is counted down here. The cycle's deadlines
 * and current kind sit in the match state, while the housing's place and its collected flag sit on
 * the skill node. Collection hides the housing, and the later change of kind moves it and brings
 * it back.
 */
#include "ClanktideCore/Match/DesktopPickups.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"

#include <cmath>
#include <limits>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::geometry::Rect;

constexpr double cycleSeconds = 9;
constexpr double returnSeconds = 12;
constexpr double noticeSeconds = 1.8;
constexpr int candidateCount = 48;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool touches(const Match& m, CombatantSlot slot, const PolygonList& footprint)
{
    const BotNode& bot = m.bot(slot);
    // Broad phase: a machine farther than its fresh targets' reach plus the footprint's half
    // diagonal cannot touch it, and posing every target each slice is the costly part.
    const Point centre{(footprint[0][0].x + footprint[0][2].x) / 2,
                       (footprint[0][0].y + footprint[0][2].y) / 2};
    // The 13 and 17 are the half extents of the footprint built in updatePickup, giving about
    // 21.4. The two must change together, or the early return would reject real contacts.
    const double reach = ComponentMaterial::freshRadius(bot.kind()) * bot.detail() + std::hypot(13.0, 17.0);
    if (distance(bot.position(), centre) > reach + 1e-6) return false;
    const WeaponPose pose{bot.kind(),      bot.position(),     bot.zRotation(),
                          bot.weaponAngle, bot.weaponIsLive(), bot.detail()};
    PolygonList targets;
    for (const DamageMaterial& target : ComponentMaterial::targets(m.systems(slot)))
        targets.push_back(target.polygon);
    return WeaponHit::contact(footprint, BotMaterial::world(targets, pose)).has_value();
}

} // namespace

void applyPickup(Match& m, DesktopPickup pickup, CombatantSlot collector)
{
    const double now = m.state.match.simTime;
    ArenaCondition& rival = m.condition(otherSlot(collector));
    // The timed windows are absolute simTime deadlines, so collecting again restarts one instead
    // of adding to it: power taken at 20 ends at 28, and taken again at 25 it ends at 33. The
    // shield is a remaining amount, set back to 6.
    switch (pickup) {
    case DesktopPickup::shield:
        m.bot(collector).resources.shieldRemaining = 6;
        break;
    case DesktopPickup::power:
        m.condition(collector).power = now + 8;
        break;
    case DesktopPickup::clutter:
        rival.clutter = now + 6;
        break;
    case DesktopPickup::cage:
        // The cage centre is fixed where the rival stands now; applyConditionWindows then holds it
        // in a box around that point.
        rival.cageOrigin = m.bot(otherSlot(collector)).position();
        rival.cage = now + 5;
        break;
    case DesktopPickup::malware:
        // max keeps a longer lockout that is already running. The reverse deadline is counted from
        // the end of off: collected at 20 with nothing pending, off is 22 and reverse is 32.
        rival.off = std::max(rival.off, now + 2);
        rival.reverse = rival.off + 10;
        break;
    case DesktopPickup::xp:
        rival.xp = now + 5;
        break;
    }
}

void updatePickup(Match& m)
{
    MatchState::Pickup& p = m.state.pickup;
    SkillFile& skill = *m.nodes.skill;
    const double now = m.state.match.simTime;
    if (skill.collected && now < p.pickupAvailableAt) return;
    // Entered when the housing comes back after a collection, or when nobody took it in time.
    // Collected at 30, it returns on the first call at or after 42, even if the cycle deadline
    // passed earlier.
    if (skill.collected || now >= p.nextPickupCycle) {
        p.pickupIndex = (p.pickupIndex + 1) % int(DesktopPickup::count);
        relocatePickup(m);
        skill.show(DesktopPickup::allCases()[std::size_t(p.pickupIndex)]);
        p.nextPickupCycle = now + cycleSeconds;
        if (skill.collected) {
            skill.collected = false;
            skill.setHidden(false);
        }
    }

    const Point at = skill.position();
    // Corners 0 and 2 must stay diagonal opposites, because touches averages them to find the
    // centre.
    const PolygonList footprint{
        {{at.x - 13, at.y - 17}, {at.x + 13, at.y - 17}, {at.x + 13, at.y + 17}, {at.x - 13, at.y + 17}}};
    std::optional<CombatantSlot> collector;
    // If both machines touch in the same slice, the first in bothSlots gets the pickup.
    for (CombatantSlot slot : bothSlots)
        if (touches(m, slot, footprint)) {
            collector = slot;
            break;
        }
    if (!collector) return;

    const DesktopPickup pickup = DesktopPickup::allCases()[std::size_t(p.pickupIndex)];
    applyPickup(m, pickup, *collector);
    if (*collector == CombatantSlot::player)
        p.pickupNotice =
            MatchState::PickupNotice{upperCased(pickup.rawValue()) + " ACTIVE", now + noticeSeconds};
    skill.collected = true;
    skill.setHidden(true);
    p.pickupAvailableAt = now + returnSeconds;
}

void relocatePickup(Match& m)
{
    SkillFile& skill = *m.nodes.skill;
    const Rect field = m.field();
    const Rect area{field.minX() + 57, field.minY() + 65, field.width() - 114, field.height() - 130};
    // Written as negations so that NaN is refused as well; the housing then stays where it is.
    if (!(area.width() > 0) || !(area.height() > 0)) return;

    std::vector<Point> hazards;
    for (const auto& anchor : m.state.hazards.floorSawAnchors)
        hazards.push_back(anchor.center);
    for (const auto& anchor : m.state.hazards.hammerAnchors)
        hazards.push_back(anchor.pivot);
    if (m.nodes.saw) hazards.push_back(m.nodes.saw->position());
    const Point old = skill.position();
    const double moveClearance = 0.3 * std::min(area.width(), area.height());

    // The smallest spare distance over the demands, so zero or more means they are all met. With
    // 15 to spare from hazards, 40 from machines and -70 from the old place, the score is -70.
    // Without hazards that term stays infinite and sets no limit.
    auto score = [&](Point c) {
        double hazard = std::numeric_limits<double>::infinity();
        for (Point h : hazards)
            hazard = std::min(hazard, distance(c, h) - 85);
        double machine = std::numeric_limits<double>::infinity();
        for (CombatantSlot slot : bothSlots) {
            const BotNode& bot = m.bot(slot);
            machine = std::min(machine, distance(c, bot.position()) - bot.touchReach() - 35);
        }
        return std::min({hazard, machine, distance(c, old) - moveClearance});
    };

    SplitMix64& random = m.random.pickups;
    std::optional<Point> best;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < candidateCount; ++i) {
        // x is drawn before y from the pickup stream, and the loop stops at the first fit.
        // Changing the order or number of draws changes later placements too.
        const double x = area.minX() + random.nextUnit() * area.width();
        const double y = area.minY() + random.nextUnit() * area.height();
        const Point c{x, y};
        const double s = score(c);
        if (s >= 0) {
            best = c;
            break;
        }
        // Keeps the least bad spot, so the housing still moves when none of the candidates fits.
        if (!best || s > bestScore) {
            best = c;
            bestScore = s;
        }
    }
    if (best) skill.setPosition(*best);
}

} // namespace clanktide
