#include "ClanktideCore/Match/GearContact.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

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

struct Targets {
    std::vector<DamageMaterial> materials;
    // Each target's bounding circle in the machine's frame, unscaled.
    std::vector<Point> centres;
    std::vector<double> radii;
};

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
    t.materials = std::move(materials);
    return t;
}

const Targets& freshTargets(BotKind kind)
{
    static const auto table = [] {
        std::array<Targets, BotKind::count> all;
        for (BotKind k : BotKind::allCases())
            all[k.index()] = bounded(ComponentMaterial::targets(CombatantSystemsState(k)));
        return all;
    }();
    return table[kind.index()];
}

// Kept between calls: a slice tests one probe or two, and they stay the same size.
PolygonList& scratch()
{
    static thread_local PolygonList material(1);
    return material;
}

std::optional<WeaponContact> firstContact(const Match& m, const PolygonList& material, Point centre,
                                          double reach, CombatantSlot slot)
{
    const CombatantSystemsState& systems = m.systems(slot);
    std::optional<Targets> damaged;
    if (!systems.detachedComponentIDs.empty()) damaged = bounded(ComponentMaterial::targets(systems));
    const Targets& targets = damaged ? *damaged : freshTargets(systems.kind);

    const WeaponPose pose = currentPose(m.bot(slot));
    const double cs = std::cos(pose.heading) * pose.scale, ss = std::sin(pose.heading) * pose.scale;
    for (std::size_t j = 0; j < targets.materials.size(); ++j) {
        const Point c = targets.centres[j];
        const Point at{pose.origin.x + cs * c.x - ss * c.y, pose.origin.y + ss * c.x + cs * c.y};
        if (std::hypot(at.x - centre.x, at.y - centre.y) >
            targets.radii[j] * pose.scale + reach + boundMargin)
            continue;
        if (auto contact = WeaponHit::contact(material, {&targets.materials[j], 1}, pose, 1)) return contact;
    }
    return std::nullopt;
}

} // namespace

std::optional<WeaponContact> gearContact(const Match& m, const Polygon& probe, Point centre, double reach,
                                         CombatantSlot slot)
{
    PolygonList& material = scratch();
    material[0] = probe;
    return firstContact(m, material, centre, reach, slot);
}

std::optional<WeaponContact> circleContact(const Match& m, Point centre, double radius, CombatantSlot slot)
{
    static const auto unit = [] {
        std::array<Point, circlePoints> points;
        for (int i = 0; i < circlePoints; ++i) {
            const double theta = 2 * std::numbers::pi * i / circlePoints;
            points[std::size_t(i)] = {std::cos(theta), std::sin(theta)};
        }
        return points;
    }();
    PolygonList& material = scratch();
    material[0].resize(circlePoints);
    for (std::size_t i = 0; i < unit.size(); ++i)
        material[0][i] = {centre.x + radius * unit[i].x, centre.y + radius * unit[i].y};
    return firstContact(m, material, centre, radius, slot);
}

} // namespace clanktide
