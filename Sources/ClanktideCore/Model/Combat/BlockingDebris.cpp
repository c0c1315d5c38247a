/*
 * Moves fallen machine parts across the arena and copies them out for drawing and blocking. Each
 * advance ages a body, slides its outline by the step keptInside allows, then applies friction,
 * and only after all have moved are expired bodies erased. The read methods change nothing and
 * keep the order of bodies.
 */
#include "ClanktideCore/Model/Combat/BlockingDebris.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

namespace {

// The step shortened so the body's outline stays within the field; a body without points slides
// freely.
Vector keptInside(const BlockingDebris::Body& body, Vector step, Rect field)
{
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    bool any = false;
    for (const Polygon& polygon : body.polygons)
        for (const Point p : polygon) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            any = true;
        }
    if (!any) return step;
    // The step is held to the room left on each side: an outline from x 10 to 20 in a field from 0
    // to 100 may move by −10 to 80. The upper limit is applied last, so an outline wider than the
    // field lines up with the maximum edge.
    return {std::min(std::max(step.dx, field.minX() - minX), field.maxX() - maxX),
            std::min(std::max(step.dy, field.minY() - minY), field.maxY() - maxY)};
}

} // namespace

void BlockingDebris::advance(double dt, Rect field)
{
    // Written as a negated test so that NaN is turned away too.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    for (Body& body : bodies) {
        body.remaining -= dt;
        const Vector step = keptInside(body, body.velocity * dt, field);
        for (Polygon& polygon : body.polygons)
            for (Point& p : polygon)
                p = {p.x + step.dx, p.y + step.dy};
        const double speed = body.velocity.length();
        // Friction scales the vector and so keeps its direction: at speed 30 and dt 0.1 the factor
        // is (30 − 9) / 30 = 0.7. The outer test keeps a resting body from dividing by zero.
        body.velocity = speed > 0 ? body.velocity * (std::max(speed - friction * dt, 0.0) / speed) : Vector{};
    }
    std::erase_if(bodies, [](const Body& body) { return body.remaining <= 0; });
}

PolygonList BlockingDebris::polygons() const
{
    PolygonList all;
    for (const Body& body : bodies)
        all.insert(all.end(), body.polygons.begin(), body.polygons.end());
    return all;
}

std::vector<DebrisSnapshot> BlockingDebris::snapshots() const
{
    std::vector<DebrisSnapshot> out;
    snapshots(out);
    return out;
}

void BlockingDebris::snapshots(std::vector<DebrisSnapshot>& into) const
{
    into.resize(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& body = bodies[i];
        DebrisSnapshot& view = into[i];
        view.id = body.id;
        view.componentID = body.componentID;
        // Copy assignment reuses the storage of outlines no larger than before.
        view.polygons = body.polygons;
        view.opacity = std::clamp(body.remaining, 0.0, 1.0);
        view.material = body.material;
        view.finishID = body.finishID;
    }
}

} // namespace clanktide
