#pragma once

// Flame fixtures shared by the tests and the benchmarks, and the flame cut done the slow, obvious
// way as the yardstick for the real one.

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace clanktide::flames {

using platform::geometry::Point;
using platform::geometry::Rect;

inline const BotFlamePort& portOf(BotKind kind) { return *BotDamageGeometry::of(kind).flamePort(); }

// A 48-point ellipse, as a wheel or a debris outline becomes.
inline Polygon ellipse(Point center, double width, double height)
{
    return ContactGeometry::vertices(
        platform::geometry::Path::ellipse({center.x - width / 2, center.y - height / 2, width, height}));
}

inline Polygon box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Local polygons given relative to the machine's flame outlet, placed in the arena by the pose.
inline PolygonList placedFromOutlet(const PolygonList& fromOutlet, const WeaponPose& pose)
{
    const Point o = portOf(pose.kind).outlet;
    PolygonList local = fromOutlet;
    for (Polygon& polygon : local)
        for (Point& p : polygon)
            p = {p.x + o.x, p.y + o.y};
    return BotMaterial::world(local, pose);
}

struct FlameCase {
    std::string name;
    WeaponPose pose;
    PolygonList blockers;
};

inline WeaponPose standing(BotKind kind) { return {kind, {0, 0}, 0, 0, false, 1}; }

// Two wheel ellipses lying in the long jet, one half behind the other.
inline FlameCase twoEllipses()
{
    const WeaponPose pose{BotKind::rivet, {412.5, 288.25}, 0.7, 0, false, 1.5};
    return {"two-ellipses", pose,
            placedFromOutlet({ellipse({-1.5, 14}, 5, 3.2), ellipse({1.8, 25}, 6, 3.6)}, pose)};
}

// The wall saw's 64-point circle across the lance, wider than the cone, so the cone's sides clip it.
inline FlameCase sawCircle()
{
    const WeaponPose pose{BotKind::compass, {640, 500}, -0.3, 0, false, 1.5};
    return {"saw-circle", pose, placedFromOutlet({ContactGeometry::circle({0.4, 30}, 4, 64)}, pose)};
}

// A compass at the top rail aiming between the rail screws at the wall saw, with every piece of
// furniture, its own hulls and weapon, and eight wheel-sized debris bodies strewn along the jet.
inline FlameCase furnitureAndDebris()
{
    const platform::geometry::Size arena{1280, 800};
    const WeaponPose pose{BotKind::compass, {640, 650}, 0.05, 0.4, true, 1.5};
    PolygonList blockers =
        BotMaterial::world(BotMaterial::hulls(pose.kind, BotMaterial::HullSet::occlusion), pose);
    for (const Polygon& p : BotMaterial::world(BotMaterial::weapon(pose.kind, pose.spin), pose))
        blockers.push_back(p);
    for (const Point c : HazardLayout::screwCenters(arena))
        blockers.push_back(box(c.x - 56, c.y - 3, c.x + 56, c.y + 3));
    for (const Rect row : HazardLayout::spikeRows(arena))
        blockers.push_back(box(row.minX(), row.minY(), row.maxX(), row.minY() + 4));
    for (const HazardLayout::HammerAnchor& hammer : HazardLayout::hammers(arena)) {
        const Point p = hammer.pivot;
        const double c = std::cos(hammer.heading), s = std::sin(hammer.heading);
        // The head lies along the arm, 60 out from the pivot.
        Polygon head;
        for (const Point q : box(48, -14, 76, 14))
            head.push_back({p.x + c * q.x - s * q.y, p.y + s * q.x + c * q.y});
        blockers.push_back(head);
        blockers.push_back(box(p.x - 22, p.y - 22, p.x + 22, p.y + 22));
    }
    blockers.push_back(ContactGeometry::circle({652, 796}, 40, 64));
    const PolygonList debris =
        placedFromOutlet({ellipse({-1, 9}, 3.4, 2.2), ellipse({2.2, 15}, 3, 2), ellipse({-3, 21}, 3.6, 2.4),
                          ellipse({0.5, 27}, 2.8, 2.8), ellipse({3.8, 33}, 3.2, 2),
                          ellipse({-4.5, 38}, 3, 2.4), ellipse({1, 44}, 4, 2.2), ellipse({-2, 50}, 3.4, 2)},
                         pose);
    blockers.insert(blockers.end(), debris.begin(), debris.end());
    return {"furniture-and-debris", pose, blockers};
}

inline void dropRepeats(Polygon& polygon)
{
    auto same = [](Point a, Point b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= FlameWeapon::degenerateLength;
    };
    polygon.erase(std::unique(polygon.begin(), polygon.end(), same), polygon.end());
    while (polygon.size() > 1 && same(polygon.back(), polygon.front()))
        polygon.pop_back();
}

struct LiteralFlame {
    PolygonList pieces;
    // Arena area of the slivers the subtraction threw away on the way; the literal flame lacks at
    // most this much of the true one.
    double dropped = 0;
};

// The cut as first written down: the cone minus each blocker's overlap, then minus one shadow per
// overlap edge. `mended` skips zero-length cutter edges and cutters with next to no area; without it
// the cut can hand pieces back twice.
inline LiteralFlame literalExposed(const BotFlamePort& port, const WeaponPose& pose,
                                   std::span<const Polygon> blockers, bool mended = true)
{
    namespace cg = ContactGeometry;
    const Polygon cone = FlameWeapon::cone(port, pose.kind);
    if (cone.empty()) return {};
    const double ox = port.outlet.x, oy = port.outlet.y;
    const double apexY = oy - port.halfWidth / std::tan(port.halfAngle);
    const double farY = cone[2].y;
    auto usable = [&](Polygon& cutter) {
        if (mended) dropRepeats(cutter);
        return cutter.size() >= 3 && std::abs(cg::area(cutter)) > (mended ? FlameWeapon::degenerateArea : 0);
    };
    PolygonList flame{cone};
    double dropped = 0;
    auto cut = [&](const Polygon& cutter) {
        PolygonList next;
        for (const Polygon& piece : flame) {
            PolygonList parts = cg::subtract(piece, cutter);
            // Clipping by every cutter edge in turn leaves what the subtraction removed, whatever
            // the cutter's turn; the rest of the piece is either kept or dropped.
            double rest = cg::area(piece) - cg::area(cg::intersection(piece, cutter));
            for (const Polygon& part : parts)
                rest -= cg::area(part);
            dropped += rest;
            next.insert(next.end(), parts.begin(), parts.end());
        }
        flame = std::move(next);
    };
    auto project = [&](Point e) { return Point{ox + (e.x - ox) * (farY - apexY) / (e.y - apexY), farY}; };
    const double c = std::cos(pose.heading), s = std::sin(pose.heading);
    for (const Polygon& blocker : blockers) {
        Polygon local;
        for (const Point p : blocker) {
            const double dx = p.x - pose.origin.x, dy = p.y - pose.origin.y;
            local.push_back({(c * dx + s * dy) / pose.scale, (-s * dx + c * dy) / pose.scale});
        }
        Polygon overlap = cg::intersection(local, cone);
        if (!usable(overlap)) continue;
        cut(overlap);
        for (std::size_t i = 0; i < overlap.size(); ++i) {
            const Point start = overlap[i], end = overlap[(i + 1) % overlap.size()];
            Polygon shadow{start, end, project(end), project(start)};
            if (cg::area(shadow) < 0) std::reverse(shadow.begin(), shadow.end());
            if (!usable(shadow)) continue;
            cut(shadow);
        }
    }
    return {BotMaterial::world(flame, pose), dropped * pose.scale * pose.scale};
}

} // namespace clanktide::flames
