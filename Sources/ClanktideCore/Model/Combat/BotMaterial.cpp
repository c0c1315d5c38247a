/*
 * Supplies hull and weapon polygons in a machine's local frame, places them by a pose, and cuts
 * away weapon material hidden under cover hulls. Legacy machines take their shapes from the
 * constants and shape helpers used here, the others from their blueprint, with isLegacy choosing
 * the route. Lookup tables are function-local statics filled on first call; makeHulls fills the
 * hull tables and therefore must not read them. Calls that return a list wrap the ones that write
 * into the caller's list, so the geometry is worked out in one place.
 */
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/DropforgeShape.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Geometry/PolygonBuffer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace clanktide::BotMaterial {

namespace {

using platform::geometry::Point;

template <typename T> using PerMachine = std::array<T, BotKind::count>;

Polygon rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

const BotBlueprint& blueprint(BotKind kind)
{
    const BotBlueprint* found = kind.blueprint();
    if (!found) missingMachine("blueprint catalogue", kind);
    return *found;
}

// A legacy weapon that turns by its phase about a pivot on the machine's centre line.
struct PivotedWeapon {
    PolygonList phaseZero;
    double pivotY = 0;
};

const std::optional<PivotedWeapon>& pivotedWeapon(BotKind kind)
{
    // Only slagbar, keel and dropforge get an entry. weapon and weaponBounds dereference the
    // result unchecked, so another legacy machine needs either an entry here or its own branch in
    // both.
    static const PerMachine<std::optional<PivotedWeapon>> table = [] {
        PerMachine<std::optional<PivotedWeapon>> t;
        t[BotKind(BotKind::slagbar).index()] =
            PivotedWeapon{{rectangle(-30, -7, 62, 14), rectangle(-58, -6, 32, 12)}, 0};
        // Listed as they were drawn, clockwise; the exposed material turns them round.
        t[BotKind(BotKind::keel).index()] = PivotedWeapon{{
                                                              {{19, -34}, {10.45, -18.7}, {17.5, -23.8}},
                                                              {{0, -15}, {0, -8.25}, {4.2, -10.5}},
                                                              {{-19, -34}, {-10.45, -18.7}, {-9.1, -23.8}},
                                                              {{0, -53}, {0, -29.15}, {4.2, -37.1}},
                                                          },
                                                          -34};
        t[BotKind(BotKind::dropforge).index()] = PivotedWeapon{{DropforgeShape::diePolygon()}, 28};
        return t;
    }();
    return table[kind.index()];
}

const Polygon& wedgeLip()
{
    // The lip stands still: weapon ignores the phase for it, and weaponBounds gives it a phase
    // speed of 0.
    static const Polygon lip{{-24, 16}, {24, 16}, {32, 30}, {-32, 30}};
    return lip;
}

PolygonList legacyHulls(BotKind kind, HullSet set)
{
    const bool occlusion = set == HullSet::occlusion;
    switch (kind) {
    case BotKind::kilnjaw:
        return {KilnjawShape::hullPolygon(), rectangle(-30, 8, 18, 38), rectangle(12, 8, 18, 38)};
    case BotKind::slagbar:
        return {{{0, 34},
                 {-29.444863728670914, 17},
                 {-29.444863728670914, -17},
                 {0, -34},
                 {29.444863728670914, -17},
                 {29.444863728670914, 17}}};
    case BotKind::keel:
        return {{{-16, 8}, {-14, -26}, {14, -26}, {16, 8}, {0, 36}}};
    case BotKind::dropforge:
        return {rectangle(-28, -28, 56, 56)};
    case BotKind::wedge:
        // The body under the lip stops at the lip's base line, so it covers none of it.
        if (occlusion) return {{{-18, -28}, {18, -28}, {24, 16}, {-24, 16}}};
        return {{{-18, -28}, {18, -28}, {32, 30}, {-32, 30}}};
    default:
        // missingMachine does not return, so this branch needs no value. A new legacy machine
        // without a case stops the program when the chassis table is first built.
        missingMachine("legacy hulls", kind);
    }
}

const PerMachine<PolygonList>& chassis()
{
    static const PerMachine<PolygonList> table = [] {
        PerMachine<PolygonList> t;
        // Calls makeHulls and not hulls: hulls reads this very table, so it would re-enter the
        // static's initialiser while it is still running.
        for (BotKind kind : BotKind::allCases())
            t[kind.index()] = makeHulls(kind, HullSet::body);
        return t;
    }();
    return table;
}

const PolygonList& wedgeBody()
{
    static const PolygonList body = makeHulls(BotKind::wedge, HullSet::occlusion);
    return body;
}

double farthest(const PolygonList& polygons, Point from)
{
    // Measuring corners is enough, since the point of a straight-edged polygon farthest from a
    // fixed point is a corner. A list without points gives 0.
    double best = 0;
    for (const Polygon& polygon : polygons) {
        for (Point p : polygon) {
            const double dx = p.x - from.x, dy = p.y - from.y;
            best = std::max(best, std::sqrt(dx * dx + dy * dy));
        }
    }
    return best;
}

// Every point of the list mapped into the caller's list, which may be the source itself.
template <typename Map> void mapPoints(const PolygonList& polygons, PolygonList& into, Map map)
{
    // When both lists are the same object the resizes change nothing, and each point is read
    // before it is overwritten, so mapping in place works. The references below are taken after
    // this resize because it may move the polygons.
    into.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const Polygon& source = polygons[i];
        Polygon& target = into[i];
        target.resize(source.size());
        for (std::size_t j = 0; j < source.size(); ++j)
            target[j] = map(source[j]);
    }
}

// Turns each point by the angle about (0, pivotY).
void turn(const PolygonList& polygons, double pivotY, double angle, PolygonList& into)
{
    // The pivot is subtracted before the turn and added back after. With pivotY −34 and a quarter
    // turn, (0, −53) has offset (0, −19) and lands on (19, −34).
    const double c = std::cos(angle), s = std::sin(angle);
    mapPoints(polygons, into, [&](Point q) -> Point {
        return {c * q.x - s * (q.y - pivotY), pivotY + s * q.x + c * (q.y - pivotY)};
    });
}

} // namespace

const PolygonList& hulls(BotKind kind, HullSet set)
{
    if (!kind.isLegacy()) {
        const BotBlueprint& b = blueprint(kind);
        return set == HullSet::occlusion ? b.occlusionHulls() : b.hulls();
    }
    // Wedge is the one legacy machine whose two hull sets differ. Its body hull contains the whole
    // lip, so using that as cover would leave no exposed weapon.
    if (kind == BotKind::wedge && set == HullSet::occlusion) return wedgeBody();
    return chassis()[kind.index()];
}

PolygonList makeHulls(BotKind kind, HullSet set)
{
    if (!kind.isLegacy()) {
        const BotBlueprint& b = blueprint(kind);
        return set == HullSet::occlusion ? b.occlusionHulls() : b.hulls();
    }
    return legacyHulls(kind, set);
}

PolygonList weapon(BotKind kind, double phase)
{
    PolygonList polygons;
    weapon(kind, phase, polygons);
    return polygons;
}

void weapon(BotKind kind, double phase, PolygonList& into)
{
    if (!kind.isLegacy()) {
        blueprint(kind).weaponPolygons(phase, into);
    } else if (kind == BotKind::kilnjaw) {
        KilnjawShape::cuttingPolygons(phase, into);
    } else if (kind == BotKind::wedge) {
        into.resize(1);
        into[0] = wedgeLip();
    } else {
        // Kilnjaw and wedge were handled above, which leaves the machines that have a table entry.
        // The phase is used directly as the angle in radians.
        const PivotedWeapon& w = *pivotedWeapon(kind);
        turn(w.phaseZero, w.pivotY, phase, into);
    }
}

PolygonList world(const PolygonList& polygons, const WeaponPose& pose)
{
    PolygonList placed;
    world(polygons, pose, placed);
    return placed;
}

void world(const PolygonList& polygons, const WeaponPose& pose, PolygonList& into)
{
    // Scale is folded into the sine and cosine, so each point is scaled, turned and then shifted.
    // At heading π/2, scale 1 and origin (100, 50), the local point (0, 10) lands on (90, 50).
    const double cs = std::cos(pose.heading) * pose.scale;
    const double ss = std::sin(pose.heading) * pose.scale;
    const Point o = pose.origin;
    mapPoints(polygons, into, [&](Point q) -> Point {
        return {o.x + cs * q.x - ss * q.y, o.y + ss * q.x + cs * q.y};
    });
}

PolygonList exposedMaterial(const PolygonList& material, BotKind kind, const PolygonList* occlusionHulls)
{
    PolygonList pieces;
    exposedMaterial(material, kind, occlusionHulls, pieces);
    return pieces;
}

void exposedMaterial(const PolygonList& material, BotKind kind, const PolygonList* occlusionHulls,
                     PolygonList& into)
{
    // Kept across calls: the sweep asks for this several times a slice.
    thread_local PolygonBuffer current, next;
    // The material is first copied into this buffer, and `into` is written only at the end, which
    // is what lets the two be the same list. Clearing drops the pieces left by the previous call
    // on this thread.
    current.clear();
    for (const Polygon& polygon : material) {
        // Negative area means clockwise order, so those polygons are reversed. Outlines with fewer
        // than three points have no winding and pass through as they are.
        if (polygon.size() >= 3 && ContactGeometry::area(polygon) < 0) {
            current.addReversed(polygon);
        } else {
            current.add(polygon);
        }
    }
    // The default cover is in the machine's local frame, so material given without a cover list
    // must be local too, not yet placed by world.
    const PolygonList& cover = occlusionHulls ? *occlusionHulls : hulls(kind, HullSet::occlusion);
    for (const Polygon& cutter : cover) {
        // After a swap this buffer holds the pieces from before the last cut; without the clear
        // they would return as exposed. Each cutter works on what earlier cutters left, so
        // overlapping covers are not a problem.
        next.clear();
        for (std::size_t i = 0; i < current.size(); ++i)
            ContactGeometry::subtract(current[i], cutter, next);
        std::swap(current, next);
    }
    current.copyTo(into);
}

double hullRadius(BotKind kind)
{
    static const PerMachine<double> table = [] {
        PerMachine<double> t;
        for (BotKind k : BotKind::allCases()) {
            const double body = farthest(hulls(k, HullSet::body), {});
            // Legacy machines take the larger of both hull sets, blueprint machines the body hulls
            // alone. For wedge the body corner (32, 30) decides, giving about 43.86.
            t[k.index()] = k.isLegacy() ? std::max(farthest(hulls(k, HullSet::occlusion), {}), body) : body;
        }
        return t;
    }();
    return table[kind.index()];
}

WeaponBounds weaponBounds(BotKind kind)
{
    static const PerMachine<WeaponBounds> table = [] {
        PerMachine<WeaponBounds> t;
        for (BotKind k : BotKind::allCases()) {
            if (!k.isLegacy()) {
                const BotBlueprint& b = blueprint(k);
                t[k.index()] = {b.weaponSweepRadius(), b.maxWeaponPointSpeedPerPhase()};
            } else if (k == BotKind::kilnjaw) {
                t[k.index()] = {farthest(weapon(k, 0), {}), 2};
            } else if (k == BotKind::wedge) {
                t[k.index()] = {farthest({wedgeLip()}, {}), 0};
            } else {
                const double pivotY = pivotedWeapon(k)->pivotY;
                const double reach = farthest(weapon(k, 0), {0, pivotY});
                // A point at distance `reach` from the pivot can never be farther than |pivotY| +
                // reach from the centre, whatever the phase. Phase is an angle in radians, so one
                // unit moves that point along an arc of length `reach`. For keel the reach is
                // about 20.26, set by (17.5, −23.8), and the radius about 54.26.
                t[k.index()] = {std::abs(pivotY) + reach, reach};
            }
        }
        return t;
    }();
    return table[kind.index()];
}

} // namespace clanktide::BotMaterial
