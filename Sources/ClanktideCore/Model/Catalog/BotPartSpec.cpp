/*
 * Poses the parts of blueprint machines and bounds their movement. A phase first becomes a stroke,
 * pose turns both into a position, rotation and y scale, and posePolygons applies these to the
 * resting outlines. sweepRadius and maxPointSpeedPerPhase rest on the same motion formulas without
 * stepping through phases, so a change to a formula in pose has to be carried over to both. Each
 * of the three visitors must handle every motion alternative, or std::visit does not compile.
 */
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::Point;

namespace {

constexpr double pi = std::numbers::pi;

double distance(double x, double y) { return std::hypot(x, y); }

Point turned(Point p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The largest value of `f` over every point of every polygon; 0 without points.
template <typename F> double largestOverPoints(const PolygonList& polygons, F f)
{
    double largest = 0;
    for (const Polygon& polygon : polygons)
        for (Point v : polygon)
            largest = std::max(largest, f(v));
    return largest;
}

// Turning about the pivot keeps this distance, and no point inside a polygon lies farther out than
// its farthest corner, so looking at the corners is enough.
double reach(const PolygonList& polygons)
{
    return largestOverPoints(polygons, [](Point v) { return distance(v.x, v.y); });
}

} // namespace

double BotPartSpec::stroke(double phase)
{
    // Written as a negation so that NaN is caught along with negative phases.
    if (!(phase >= 0)) return 0;
    // Phase 0.25 gives sin²(45°) = 0.5, phase 0.5 gives 1, and from 1 on the stroke stays
    // practically 0.
    const double s = std::sin(pi * std::min(phase, 1.0));
    return s * s;
}

BotPartPose BotPartSpec::pose(double phase, double b) const
{
    struct Posing {
        double phase;
        double b;
        Point pivot;

        BotPartPose operator()(const BotPartMotion::Spin& m) const
        {
            return {pivot, phase * m.multiplier + m.offset, 1};
        }
        BotPartPose operator()(const BotPartMotion::Axle& m) const
        {
            return {{pivot.x, pivot.y + m.travel * std::cos(phase + m.offset)}, 0, 1};
        }
        BotPartPose operator()(const BotPartMotion::Swing& m) const
        {
            return {pivot, m.from + b * (m.to - m.from), 1};
        }
        BotPartPose operator()(const BotPartMotion::Lift& m) const
        {
            return {pivot, 0, 1 - b * m.shortening};
        }
        BotPartPose operator()(const BotPartMotion::Orbit& m) const
        {
            // The arm swings by the stroke, while the part also turns on it by the raw phase. With
            // offset (0, 10), from 0, to π/2 and phase 0.5, the stroke is 1 and the arm ends at
            // (−10, 0) from the pivot.
            const double a = m.from + b * (m.to - m.from);
            const Point arm = turned(m.offset, a);
            return {{pivot.x + arm.x, pivot.y + arm.y}, a + 2 * pi * phase * m.turns, 1};
        }
        BotPartPose operator()(const BotPartMotion::Fixed&) const { return {pivot, 0, 1}; }
    };
    return std::visit(Posing{phase, b, pivot}, motion.value);
}

void BotPartSpec::posePolygons(const BotPartPose& pose, std::span<Polygon> into) const
{
    const double c = std::cos(pose.rotation);
    const double s = std::sin(pose.rotation);
    const double k = pose.yScale;
    const Point q = pose.position;
    for (std::size_t i = 0; i < polygons.size() && i < into.size(); ++i) {
        const Polygon& source = polygons[i];
        Polygon& target = into[i];
        target.resize(source.size());
        for (std::size_t j = 0; j < source.size(); ++j) {
            const Point p = source[j];
            // The y scale applies before the turn: with k 0.5 and a quarter turn, (0, 10) lands at
            // (−5, 0) from q.
            target[j] = {q.x + (p.x * c - k * p.y * s), q.y + (p.x * s + k * p.y * c)};
        }
    }
}

PolygonList BotPartSpec::polygonsAt(double phase) const
{
    PolygonList result(polygons.size());
    posePolygons(pose(phase), result);
    return result;
}

double BotPartSpec::sweepRadius() const
{
    const Point p = pivot;
    const double pivotDistance = distance(p.x, p.y);
    struct Sweep {
        const BotPartSpec& part;
        Point p;
        double pivotDistance;

        double operator()(const BotPartMotion::Spin&) const { return reach(part.polygons) + pivotDistance; }
        double operator()(const BotPartMotion::Swing&) const { return reach(part.polygons) + pivotDistance; }
        double operator()(const BotPartMotion::Axle& m) const
        {
            const double t = std::abs(m.travel);
            // The distance is largest at one end of the shift, so checking −t and +t covers every
            // phase and offset.
            return largestOverPoints(part.polygons, [&](Point v) {
                return std::max(distance(p.x + v.x, p.y + v.y - t), distance(p.x + v.x, p.y + v.y + t));
            });
        }
        double operator()(const BotPartMotion::Lift& m) const
        {
            // Both ends of the lift count, as shrinking can move a point outwards: with pivot y
            // 20, local y −10 and shortening 0.5, the point's y goes from 10 to 15.
            return largestOverPoints(part.polygons, [&](Point v) {
                return std::max(distance(p.x + v.x, p.y + v.y),
                                distance(p.x + v.x, p.y + (1 - m.shortening) * v.y));
            });
        }
        double operator()(const BotPartMotion::Orbit& m) const
        {
            return reach(part.polygons) + pivotDistance + distance(m.offset.x, m.offset.y);
        }
        double operator()(const BotPartMotion::Fixed&) const
        {
            return largestOverPoints(part.polygons, [&](Point v) { return distance(p.x + v.x, p.y + v.y); });
        }
    };
    return std::visit(Sweep{*this, p, pivotDistance}, motion.value);
}

double BotPartSpec::maxPointSpeedPerPhase() const
{
    struct Speed {
        const BotPartSpec& part;

        double operator()(const BotPartMotion::Spin& m) const
        {
            return reach(part.polygons) * std::abs(m.multiplier);
        }
        double operator()(const BotPartMotion::Axle& m) const { return std::abs(m.travel); }
        double operator()(const BotPartMotion::Swing& m) const
        {
            // The slope of sin²(π·phase) is π·sin(2π·phase), at most π, which is where the factor
            // π here and in the lift and orbit cases comes from.
            return reach(part.polygons) * pi * std::abs(m.to - m.from);
        }
        double operator()(const BotPartMotion::Lift& m) const
        {
            const double tallest = largestOverPoints(part.polygons, [](Point v) { return std::abs(v.y); });
            return std::abs(m.shortening) * pi * tallest;
        }
        double operator()(const BotPartMotion::Orbit& m) const
        {
            const double swept = std::abs(m.to - m.from);
            // The arm's swing carries the whole part along; the part's own rotation adds that
            // swing again at its reach, plus 2π for each turn.
            return distance(m.offset.x, m.offset.y) * pi * swept +
                   reach(part.polygons) * (2 * pi * std::abs(m.turns) + pi * swept);
        }
        double operator()(const BotPartMotion::Fixed&) const { return 0; }
    };
    return std::visit(Speed{*this}, motion.value);
}

} // namespace clanktide
