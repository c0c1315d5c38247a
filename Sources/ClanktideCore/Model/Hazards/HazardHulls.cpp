/*
 * Builds the outlines of the hammer, saw, screw and spike hazards as point lists. Shapes that
 * never change are made once, on first use, and kept in function statics; placing one then takes
 * only a turn or a shift of its stored points. Functions that return a new polygon or list wrap
 * versions that write into the caller's storage, so repeated calls can reuse the memory already
 * there.
 */
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "Platform/Geometry/Path.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace clanktide::HazardHulls {

using platform::geometry::Path;

// Compares sizes only, so the barrel's bounds may sit anywhere about its own origin.
static_assert(screwBarrelBounds.width() == HazardLayout::screwBarrelSize.width &&
              screwBarrelBounds.height() == HazardLayout::screwBarrelSize.height);

namespace {

// Passing the path through the shared vertex conversion samples the corner curves, drops a
// repeated closing point and makes the result counter-clockwise, as the clipping code expects.
Polygon roundedRectangle(Rect bounds, double radius)
{
    return ContactGeometry::vertices(Path::roundedRect(bounds, radius));
}

// The disc about the origin; adding a centre gives what `ContactGeometry::circle` gives there.
const std::array<Point, sawDiscPoints>& discOffsets()
{
    // The copy fills the array exactly, because the circle returns as many points as it is asked
    // for.
    static const std::array<Point, sawDiscPoints> offsets = [] {
        std::array<Point, sawDiscPoints> out;
        Polygon disc = ContactGeometry::circle({0, 0}, sawBladeRadius, sawDiscPoints);
        std::copy(disc.begin(), disc.end(), out.begin());
        return out;
    }();
    return offsets;
}

// The teeth of an unturned blade about its centre.
const PolygonList& restingTeeth()
{
    static const PolygonList teeth = [] {
        PolygonList out;
        for (int i = 0; i < sawToothCount; ++i) {
            const double a = sawToothAngle(i);
            // The extra quarter turn makes the tooth's local −y side face outwards: for tooth 0
            // the angle is 0, so local (0, −1) turns to (1, 0), away from the blade's centre.
            const double turn = a + std::numbers::pi / 2;
            const double c = std::cos(turn), s = std::sin(turn);
            const Point at{sawToothDistance * std::cos(a), sawToothDistance * std::sin(a)};
            Polygon tooth;
            for (Point q : sawTooth())
                tooth.push_back({q.x * c - q.y * s + at.x, q.x * s + q.y * c + at.y});
            out.push_back(std::move(tooth));
        }
        return out;
    }();
    return teeth;
}

// An axis-aligned box from its lower left, counter-clockwise.
void corners(double x0, double y0, double x1, double y1, Polygon& into)
{
    into.resize(4);
    into[0] = {x0, y0};
    into[1] = {x1, y0};
    into[2] = {x1, y1};
    into[3] = {x0, y1};
}

} // namespace

const Polygon& hammerHead()
{
    static const Polygon head = roundedRectangle(hammerHeadBounds, hammerHeadCornerRadius);
    return head;
}

Polygon hammerPad(Point pivot)
{
    Polygon pad;
    hammerPad(pivot, pad);
    return pad;
}

// The pad is centred on the pivot and takes no angle, so it stays aligned with the axes.
void hammerPad(Point pivot, Polygon& into)
{
    const double h = hammerPadHalfSide;
    const Rect square{pivot.x - h, pivot.y - h, 2 * h, 2 * h};
    corners(square.minX(), square.minY(), square.maxX(), square.maxY(), into);
}

const Polygon& sawTooth()
{
    static const Polygon tooth = roundedRectangle(sawToothBounds, sawToothCornerRadius);
    return tooth;
}

// Measured from the tooth's own origin over its outline points, so the value holds however the
// tooth is turned.
double sawToothRadius()
{
    static const double radius = [] {
        double farthest = 0;
        for (Point q : sawTooth())
            farthest = std::max(farthest, std::hypot(q.x, q.y));
        return farthest;
    }();
    return radius;
}

// The product with π comes first, which makes the division by the count a floating-point one.
double sawToothAngle(int i) { return 2 * std::numbers::pi * i / sawToothCount; }

Polygon sawDisc(Point center)
{
    Polygon disc;
    sawDisc(center, disc);
    return disc;
}

// Blade rotation is left out: the disc keeps the same points at every angle.
void sawDisc(Point center, Polygon& into)
{
    const auto& offsets = discOffsets();
    into.resize(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
        into[k] = {center.x + offsets[k].x, center.y + offsets[k].y};
}

PolygonList sawCuttingMaterial(Point center, double bladeRotation)
{
    PolygonList material;
    sawCuttingMaterial(center, bladeRotation, material);
    return material;
}

void sawCuttingMaterial(Point center, double bladeRotation, PolygonList& into)
{
    // These teeth already stand at their distance from the blade's centre, so one rotation about
    // the origin carries them round and turns them together. The centre must be added after that
    // rotation, or the saw itself would swing about the arena's origin.
    const PolygonList& teeth = restingTeeth();
    // Entry 0 is the disc and entry 1 + t is tooth t, the same at every rotation. Resizing also
    // drops entries left over from a longer list.
    into.resize(1 + teeth.size());
    sawDisc(center, into[0]);
    const double c = std::cos(bladeRotation), s = std::sin(bladeRotation);
    for (std::size_t t = 0; t < teeth.size(); ++t) {
        const Polygon& tooth = teeth[t];
        Polygon& out = into[1 + t];
        out.resize(tooth.size());
        for (std::size_t k = 0; k < tooth.size(); ++k) {
            const Point q = tooth[k];
            out[k] = {q.x * c - q.y * s + center.x, q.x * s + q.y * c + center.y};
        }
    }
}

const Polygon& screwBarrel()
{
    static const Polygon barrel = roundedRectangle(screwBarrelBounds, screwBarrelCornerRadius);
    return barrel;
}

PolygonList screwCuttingMaterial(Point position)
{
    PolygonList material;
    screwCuttingMaterial(position, material);
    return material;
}

void screwCuttingMaterial(Point position, PolygonList& into)
{
    const Polygon& barrel = screwBarrel();
    // The barrel is a single piece, but it comes as a list like the saw's material; anything else
    // the list held is removed.
    into.resize(1);
    Polygon& out = into[0];
    out.resize(barrel.size());
    for (std::size_t k = 0; k < barrel.size(); ++k)
        out[k] = {barrel[k].x + position.x, barrel[k].y + position.y};
}

Polygon spikeSolidStrip(Rect row)
{
    Polygon strip;
    spikeSolidStrip(row, strip);
    return strip;
}

void spikeSolidStrip(Rect row, Polygon& into)
{
    // The strip lies outside the row, against its lower edge: a row with minimum y 100 gives a box
    // from 100 minus the strip height up to 100, as wide as the row.
    corners(row.minX(), row.minY() - spikeStripHeight, row.maxX(), row.minY(), into);
}

} // namespace clanktide::HazardHulls
