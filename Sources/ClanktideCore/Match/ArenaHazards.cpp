/*
 * Runs the arena's hazards against both machines. A hit is found in two steps: a cheap distance
 * test on the machine's target reach, then a polygon contact test against the hazard's cutting
 * shape. A landing hammer strikes once through a latch, while saws and rail hazards wait out a
 * time stored per machine. Hammers and rail hazards also push the machine; saws only bite. The
 * multi-machine passes note the round ID on entry and check it again between machines, because a
 * damage call can lead to callbacks that pause, reset or restart the match.
 */
#include "ClanktideCore/Match/ArenaHazards.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
using Source = AcceptedDamageEvent::Source;

namespace {

// Half the diagonal of the 20 × 36 head.
const double headReach = std::hypot(10.0, 18.0);
constexpr double hammerAmount = 20;
constexpr double hammerPush = 90;

constexpr double sawAmount = 12;
constexpr double sawInterval = 0.4;
// Added with the blade and tooth radii to widen the wall saw's distance test; the contact test
// itself uses the saw's real material.
constexpr double sawToothGap = 4;
constexpr double floorSawReach = 26;

// Half the diagonal of the screw's barrel.
const double screwReach = std::hypot(56.0, 9.0);
// Widens the comb's distance test in y only, so it affects which machines get the exact test and
// not where a spike cuts.
constexpr double spikeRowMargin = 6;
constexpr double screwAmount = 5;
constexpr double spikeAmount = 4;
constexpr double railPush = 65;
constexpr double railInterval = 0.5;

double length(Vector v) { return std::hypot(v.dx, v.dy); }

// How far from its centre a fresh machine's damage targets reach.
double targetReach(const BotNode& bot) { return ComponentMaterial::freshRadius(bot.kind()) * bot.detail(); }

// Takes the round ID noted when the pass began, so a round started from inside a damage call is
// not mistaken for the one being processed.
bool stopped(const Match& m, std::uint64_t roundID) { return m.sliceInterrupted(roundID); }

// Unit vector from `from` to the machine; a machine standing on the point is pushed nowhere.
Vector awayFrom(const BotNode& bot, Point from)
{
    const Vector d = bot.position() - from;
    // The divisor never falls below 1, which avoids dividing by zero. An offset of (3, 4) becomes
    // (0.6, 0.8), but one of (0.5, 0) stays as it is, so the push fades out within one unit of the
    // point.
    return d * (1 / std::max(length(d), 1.0));
}

void push(BotNode& bot, Vector by)
{
    // Adds to the present velocity instead of replacing it, so pushes from several hazards add up.
    // A machine without a physics body is left alone.
    if (platform::scene::PhysicsBody* body = bot.physicsBody()) body->velocity += by;
}

void burst(Match& m, Point at, WeaponKind weapon, Vector direction, double scale)
{
    if (m.nodes.impactEffects)
        m.nodes.impactEffects->emit(at, weapon, m.scene.reducedMotion(), direction, scale);
}

// Strikes whichever machines are under the head at this moment. updateHammer calls it once per
// landing, so a machine that arrives later in the same landing window is not hit.
void slam(Match& m, const CornerHammer& hammer, std::uint64_t roundID)
{
    PolygonList head;
    for (CombatantSlot slot : bothSlots) {
        if (stopped(m, roundID)) return;
        BotNode& bot = m.bot(slot);
        const Point h = hammer.convertPoint({0, 0}, *hammer.head());
        const double distance = length(bot.position() - h);
        if (distance > targetReach(bot) + headReach) continue;
        // The head's polygons are built only when a machine is in range, then reused for the
        // second machine.
        if (head.empty()) hammer.headMaterial(head);
        const std::optional<WeaponContact> contact = targetContact(m, head, slot);
        if (!contact) continue;
        const Vector d = awayFrom(bot, h);
        push(bot, d * hammerPush);
        burst(m, contact->point, WeaponKind::hammer, d, bot.detail());
        // Damage comes last, after the push and the burst, since it may end the round; the check
        // at the top of the loop then stops the second machine from being hit.
        applyDamage(m, slot, hammerAmount, contact->point, d, Source::hammer(), *contact, false,
                    std::nullopt);
    }
}

struct RailHit {
    WeaponContact contact;
    double amount = 0;
    WeaponKind weapon = WeaponKind::drum;
    Point source;
};

// Returns the first contact found, with screws tried before spike combs. A machine touching both
// takes the screw's 5 and not 9, and is pushed away from the screw.
std::optional<RailHit> railHit(const Match& m, CombatantSlot slot)
{
    const BotNode& bot = m.bot(slot);
    const Point at = bot.position();
    const double reach = targetReach(bot);
    PolygonList barrel;
    for (const auto& screw : m.nodes.screws) {
        if (length(at - screw->position()) > reach + screwReach) continue;
        screw->cuttingMaterial(barrel);
        if (auto contact = targetContact(m, barrel, slot))
            return RailHit{*contact, screwAmount, WeaponKind::drum, screw->position()};
    }
    for (const auto& comb : m.nodes.spikeCombs) {
        const Rect row = comb->row();
        // A box test around the row's centre. For a row 96 wide and 14 high, the machine's centre
        // may be up to reach + 48 away in x and reach + 7 + 6 in y.
        if (std::abs(at.x - row.midX()) > reach + row.width() / 2 ||
            std::abs(at.y - row.midY()) > reach + row.height() / 2 + spikeRowMargin)
            continue;
        if (auto contact = targetContact(m, comb->cuttingMaterial(), slot))
            return RailHit{*contact, spikeAmount, WeaponKind::wedge, {row.midX(), row.minY()}};
    }
    return std::nullopt;
}

// The saw's cutting polygons in the world: only pieces with area, placed by its anchor.
PolygonList worldBlade(const PolygonList& local, const HazardLayout::FloorSawAnchor& anchor)
{
    // Rotates by the heading, then moves to the anchor. With a heading of a quarter turn, the
    // local point (1, 0) lands one unit above the centre in y.
    const double c = std::cos(anchor.heading), s = std::sin(anchor.heading);
    PolygonList placed;
    for (const Polygon& polygon : local) {
        if (polygon.size() <= 2) continue;
        Polygon& out = placed.emplace_back();
        out.reserve(polygon.size());
        for (Point p : polygon)
            out.push_back({anchor.center.x + p.x * c - p.y * s, anchor.center.y + p.x * s + p.y * c});
    }
    return placed;
}

} // namespace

FloorSawSnapshot floorSawSnapshot(const FloorSawState& state)
{
    const double exposure = state.exposure();
    return {state.phase, FloorSawGeometry::exposedPolygons(exposure, state.bladePhase), exposure,
            state.bladePhase};
}

void updateHammer(Match& m, double dt)
{
    MatchState::Hazards& hazards = m.state.hazards;
    const std::uint64_t roundID = m.state.match.mechanicsRoundID;
    // A NaN or infinite step must not reach the running sum, which would stay spoiled from then
    // on. The hammers are still posed in that case.
    if (std::isfinite(dt) && dt > 0) hazards.hammerTime += dt;
    const std::size_t n = m.nodes.hammers.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (stopped(m, roundID)) return;
        // Spreads the hammers evenly over one cycle. With four of them, hammer 1 runs a quarter
        // cycle ahead of hammer 0 and hammer 2 half a cycle, so they land in turn.
        const double phase =
            std::fmod(hazards.hammerTime + double(i) * Combat::hammerCycleSeconds / double(n),
                      Combat::hammerCycleSeconds);
        CornerHammer& hammer = *m.nodes.hammers[i];
        hammer.apply(phase, m.state.match.simTime);
        const int index = static_cast<int>(i);
        if (phase >= Combat::hammerLandedFrom && phase < Combat::hammerLandedUntil) {
            // The insert succeeds only on the first slice inside the landing window, so a window
            // spanning several slices slams once. Leaving the window erases the entry and arms the
            // next landing.
            if (hazards.slamLatched.insert(index).second) slam(m, hammer, roundID);
        } else {
            hazards.slamLatched.erase(index);
        }
    }
}

void sawBite(Match& m, CombatantSlot slot)
{
    const MatchState::Progress& match = m.state.match;
    if (match.pausedMatch || match.matchOver || !m.nodes.saw) return;
    BotNode& bot = m.bot(slot);
    // After a bite at 2.0 the next is possible from 2.4. The time is stamped only on real contact,
    // so a near miss costs no waiting time.
    if (match.simTime - bot.lastSawTime < sawInterval) return;
    const WallSaw& saw = *m.nodes.saw;
    if (length(bot.position() - saw.position()) >
        targetReach(bot) + (saw.radius() + sawToothGap + WallSaw::toothRadius()))
        return;
    const std::optional<WeaponContact> contact = targetContact(m, saw.cuttingMaterial(), slot);
    if (!contact) return;
    bot.lastSawTime = match.simTime;
    const Vector n = WeaponHit::inwardNormal(contact->point, currentPose(bot));
    const double scale = bot.detail();
    applyDamage(m, slot, sawAmount, contact->point, n, Source::wallSaw(), *contact, false, std::nullopt);
    burst(m, contact->point, WeaponKind::disk, n, scale);
}

void updateFloorSaws(Match& m, double dt)
{
    MatchState::Hazards& hazards = m.state.hazards;
    const std::uint64_t roundID = m.state.match.mechanicsRoundID;
    for (std::size_t i = 0; i < hazards.floorSawStates.size(); ++i) {
        if (stopped(m, roundID)) return;
        FloorSawState& state = hazards.floorSawStates[i];
        state.advance(dt);
        const FloorSawSnapshot snapshot = floorSawSnapshot(state);
        if (i < m.nodes.floorSawNodes.size()) m.nodes.floorSawNodes[i]->apply(snapshot);
        // A retracted blade cannot cut, and the negated comparison also turns away a NaN exposure.
        // The saw has already advanced and been drawn by now.
        if (!(snapshot.exposure > 0) || i >= hazards.floorSawAnchors.size()) continue;
        const HazardLayout::FloorSawAnchor anchor = hazards.floorSawAnchors[i];
        // Placed only once a machine is close enough to be cut.
        std::optional<PolygonList> blade;
        for (CombatantSlot slot : bothSlots) {
            if (stopped(m, roundID)) return;
            BotNode& bot = m.bot(slot);
            // Kept per machine and not per saw: a bite from one floor saw also holds off the
            // others for 0.4 seconds.
            std::optional<double>& next = hazards.floorSawNextHit[slotIndex(slot)];
            if (m.systems(slot).flight.airborne() || m.state.match.simTime < next.value_or(0)) continue;
            if (length(bot.position() - anchor.center) > targetReach(bot) + floorSawReach) continue;
            if (!blade) blade = worldBlade(snapshot.polygons, anchor);
            // With no polygon left that has area, neither machine can be cut, so the second is not
            // tried.
            if (blade->empty()) break;
            const std::optional<WeaponContact> contact = targetContact(m, *blade, slot);
            if (!contact) continue;
            // Written before the damage call, so a reset inside that call is not overwritten
            // afterwards.
            next = m.state.match.simTime + sawInterval;
            const Vector n = WeaponHit::inwardNormal(contact->point, currentPose(bot));
            const double scale = bot.detail();
            applyDamage(m, slot, sawAmount, contact->point, n, Source::floorSaw(), *contact, false,
                        std::nullopt);
            burst(m, contact->point, WeaponKind::disk, n, scale);
        }
    }
}

void updateRailHazards(Match& m, double)
{
    const std::uint64_t roundID = m.state.match.mechanicsRoundID;
    for (const auto& screw : m.nodes.screws)
        screw->apply(m.state.match.simTime);
    for (CombatantSlot slot : bothSlots) {
        if (stopped(m, roundID)) return;
        std::optional<double>& next = m.state.hazards.railHazardNext[slotIndex(slot)];
        if (m.state.match.simTime < next.value_or(0)) continue;
        const std::optional<RailHit> hit = railHit(m, slot);
        if (!hit) continue;
        // One waiting time covers screws and combs together, so steady contact with a screw deals
        // at most 5 every half second, before applyDamage has its say.
        next = m.state.match.simTime + railInterval;
        BotNode& bot = m.bot(slot);
        const Vector d = awayFrom(bot, hit->source);
        push(bot, d * railPush);
        burst(m, hit->contact.point, hit->weapon, d, bot.detail());
        applyDamage(m, slot, hit->amount, hit->contact.point, d, Source::rail(), hit->contact, false,
                    std::nullopt);
    }
}

} // namespace clanktide
