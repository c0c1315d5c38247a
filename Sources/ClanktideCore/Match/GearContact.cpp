/*
 * Tests a probe polygon against one machine's damage polygons and returns the first touch. bounded
 * gives every polygon a circle in the machine's own frame; firstContact takes the cached set or
 * builds one for a machine that has lost parts, moves each circle into the world and runs the
 * exact polygon test only where the circles can meet. gearContact passes on the caller's polygon,
 * circleContact first fills a 64-point one. The posed polygon, the outline and the circle are
 * per-thread scratch that the next call overwrites.
 */
#include "ClanktideCore/Match/GearContact.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::Point;

namespace {

// Well above the containment slack, so a target left untested could not have touched.
constexpr double boundMargin = 0.01;
// The points of a probe circle.
constexpr int circlePoints = 64;

// The three vectors run in step: entry j of each belongs to the same target.
struct Targets {
    std::vector<DamageMaterial> materials;
    // Each target's bounding circle in the machine's frame, unscaled.
    std::vector<Point> centres;
    std::vector<double> radii;
};

// The centre is the middle of the bounding box and the radius the distance to the farthest vertex,
// so the circle holds the whole polygon without being the smallest possible: a 6 × 8 rectangle
// gets radius 5. An empty polygon leaves the infinities in place and c becomes NaN, so a default
// point is stored with radius 0.
Targets bounded(std::vector<DamageMaterial> materials)
{
    Targets t;
    for (const DamageMaterial& material : materials) {
        Point low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
        for (Point p : material.polygon) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        const Point c{(low.x + high.x) / 2, (low.y + high.y) / 2};
        double r = 0;
        for (Point p : material.polygon)
            r = std::max(r, std::hypot(p.x - c.x, p.y - c.y));
        t.centres.push_back(material.polygon.empty() ? Point{} : c);
        t.radii.push_back(r);
    }
    // Moved only after the loop, which still reads the polygons.
    t.materials = std::move(materials);
    return t;
}

const Targets& freshTargets(BotKind kind)
{
    // Built for all kinds on the first call; the returned reference stays valid afterwards.
    static const auto table = [] {
        std::array<Targets, BotKind::count> all;
        for (BotKind k : BotKind::allCases())
            all[k.index()] = bounded(ComponentMaterial::targets(CombatantSystemsState(k)));
        return all;
    }();
    return table[kind.index()];
}

// The first touch in target order wins, not the nearest one. reach must cover the whole probe as
// seen from centre, or real contacts are skipped.
std::optional<WeaponContact> firstContact(const Match& m, const Polygon& probe, Point centre, double reach,
                                          CombatantSlot slot)
{
    const CombatantSystemsState& systems = m.systems(slot);
    std::optional<Targets> damaged;
    // damaged is declared outside the test because targets may refer to it for the rest of the
    // function.
    if (!systems.detachedComponentIDs.empty()) damaged = bounded(ComponentMaterial::targets(systems));
    const Targets& targets = damaged ? *damaged : freshTargets(systems.kind);

    const WeaponPose pose = currentPose(m.bot(slot));
    // Posed as the combat geometry poses targets, point for point, so the contact is the same.
    const double cs = std::cos(pose.heading) * pose.scale, ss = std::sin(pose.heading) * pose.scale;
    const Point o = pose.origin;
    static thread_local Polygon posed;
    for (std::size_t j = 0; j < targets.materials.size(); ++j) {
        const Point c = targets.centres[j];
        const Point at{o.x + cs * c.x - ss * c.y, o.y + ss * c.x + cs * c.y};
        // The stored radii are unscaled, so the pose's scale is applied here. With radius 10,
        // scale 1 and reach 5, targets farther than 15.01 are skipped.
        if (std::hypot(at.x - centre.x, at.y - centre.y) >
            targets.radii[j] * pose.scale + reach + boundMargin)
            continue;
        const DamageMaterial& target = targets.materials[j];
        posed.resize(target.polygon.size());
        for (std::size_t k = 0; k < posed.size(); ++k) {
            const Point q = target.polygon[k];
            posed[k] = {o.x + cs * q.x - ss * q.y, o.y + ss * q.x + cs * q.y};
        }
        if (const std::optional<Point> point = ContactGeometry::contact(probe, posed)) {
            static thread_local PolygonList outline(1);
            // The outline holds the struck polygon alone and in the machine's frame, not the posed
            // copy; the pose is passed beside it.
            outline[0] = target.polygon;
            return WeaponContact{
                *point, 1, WeaponHit::inwardNormal(*point, pose, &outline), target.id, target.componentID,
                pose};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<WeaponContact> gearContact(const Match& m, const Polygon& probe, Point centre, double reach,
                                         CombatantSlot slot)
{
    return firstContact(m, probe, centre, reach, slot);
}

std::optional<WeaponContact> circleContact(const Match& m, Point centre, double radius, CombatantSlot slot)
{
    // The directions are worked out once, and each call only scales and shifts them. The vertices
    // lie on the circle, so the radius serves as the probe's reach.
    static const auto unit = [] {
        std::array<Point, circlePoints> points;
        for (int i = 0; i < circlePoints; ++i) {
            const double theta = 2 * std::numbers::pi * i / circlePoints;
            points[std::size_t(i)] = {std::cos(theta), std::sin(theta)};
        }
        return points;
    }();
    // Kept between calls: the probe keeps its size.
    static thread_local Polygon circle(circlePoints);
    for (std::size_t i = 0; i < unit.size(); ++i)
        circle[i] = {centre.x + radius * unit[i].x, centre.y + radius * unit[i].y};
    return firstContact(m, circle, centre, radius, slot);
}

} // namespace clanktide
