#include "ClanktideCore/Match/StrikeBroadPhase.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace clanktide::StrikeBroadPhase {

using platform::geometry::Point;
using platform::geometry::Vector;
using sweep::PolygonBound;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// World room for the rounding of placing and measuring, on top of the bounds' own.
constexpr double absoluteRoom = 1e-3;
constexpr double relativeRoom = 1e-6;

bool switchedOn = true;

// A circle in the machine's frame holding some material over the phases a step can cover: its points
// lie within `radius` of `center`, and every point the slackened contact test accepts within `reach`.
struct Circle {
    Point center;
    double radius = infinity;
    double reach = infinity;

    Circle shifted(Point by) const { return {{center.x + by.x, center.y + by.y}, radius, reach}; }
};

double length(Point p) { return std::hypot(p.x, p.y); }

// The bound of a polygon turned about `pivot` by any angle; the polygon is given at angle 0.
Circle aboutPivot(const Polygon& polygon, Point pivot, double slack, double armLength = 0)
{
    Polygon relative(polygon);
    for (Point& p : relative)
        p = {p.x - pivot.x, p.y - pivot.y};
    const PolygonBound b = PolygonBound::of(relative, slack);
    const double offset = length(b.center) + armLength;
    return {pivot, offset + b.radius, offset + b.reach};
}

Circle fixedAt(const Polygon& polygon, Point shift, double slack, double travel = 0)
{
    const PolygonBound b = PolygonBound::of(polygon, slack);
    return {{b.center.x + shift.x, b.center.y + shift.y}, b.radius + travel, b.reach + travel};
}

// One circle per weapon polygon of a blueprint part, whatever its phase.
void partCircles(const BotPartSpec& part, double slack, std::vector<Circle>& into)
{
    const Point pivot = part.pivot;
    for (const Polygon& polygon : part.polygons) {
        struct Bounding {
            const Polygon& polygon;
            Point pivot;
            double slack;

            // Turning about the pivot.
            Circle operator()(const BotPartMotion::Spin&) const
            {
                return aboutPivot(polygon, {0, 0}, slack).shifted(pivot);
            }
            Circle operator()(const BotPartMotion::Swing&) const
            {
                return aboutPivot(polygon, {0, 0}, slack).shifted(pivot);
            }
            // Turning on an arm about the pivot.
            Circle operator()(const BotPartMotion::Orbit& m) const
            {
                return aboutPivot(polygon, {0, 0}, slack, length(m.offset)).shifted(pivot);
            }
            // Sliding along y by up to the travel either way.
            Circle operator()(const BotPartMotion::Axle& m) const
            {
                return fixedAt(polygon, pivot, slack, std::abs(m.travel));
            }
            // Shortened in y about the pivot: every point comes nearer it, while the accepted band
            // of a shortened edge widens by at most the inverse of the shortest scale.
            Circle operator()(const BotPartMotion::Lift& m) const
            {
                const double shortest = 1 - m.shortening;
                if (!(shortest > 0 && shortest <= 1)) return {};
                return aboutPivot(polygon, {0, 0}, slack / shortest).shifted(pivot);
            }
            Circle operator()(const BotPartMotion::Fixed&) const { return fixedAt(polygon, pivot, slack); }
        };
        into.push_back(std::visit(Bounding{polygon, pivot, slack}, part.motion.value));
    }
}

} // namespace

namespace {

// Circles are built for a slack; the match keeps one scale per machine, so one slack per kind.
struct SweptBounds {
    double slack = -1;
    std::vector<Circle> circles;
};

std::vector<Circle> sweptCircles(BotKind kind, double slack)
{
    std::vector<Circle> circles;
    if (const BotBlueprint* blueprint = kind.blueprint()) {
        for (const BotPartSpec& part : blueprint->weaponParts())
            partCircles(part, slack, circles);
        return circles;
    }
    const PolygonList rest = BotMaterial::weapon(kind, 0);
    switch (kind) {
    case BotKind::wedge:
        for (const Polygon& polygon : rest)
            circles.push_back(fixedAt(polygon, {0, 0}, slack));
        break;
    case BotKind::kilnjaw: {
        // The drum's teeth only shorten from their rest length, so each stays in the box of its
        // longest form; none of their edges is shorter than 2, nor any corner sharper than 70°,
        // so the accepted band stays within the slack of the box.
        for (const Polygon& tooth : rest) {
            double minX = infinity, maxX = -infinity, minY = infinity, maxY = -infinity;
            for (Point p : tooth) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            const Point center{(minX + maxX) / 2, (minY + maxY) / 2};
            const double radius = std::hypot(maxX - minX, maxY - minY) / 2;
            circles.push_back({center, radius, radius + 2 * slack});
        }
        break;
    }
    default: {
        // The other legacy weapons turn rigidly about a pivot on the machine's y axis; a quarter
        // turn shows where.
        const PolygonList quarter = BotMaterial::weapon(kind, std::numbers::pi / 2);
        const double pivotY = quarter[0][0].y - rest[0][0].x;
        for (const Polygon& polygon : rest)
            circles.push_back(aboutPivot(polygon, {0, pivotY}, slack));
        break;
    }
    }
    return circles;
}

const std::vector<Circle>& sweptBounds(BotKind kind, double slack)
{
    thread_local std::array<SweptBounds, BotKind::count> table;
    SweptBounds& entry = table[kind.index()];
    if (entry.slack != slack) {
        entry.circles = sweptCircles(kind, slack);
        entry.slack = slack;
    }
    return entry.circles;
}

// The uncovered pieces at one phase, kept for the last two asked: both machines hold their phase
// through every check of their motion.
struct HeldBounds {
    std::uint64_t revision = 0;
    BotKind kind;
    double phase = 0;
    double slack = -1;
    std::vector<Circle> circles;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const std::vector<Circle>& heldBounds(const CombatantGeometry& attacker, BotKind kind, double phase,
                                      double slack)
{
    thread_local std::array<HeldBounds, 2> kept;
    thread_local std::size_t next = 0;
    thread_local PolygonList raw, pieces;
    thread_local std::vector<PolygonBound> bounds;
    for (HeldBounds& entry : kept)
        if (entry.revision == attacker.revision && entry.kind == kind && sameBits(entry.phase, phase) &&
            sameBits(entry.slack, slack))
            return entry.circles;
    HeldBounds& entry = kept[next];
    next = (next + 1) % kept.size();
    BotMaterial::weapon(kind, phase, raw);
    BotMaterial::exposedMaterial(raw, kind, &attacker.occlusion, pieces);
    PolygonBound::ofEach(pieces, slack, bounds);
    entry.circles.clear();
    for (const PolygonBound& b : bounds)
        entry.circles.push_back({b.center, b.radius, b.reach});
    entry.revision = attacker.revision;
    entry.kind = kind;
    entry.phase = phase;
    entry.slack = slack;
    return entry.circles;
}

Point placed(const WeaponPose& pose, Point local)
{
    const double cs = std::cos(pose.heading) * pose.scale, ss = std::sin(pose.heading) * pose.scale;
    return {pose.origin.x + cs * local.x - ss * local.y, pose.origin.y + ss * local.x + cs * local.y};
}

// How far a point at `local` of a machine moves at most between the two poses: the heading turns the
// short way and origin and scale go straight, as the sweep's samples do.
double travel(const WeaponPose& from, const WeaponPose& to, Point local)
{
    const double arm = length(local);
    return (to.origin - from.origin).length() +
           std::max(from.scale, to.scale) * arm * std::abs(wrapAngle(to.heading - from.heading)) +
           std::abs(to.scale - from.scale) * arm;
}

} // namespace

bool enabled() { return switchedOn; }
void setEnabled(bool on) { switchedOn = on; }

bool mayStrike(const WeaponPose& from, const WeaponPose& to, const WeaponPose& defenderFrom,
               const WeaponPose& defenderTo, const CombatantGeometry& attacker,
               const CombatantGeometry& defender)
{
    if (!switchedOn) return true;
    const double attackerSlack = PolygonBound::slackFor(std::min(from.scale, to.scale));
    const double defenderSlack = PolygonBound::slackFor(std::min(defenderFrom.scale, defenderTo.scale));
    if (!std::isfinite(attackerSlack) || !std::isfinite(defenderSlack)) return true;
    const bool held = from.spin == to.spin;
    // A step too small to march is tested once at its end, with its pieces there.
    if (!held &&
        WeaponHit::motionBound(from, to, defenderFrom, defenderTo, &defender.targets) < WeaponHit::stillBound)
        return true;

    const PolygonBound& target = defender.targetBound(defenderSlack);
    if (!std::isfinite(target.reach)) return true;
    const Point targetAt = placed(defenderFrom, target.center);
    const double targetMoves = travel(defenderFrom, defenderTo, target.center);
    const double ds = std::max(defenderFrom.scale, defenderTo.scale);
    const double as = std::max(from.scale, to.scale);
    const std::vector<Circle>& circles = held ? heldBounds(attacker, from.kind, from.spin, attackerSlack)
                                              : sweptBounds(from.kind, attackerSlack);
    for (const Circle& c : circles) {
        if (!std::isfinite(c.reach)) return true;
        const Point at = placed(from, c.center);
        const double closing = travel(from, to, c.center) + targetMoves;
        const double within = std::max(as * c.radius + ds * target.reach, as * c.reach + ds * target.radius);
        const double room =
            absoluteRoom + relativeRoom * (std::abs(at.x) + std::abs(at.y) + std::abs(targetAt.x) +
                                           std::abs(targetAt.y) + within + closing);
        const double gap = std::hypot(at.x - targetAt.x, at.y - targetAt.y);
        if (!(gap > within + closing + room)) return true;
    }
    return false;
}

} // namespace clanktide::StrikeBroadPhase
