/*
 * Works out the flame of each machine for a slice: a cone is posed in the world, cut by what
 * blocks it, clipped to the field and tested against the other machine. The attacker's flame
 * resource turns a request into burned seconds, and those set the damage. What burned is left in
 * the combat state as a snapshot per slot. The quick and the full entry points share one routine
 * and differ only in when a shape is measured, so a shortcut must never change a request, a burn
 * or a hit.
 */
#include "ClanktideCore/Match/Flames.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

// The round saw joins the blockers as a polygon with this many corners, because the blocker list
// holds polygons only.
constexpr int sawOutlinePoints = 64;
// Screw strips: the rail the barrel runs on, 112 × 6 about its centre.
constexpr double screwStripHalfLength = 56;
constexpr double screwStripHalfWidth = 3;
// Beyond what the containment test's slack could ever admit.
constexpr double reachMargin = 1;

bool flameMachine(BotKind kind) { return kind.gear() == BattleGear::flame; }

// Scales a machine-local point, turns it by the heading and then adds the origin. At scale 2 and a
// quarter turn, (10, 0) lands at the origin plus (0, 20).
Point placed(Point local, const WeaponPose& pose)
{
    const double c = std::cos(pose.heading), s = std::sin(pose.heading);
    return {pose.origin.x + pose.scale * (local.x * c - local.y * s),
            pose.origin.y + pose.scale * (local.x * s + local.y * c)};
}

Polygon corners(Rect r)
{
    return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
}

// Checking the corners is enough, since no point of a polygon lies farther from the origin than
// its farthest corner.
double farthest(const Polygon& polygon)
{
    double r = 0;
    for (Point p : polygon)
        r = std::max(r, std::hypot(p.x, p.y));
    return r;
}

// The farthest any damage target of the kind can lie from its centre, whatever came off: targets
// are pieces of the zones, the nozzle and the body hulls.
double targetBound(BotKind kind)
{
    // Built once, on first use, because it depends on the kind alone. The radii are unscaled; the
    // caller multiplies by the machine's detail.
    static const auto table = [] {
        std::array<double, BotKind::count> t{};
        for (BotKind k : BotKind::allCases()) {
            double r = ComponentMaterial::freshRadius(k);
            for (const auto& [id, zone] : ComponentMaterial::zones(k))
                r = std::max(r, farthest(zone));
            for (const Polygon& hull : BotMaterial::hulls(k, BotMaterial::HullSet::body))
                r = std::max(r, farthest(hull));
            if (const auto& port = BotDamageGeometry::of(k).flamePort())
                r = std::max(r, farthest(ComponentMaterial::nozzle(*port)));
            t[k.index()] = r;
        }
        return t;
    }();
    return table[kind.index()];
}

// Whether the unblocked cone could touch the target at all: the flame never leaves the cone.
bool coneMayReach(const Match& m, CombatantSlot attacker, const BotFlamePort& port)
{
    const BotNode& bot = m.bot(attacker);
    const BotNode& target = m.bot(otherSlot(attacker));
    const Polygon cone = FlameWeapon::cone(port, bot.kind());
    if (cone.empty()) return false;
    const WeaponPose pose = currentPose(bot);
    const Point at = target.position();
    const double r = targetBound(target.kind()) * target.detail() + reachMargin;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point p : cone) {
        const Point w = placed(p, pose);
        minX = std::min(minX, w.x);
        minY = std::min(minY, w.y);
        maxX = std::max(maxX, w.x);
        maxY = std::max(maxY, w.y);
    }
    // Not finite anywhere means no answer: let the full test decide.
    if (!std::isfinite(minX + minY + maxX + maxY + r)) return true;
    // Tests the target's centre against the cone's bounding box grown by r. This may admit a miss
    // but must not refuse a touch: a cone spanning x from 100 to 180 with r 40 admits centres from
    // 60 to 220.
    return at.x >= minX - r && at.x <= maxX + r && at.y >= minY - r && at.y <= maxY + r;
}

PolygonList blockers(const Match& m, CombatantSlot slot, const WeaponPose& pose)
{
    const BotNode& bot = m.bot(slot);
    PolygonList out = ComponentMaterial::occlusion(m.systems(slot));
    for (Polygon& p : BotMaterial::weapon(bot.kind(), bot.weaponAngle))
        out.push_back(std::move(p));
    // Up to here the list is in the machine's own coordinates, and this call poses it in place.
    // What follows is already in world coordinates and would be displaced if it were added
    // earlier.
    BotMaterial::world(out, pose, out);
    for (const auto& screw : m.nodes.screws) {
        const Point s = screw->position();
        out.push_back(corners({s.x - screwStripHalfLength, s.y - screwStripHalfWidth,
                               2 * screwStripHalfLength, 2 * screwStripHalfWidth}));
    }
    for (const auto& comb : m.nodes.spikeCombs)
        for (const Polygon& p : comb->solidMaterial())
            out.push_back(p);
    for (const auto& hammer : m.nodes.hammers) {
        PolygonList head;
        hammer->headMaterial(head);
        for (Polygon& p : head)
            out.push_back(std::move(p));
    }
    for (const auto& anchor : m.state.hazards.hammerAnchors)
        out.push_back(HazardHulls::hammerPad(anchor.pivot));
    if (m.nodes.saw)
        out.push_back(
            ContactGeometry::circle(m.nodes.saw->position(), m.nodes.saw->radius(), sawOutlinePoints));
    for (Polygon& p : m.state.combat.blockingDebris.polygons())
        out.push_back(std::move(p));
    return out;
}

// A hit held back until both flames have been measured. The amount is the damage for this slice,
// not a rate.
struct FlameHit {
    CombatantSlot target;
    double amount = 0;
    WeaponContact contact;
    BotKind attacker;
};

void runFlames(Match& m, double dt, bool inFull)
{
    std::array<std::optional<FlameHit>, 2> hits;
    for (CombatantSlot slot : bothSlots) {
        const CombatantSlot target = otherSlot(slot);
        const BotKind kind = m.bot(slot).kind();
        CombatantSystemsState& systems = m.systems(slot);
        const std::optional<BotFlamePort>& port = BotDamageGeometry::of(kind).flamePort();
        const ArenaCondition& condition = m.condition(slot);

        // An unset shape means not measured yet, while an empty one means measured with no flame.
        // The tests below depend on that difference.
        std::optional<PolygonList> shape;
        std::optional<WeaponContact> contact;
        auto measure = [&] {
            shape = flamePolygons(m, slot);
            contact = shape->empty() ? std::nullopt : targetContact(m, *shape, target);
        };
        if (inFull) measure();

        bool requested =
            m.state.match.simTime >= std::max(condition.off, condition.reeled) && flameMachine(kind);
        if (requested) {
            if (slot == CombatantSlot::player) {
                // The player's request ignores contact, so holding the key asks for flame even
                // when it would touch nothing.
                requested = m.state.input.keys.contains(platform::shell::KeyCode::e);
            } else {
                // The rival fires exactly when its flame would touch: no shape, no touch.
                if (!shape && port && systems.portAttached() && !systems.portJammed &&
                    coneMayReach(m, slot, *port))
                    measure();
                // When the measurement was skipped, contact is still empty and the rival does not
                // fire, which is the answer a full measurement would give.
                requested = contact.has_value();
            }
        }
        const bool operable = port && !systems.detachedComponentIDs.contains(port->hostID) &&
                              !systems.detachedComponentIDs.contains(port->id) && !systems.portJammed;
        // Called without a request or a working port too, so the resource gets the time of each
        // slice.
        const double burned = systems.flame.advance(dt, requested, operable);
        // Mostly for the player, whose request needs no shape; one is built only once something
        // has burned.
        if (burned > 0 && !shape) measure();

        std::optional<FlameSnapshot>& live = m.state.combat.flames[slotIndex(slot)];
        // A machine with a port gets a snapshot even when nothing burned, with its source position
        // and zero seconds. Only a kind without a port clears the entry here.
        if (port) {
            FlameSnapshot snapshot;
            snapshot.slot = slot;
            snapshot.kind = kind;
            snapshot.portID = port->id;
            snapshot.source = placed(port->outlet, currentPose(m.bot(slot)));
            // The shape is moved out, so nothing below may read it. The hit relies on contact,
            // which was measured before.
            if (burned > 0 && shape) snapshot.polygons = std::move(*shape);
            snapshot.emittedSeconds = burned;
            live = std::move(snapshot);
        } else {
            live.reset();
        }
        // Damage follows the seconds burned, not dt: at a rate of 20 per second, 0.005 seconds
        // deal 0.1.
        if (burned > 0 && contact && flameMachine(kind))
            hits[slotIndex(slot)] =
                FlameHit{target, burned * FlameProfile::forKind(kind).rawDamagePerSecond, *contact, kind};
    }
    // Applied only now, so the first machine's hit cannot break the second machine's port or
    // change its target before that flame is measured.
    for (const std::optional<FlameHit>& hit : hits)
        if (hit)
            applyDamage(m, hit->target, hit->amount, hit->contact.point, hit->contact.normal,
                        AcceptedDamageEvent::Source::flame(hit->attacker), hit->contact, true, std::nullopt);
    flushComponentDamage(m);
    resolveMatch(m);
}

} // namespace

PolygonList flamePolygons(const Match& m, CombatantSlot slot)
{
    const BotNode& bot = m.bot(slot);
    const CombatantSystemsState& systems = m.systems(slot);
    const std::optional<BotFlamePort>& port = BotDamageGeometry::of(bot.kind()).flamePort();
    if (!systems.portAttached() || systems.portJammed || !port) return {};
    const WeaponPose pose = currentPose(bot);
    PolygonList exposed = FlameWeapon::exposed(*port, pose, blockers(m, slot, pose));
    const Polygon field = corners(m.field());
    PolygonList clipped;
    clipped.reserve(exposed.size());
    for (const Polygon& piece : exposed) {
        Polygon inside = ContactGeometry::intersection(piece, field);
        // Fewer than three corners enclose no area, so such leftovers are dropped.
        if (inside.size() >= 3) clipped.push_back(std::move(inside));
    }
    return clipped;
}

void updateFlames(Match& m, double dt) { runFlames(m, dt, false); }

void updateFlamesInFull(Match& m, double dt) { runFlames(m, dt, true); }

void stopFlames(Match& m)
{
    for (CombatantSlot slot : bothSlots) {
        FlameResource& flame = m.systems(slot).flame;
        // Skipping idle flames keeps a recharge that is already running from starting over.
        if (!flame.firing) continue;
        flame.firing = false;
        flame.rechargeRemaining = flame.profile.recharge;
    }
    // Cleared before the two calls below, so that they work from a state without flames.
    m.state.combat.flames = {};
    applyBotMechanics(m);
    refreshPresentation(m);
}

} // namespace clanktide
