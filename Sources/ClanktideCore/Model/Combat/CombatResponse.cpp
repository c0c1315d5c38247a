#include "ClanktideCore/Model/Combat/CombatResponse.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace clanktide::CombatResponse {

using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

constexpr double pi = std::numbers::pi;

// Blueprint machines take their mechanism's push; the two side-cutting saws push at half strength.
constexpr std::array<double, BotKind::count> impulses{
    75, 95, 65, 115, 130, 75, 115, 95, 110, 55, 145, 100, 30, 32.5, 55,
};

// The keel's disc turns about a pivot behind the centre; the other legacy weapons about the centre.
constexpr Point keelDiscPivot{0, -34};

// The velocity at offset r of a rigid turn at `rate` radians per second.
Vector turning(double rate, Vector r) { return {-r.dy * rate, r.dx * rate}; }

struct MotionVelocity {
    double phase;
    double phaseVelocity;
    Vector r;

    Vector operator()(const BotPartMotion::Spin& m) const { return turning(phaseVelocity * m.multiplier, r); }
    Vector operator()(const BotPartMotion::Orbit& m) const
    {
        double sine = std::sin(pi * phase);
        double theta = m.from + (m.to - m.from) * (sine * sine);
        double thetaRate = phaseVelocity * pi * (m.to - m.from) * std::sin(2 * pi * phase);
        double totalRate = phaseVelocity * 2 * pi * m.turns + thetaRate;
        // The arm's own swing carries the pivot of the part; the part turns on top of it.
        Vector arm{-m.offset.x * std::sin(theta) - m.offset.y * std::cos(theta),
                   m.offset.x * std::cos(theta) - m.offset.y * std::sin(theta)};
        return arm * thetaRate + turning(totalRate, r);
    }
    template <typename Other> Vector operator()(const Other&) const { return {}; }
};

} // namespace

double normalImpulse(BotKind kind) { return impulses[kind.index()]; }

Vector materialVelocity(BotKind kind, double phase, double phaseVelocity, Point localPoint)
{
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) {
        Point pivot = kind == BotKind::keel ? keelDiscPivot : Point{};
        return turning(phaseVelocity, localPoint - pivot);
    }

    PolygonList posed;
    for (const BotPartSpec& part : blueprint->parts()) {
        if (!part.isDamaging) continue;
        BotPartPose pose = part.pose(phase);
        posed.resize(part.polygons.size());
        part.posePolygons(pose, posed);
        bool inside = std::any_of(posed.begin(), posed.end(), [&](const Polygon& polygon) {
            return polygon.size() >= 3 && ContactGeometry::contains(localPoint, polygon);
        });
        if (inside)
            return std::visit(MotionVelocity{phase, phaseVelocity, localPoint - pose.position},
                              part.motion.value);
    }
    return {};
}

double tipRise(double phase)
{
    const BotBlueprint* blueprint = BotKind(BotKind::jackknife).blueprint();
    if (!blueprint) missingMachine("the blueprint catalogue", BotKind::jackknife);
    for (const BotPartSpec& part : blueprint->parts()) {
        if (part.id != "plate") continue;
        double s = part.pose(phase).yScale;
        return flipReach * std::sqrt(std::max(1 - s * s, 0.0));
    }
    modelFailure("the jackknife blueprint has no \"plate\" part");
}

} // namespace clanktide::CombatResponse
