#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Clearance.hpp"
#include "ClanktideCore/Model/Combat/Sweep/EdgeIndex.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PlacedDefender.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PlacedShapes.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Combat/Sweep/RestingPair.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Turning.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace clanktide::WeaponHit {

namespace {

using platform::geometry::Point;
using platform::geometry::Vector;

constexpr double normalEdgeLength = 1e-7;
constexpr double clearanceShare = 0.8;
constexpr int windowHalvings = 40;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

bool stepCuts(const WeaponPose& a, const WeaponPose& b)
{
    if (a.kind != b.kind) return false;
    if (!committed(a.kind)) return b.live;
    return b.spin >= a.spin && (a.live || b.live);
}

Vector nearestEdgeNormal(Point q, std::span<const Polygon> outline)
{
    double best = std::numeric_limits<double>::infinity();
    Vector normal{0, 0};
    for (const Polygon& polygon : outline) {
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = polygon[i];
            const Point b = polygon[i + 1 == n ? 0 : i + 1];
            const Vector e = b - a;
            const double length = std::sqrt(e.dot(e));
            if (!(length > normalEdgeLength)) continue;
            const double d = std::sqrt(sweep::squaredSegmentDistance(q, a, b));
            if (d < best) {
                best = d;
                normal = {-e.dy / length, e.dx / length};
            }
        }
    }
    return normal;
}

// What decides a machine's liveness, looked up once: the sweep asks at every sample.
struct Liveness {
    bool always = false;
    bool committed = false;
    std::optional<BotMechanism::LiveWindow> window;
};

const Liveness& liveness(BotKind kind)
{
    static const std::array<Liveness, BotKind::count> table = [] {
        std::array<Liveness, BotKind::count> t;
        for (BotKind k : BotKind::allCases()) {
            Liveness& l = t[k.index()];
            if (k == BotKind::dropforge) {
                l.committed = true;
            } else if (k.isLegacy()) {
                l.always = true;
            } else {
                const BotBlueprint* blueprint = k.blueprint();
                if (!blueprint) missingMachine("blueprint catalogue", k);
                l.window = blueprint->mechanism().liveWindow();
                l.committed = l.window.has_value();
            }
        }
        return t;
    }();
    return table[kind.index()];
}

} // namespace

bool committed(BotKind kind) { return liveness(kind).committed; }

bool active(BotKind kind, double phase)
{
    const Liveness& l = liveness(kind);
    if (l.always) return true;
    if (!std::isfinite(phase)) return false;
    if (kind == BotKind::dropforge) {
        // The arm's swing mapped onto its stroke, kept as the stroke tables write it.
        const double stroke = ((phase + 0.9) / 1.8) * 0.48 / 0.48;
        return 0.35 < stroke && stroke < 0.75;
    }
    return !l.window || (l.window->low <= phase && phase <= l.window->high);
}

namespace {

// The poses between two, with what does not depend on where between worked out once.
struct Between {
    const WeaponPose& a;
    const WeaponPose& b;
    double turn;
    bool cuts;

    Between(const WeaponPose& from, const WeaponPose& to)
        : a(from), b(to), turn(wrapAngle(to.heading - from.heading)), cuts(stepCuts(from, to))
    {
    }

    WeaponPose operator()(double t) const
    {
        WeaponPose pose;
        pose.kind = b.kind;
        pose.origin = lerp(a.origin, b.origin, t);
        pose.scale = lerp(a.scale, b.scale, t);
        pose.spin = a.spin + t * (b.spin - a.spin);
        pose.heading = a.heading + t * turn;
        pose.live = cuts && active(pose.kind, pose.spin);
        return pose;
    }
};

} // namespace

WeaponPose interpolate(const WeaponPose& a, const WeaponPose& b, double t) { return Between(a, b)(t); }

Vector inwardNormal(Point at, const WeaponPose& defender, const PolygonList* localHulls)
{
    const PolygonList& outline =
        localHulls ? *localHulls : BotMaterial::hulls(defender.kind, BotMaterial::HullSet::body);
    return nearestEdgeNormal(at, BotMaterial::world(outline, defender));
}

std::optional<WeaponContact> contact(const PolygonList& material, std::span<const DamageMaterial> targets,
                                     const WeaponPose& defender, double fraction)
{
    PolygonList placed;
    for (const DamageMaterial& target : targets)
        placed.push_back(target.polygon);
    BotMaterial::world(placed, defender, placed);
    for (const Polygon& m : material) {
        for (std::size_t j = 0; j < targets.size(); ++j) {
            if (const std::optional<Point> point = ContactGeometry::contact(m, placed[j]))
                return WeaponContact{*point,
                                     fraction,
                                     nearestEdgeNormal(*point, {&placed[j], 1}),
                                     targets[j].id,
                                     targets[j].componentID,
                                     defender};
        }
    }
    return std::nullopt;
}

std::optional<Point> contact(const PolygonList& material, const PolygonList& hulls)
{
    for (const Polygon& m : material)
        for (const Polygon& h : hulls)
            if (const std::optional<Point> point = ContactGeometry::contact(m, h)) return point;
    return std::nullopt;
}

namespace {

using sweep::Clearance;
using sweep::PlacedDefender;
using sweep::PlacedShapes;
using sweep::PolygonBound;
using sweep::RestingPair;
using sweep::Turning;

// What the sweep works in, kept from sweep to sweep so that it stops allocating once the lists have
// grown to the largest machines.
struct Scratch {
    PlacedDefender defender;
    Clearance clearance;
    PolygonList raw;
    PolygonList fixed;
    std::vector<PolygonBound> fixedBounds;
    PolygonBound fixedAll;
    Turning attackerTurning;
    PlacedShapes weapon;
    PlacedShapes material;
    PolygonList touching;
    PolygonList exposed;
};

// The game sweeps on its simulation thread alone, but the sweep is a pure function that a test runner
// or a tool may call from several threads at once: each thread keeps its own working lists.
Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

// The part of the step, as fractions, in which the weapon can cut: where a stroke opens or closes
// inside the step, found by halving.
struct Window {
    double from = 0, to = 1;
};

Window liveWindow(BotKind kind, double fromSpin, double toSpin)
{
    Window window;
    if (!committed(kind) || !(toSpin > fromSpin) || active(kind, fromSpin) == active(kind, toSpin))
        return window;
    const bool liveAtStart = active(kind, fromSpin);
    double lo = 0, hi = 1;
    for (int i = 0; i < windowHalvings; ++i) {
        const double mid = (lo + hi) / 2;
        if (active(kind, fromSpin + (toSpin - fromSpin) * mid) == liveAtStart) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (liveAtStart) {
        window.to = lo;
    } else {
        window.from = hi;
    }
    return window;
}

// One sweep's step: both machines' poses between its ends, and how far each sample may advance.
struct Step {
    Between attacker, defender;
    double bound;
    Window window;
    const std::vector<DamageMaterial>* targets;
    const PolygonList* attackerOcclusion;

    BotKind kind() const { return attacker.a.kind; }

    // The attacker's pose at `f`, with the defender moved to its own.
    WeaponPose sampleAt(double f, PlacedDefender& placed) const
    {
        placed.moveTo(defender(f));
        return attacker(f);
    }

    // Past the sample at `f` by a share of the room left over the motion bound: no point can close
    // that gap before the next sample. At least the smallest advance, and never past the window.
    double advance(double f, double room) const
    {
        return std::min(f + std::max(std::min(clearanceShare * room / bound, window.to - f), minimumAdvance),
                        window.to);
    }
};

// How a march ended: decided, with its contact or none, or out of iterations with the final check left.
struct Marched {
    bool decided = false;
    std::optional<WeaponContact> contact;
};

// The first material polygon, in order, touching the first defender polygon, in order.
std::optional<WeaponContact> firstContact(const PlacedShapes& material, PlacedDefender& defender,
                                          const std::vector<DamageMaterial>* targets, double fraction)
{
    for (std::size_t i = 0; i < material.polygons.size(); ++i) {
        for (std::size_t j = 0; j < defender.size(); ++j) {
            const std::optional<Point> point = defender.contact(material.polygons[i], material.bounds[i], j);
            if (!point) continue;
            if (!targets)
                return WeaponContact{*point, fraction, nearestEdgeNormal(*point, defender.placeAll()),
                                     {},     {},       defender.pose()};
            const DamageMaterial& target = (*targets)[j];
            return WeaponContact{*point,    fraction,           nearestEdgeNormal(*point, {&defender[j], 1}),
                                 target.id, target.componentID, defender.pose()};
        }
    }
    return std::nullopt;
}

// Whether the material touches the defender anywhere; the first pair found is remembered as resting.
bool restsOn(const PlacedShapes& material, PlacedDefender& defender, RestingPair& resting)
{
    for (std::size_t j = 0; j < defender.size(); ++j) {
        if (!mayTouch(material.all, defender.bound(j))) continue;
        for (std::size_t i = 0; i < material.polygons.size(); ++i) {
            if (defender.contact(material.polygons[i], material.bounds[i], j)) {
                resting.rest(i, j, material.polygons[i], defender[j]);
                return true;
            }
        }
    }
    return false;
}

// The weapon's phase is held: its uncovered material is worked out once and moved rigidly. Each march
// is kept out of line: inlined into `sweepContact`, it no longer inlines its own hot helpers.
[[gnu::noinline]] Marched marchFixed(const Step& step, Scratch& s)
{
    const WeaponPose& from = step.attacker.a;
    const WeaponPose& to = step.attacker.b;
    BotMaterial::weapon(from.kind, from.spin, s.raw);
    BotMaterial::exposedMaterial(s.raw, from.kind, step.attackerOcclusion, s.fixed);
    PolygonBound::ofEach(s.fixed, PolygonBound::slackFor(std::min(from.scale, to.scale)), s.fixedBounds);
    s.fixedAll = PolygonBound::around(s.fixedBounds);

    RestingPair resting;
    s.clearance.restart();
    double f = step.window.from;
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        const WeaponPose attacker = step.sampleAt(f, s.defender);

        // Whether the material still rests where it last did; only the resting polygon is then placed,
        // since out of its window nothing else of it is looked at.
        bool stillResting = false, restingAsked = false;
        if (!attacker.live && resting.known && resting.mine < s.fixed.size()) {
            s.material.placeOne(s.fixed, resting.mine, attacker, s.attackerTurning);
            stillResting = resting.still(s.material.polygons, s.defender);
            restingAsked = true;
        }
        if (!stillResting) s.material.place(s.fixed, s.fixedBounds, s.fixedAll, attacker, s.attackerTurning);

        if (attacker.live)
            if (std::optional<WeaponContact> hit = firstContact(s.material, s.defender, step.targets, f))
                return {true, std::move(hit)};
        if (f >= step.window.to || s.material.polygons.empty()) return {true, std::nullopt};

        // Resting in contact leaves no room; only a live weapon has just been seen not to touch.
        double room = DBL_MAX;
        if (stillResting ||
            (!attacker.live && !restingAsked && resting.still(s.material.polygons, s.defender)) ||
            (!attacker.live && restsOn(s.material, s.defender, resting)))
            room = 0;
        f = step.advance(f, s.clearance.between(s.material, s.defender, room));
    }
    // Out of iterations: the final check decides.
    return {};
}

// Which of the weapon's polygons, posed at the sample, touch the defender, into `s.touching`. Out of
// its window the weapon cuts nothing: the first touch, remembered as resting, is all that matters.
bool collectTouching(const WeaponPose& attacker, RestingPair& resting, Scratch& s)
{
    s.weapon.placePolygons(s.raw, attacker, s.attackerTurning);
    s.weapon.measure();
    bool touched = false;
    for (std::size_t i = 0; i < s.weapon.polygons.size(); ++i) {
        if (touched && !attacker.live) break;
        if (!mayTouch(s.weapon.bounds[i], s.defender.all())) continue;
        for (std::size_t j = 0; j < s.defender.size(); ++j) {
            if (s.defender.contact(s.weapon.polygons[i], s.weapon.bounds[i], j)) {
                s.touching.push_back(s.raw[i]);
                touched = true;
                if (!attacker.live) resting.rest(i, j, s.weapon.polygons[i], s.defender[j]);
                break;
            }
        }
    }
    return touched;
}

// The weapon's phase moves: it is posed afresh at every sample, and only the polygons that touch the
// defender are uncovered and tested.
[[gnu::noinline]] Marched marchReposed(const Step& step, Scratch& s)
{
    const BotKind kind = step.kind();
    RestingPair resting;
    s.clearance.restart();
    double f = step.window.from;
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        const WeaponPose attacker = step.sampleAt(f, s.defender);

        BotMaterial::weapon(kind, attacker.spin, s.raw);
        s.touching.clear();
        s.material.polygons.clear();
        s.material.bounds.clear();
        // As with held material, a weapon still resting where it did needs no more placed.
        bool touched = false;
        if (!attacker.live && resting.known && resting.mine < s.raw.size()) {
            s.weapon.placeOne(s.raw, resting.mine, attacker, s.attackerTurning);
            touched = resting.still(s.weapon.polygons, s.defender);
        }
        if (!touched) touched = collectTouching(attacker, resting, s);
        // Only a live weapon's uncovered part is ever tested, so it is only then worked out.
        if (touched && attacker.live) {
            BotMaterial::exposedMaterial(s.touching, kind, step.attackerOcclusion, s.exposed);
            BotMaterial::world(s.exposed, attacker, s.material.polygons);
            s.material.measure();
        }

        if (attacker.live)
            if (std::optional<WeaponContact> hit = firstContact(s.material, s.defender, step.targets, f))
                return {true, std::move(hit)};
        if (f >= step.window.to) return {true, std::nullopt};

        f = step.advance(f, touched ? 0 : s.clearance.between(s.weapon, s.defender, DBL_MAX));
    }
    // Out of iterations: the final check decides.
    return {};
}

// The one test left: the whole uncovered weapon at the window's end.
std::optional<WeaponContact> finalCheck(const Step& step, Scratch& s)
{
    const double f = step.window.to;
    const WeaponPose attacker = step.attacker(f);
    if (!attacker.live) return std::nullopt;
    s.defender.moveTo(step.defender(f));
    BotMaterial::weapon(attacker.kind, attacker.spin, s.raw);
    BotMaterial::exposedMaterial(s.raw, attacker.kind, step.attackerOcclusion, s.exposed);
    BotMaterial::world(s.exposed, attacker, s.material.polygons);
    s.material.measure();
    return firstContact(s.material, s.defender, step.targets, f);
}

} // namespace

double motionBound(const WeaponPose& from, const WeaponPose& to, const WeaponPose& defenderFrom,
                   const WeaponPose& defenderTo, const std::vector<DamageMaterial>* targets)
{
    const BotMaterial::WeaponBounds weaponBounds = BotMaterial::weaponBounds(from.kind);
    const double weaponRadius = weaponBounds.radius;
    const double defenderRadius =
        targets ? ComponentMaterial::radius(*targets) : BotMaterial::hullRadius(defenderTo.kind);
    const double attackerScale = std::max(from.scale, to.scale);
    const double defenderScale = std::max(defenderFrom.scale, defenderTo.scale);
    const double attackerTurn = wrapAngle(to.heading - from.heading);
    const double defenderTurn = wrapAngle(defenderTo.heading - defenderFrom.heading);
    return weaponRadius * std::abs(to.scale - from.scale) +
           defenderRadius * std::abs(defenderTo.scale - defenderFrom.scale) +
           (to.origin - from.origin).length() + (defenderTo.origin - defenderFrom.origin).length() +
           attackerScale * weaponRadius * std::abs(attackerTurn) +
           defenderScale * defenderRadius * std::abs(defenderTurn) +
           attackerScale * std::abs(to.spin - from.spin) * weaponBounds.phaseSpeed;
}

std::optional<WeaponContact> sweepContact(const WeaponPose& from, const WeaponPose& to,
                                          const WeaponPose& defenderFrom, const WeaponPose& defenderTo,
                                          const std::vector<DamageMaterial>* targets,
                                          const PolygonList* attackerOcclusion)
{
    if (!stepCuts(from, to)) return std::nullopt;
    const double bound = motionBound(from, to, defenderFrom, defenderTo, targets);
    // A pose off the map has no clearance to march by.
    if (!std::isfinite(bound)) return std::nullopt;

    Scratch& s = scratch();
    // Slice after slice the defender offers the same outline; its bounds are then kept.
    const double slack = PolygonBound::slackFor(std::min(defenderFrom.scale, defenderTo.scale));
    if (targets) {
        s.defender.setOutline(*targets, slack);
    } else {
        s.defender.setOutline(BotMaterial::hulls(defenderTo.kind, BotMaterial::HullSet::body), slack);
    }

    const Step step{Between(from, to),
                    Between(defenderFrom, defenderTo),
                    bound,
                    liveWindow(from.kind, from.spin, to.spin),
                    targets,
                    attackerOcclusion};
    // Machines that barely move are tested once, at the end.
    if (bound >= stillBound) {
        const Marched marched = from.spin == to.spin ? marchFixed(step, s) : marchReposed(step, s);
        if (marched.decided) return marched.contact;
    }
    return finalCheck(step, s);
}

int sweptSampleCount(const WeaponPose& from, const WeaponPose& to)
{
    const double count = std::max(32.0, std::trunc(std::abs(to.spin - from.spin) * 120) +
                                            std::trunc((to.origin - from.origin).length() * 4));
    // Checked before converting: out of range, the conversion itself would be undefined.
    if (!std::isfinite(count) || count > double(std::numeric_limits<int>::max() - 1))
        modelFailure("swept sample count is not finite or does not fit");
    return static_cast<int>(count);
}

bool swept(const WeaponPose& from, const WeaponPose& to, Point defenderFrom, Point defenderTo,
           double defenderRadius)
{
    if (!stepCuts(from, to)) return false;
    const int n = sweptSampleCount(from, to);
    const Between between(from, to);
    PolygonList raw, exposed, placed;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const WeaponPose pose = between(t);
        if (!pose.live || !active(pose.kind, pose.spin)) continue;
        BotMaterial::weapon(pose.kind, pose.spin, raw);
        BotMaterial::exposedMaterial(raw, pose.kind, nullptr, exposed);
        BotMaterial::world(exposed, pose, placed);
        const Polygon circle = ContactGeometry::circle(lerp(defenderFrom, defenderTo, t), defenderRadius, 64);
        for (const Polygon& m : placed) {
            if (!ContactGeometry::intersection(m, circle).empty()) return true;
            for (Point p : m)
                if (ContactGeometry::contains(p, circle)) return true;
            for (Point p : circle)
                if (ContactGeometry::contains(p, m)) return true;
        }
    }
    return false;
}

bool chassisContains(Point local, BotKind kind)
{
    for (const Polygon& hull : BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion))
        if (hull.size() >= 3 && ContactGeometry::contains(local, hull)) return true;
    return false;
}

std::vector<Point> localCutters(BotKind kind, double spin)
{
    std::vector<Point> points;
    for (const Polygon& polygon : BotMaterial::exposedMaterial(BotMaterial::weapon(kind, spin), kind))
        points.insert(points.end(), polygon.begin(), polygon.end());
    return points;
}

} // namespace clanktide::WeaponHit
