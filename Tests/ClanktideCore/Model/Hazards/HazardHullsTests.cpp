/*
 * Checks the outlines that hazards use for contact and cutting. Fixed shapes for the hammer head,
 * saw tooth and screw barrel are built around the origin, and the cutting material functions place
 * them at a hazard's centre, turning the teeth with the blade. Results are compared with
 * ContactGeometry's own flattening, or with the placement worked out again here. The saw and screw
 * functions come in two forms, one returning a list and one refilling the caller's list, and both
 * must agree point for point.
 */
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Geometry/Path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace clanktide;
namespace hulls = clanktide::HazardHulls;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double tolerance = 1e-9;

Rect boundsOf(const Polygon& polygon)
{
    // The null rectangle is the neutral start for a union; starting from a zero rectangle would
    // pull the origin into the bounds.
    Rect r = Rect::null();
    for (Point p : polygon)
        r = r.united(p);
    return r;
}

// The plain mean of the vertices equals the centre here because the tooth outline is symmetric.
// The polygon must not be empty, since its size is the divisor.
Point centroid(const Polygon& polygon)
{
    Point sum{0, 0};
    for (Point p : polygon)
        sum = {sum.x + p.x, sum.y + p.y};
    return {sum.x / polygon.size(), sum.y / polygon.size()};
}

} // namespace

TEST(HazardHulls, RoundedOutlinesAreTheSharedFlatteningOfTheirRectangles)
{
    struct Case {
        const char* name;
        const Polygon& polygon;
        Rect bounds;
        double radius;
    };
    const Case cases[] = {
        {"hammer head", hulls::hammerHead(), {-10, -18, 20, 36}, 2},
        {"saw tooth", hulls::sawTooth(), {-2.5, -4, 5, 8}, 0.5},
        {"screw barrel", hulls::screwBarrel(), {-56, -9, 112, 18}, 3},
    };
    for (const Case& c : cases) {
        // The match is exact, with no tolerance, so both sides have to go through the same
        // flattening steps in the same order.
        EXPECT_EQ(c.polygon, ContactGeometry::vertices(Path::roundedRect(c.bounds, c.radius))) << c.name;
        // A positive signed area means counter-clockwise winding.
        EXPECT_GT(ContactGeometry::area(c.polygon), 0) << c.name << " runs counter-clockwise";
        // Rounding the corners must not shrink the shape: the straight parts of the sides still
        // reach all four edges of the rectangle.
        Rect spans = boundsOf(c.polygon);
        EXPECT_NEAR(spans.minX(), c.bounds.minX(), tolerance) << c.name;
        EXPECT_NEAR(spans.minY(), c.bounds.minY(), tolerance) << c.name;
        EXPECT_NEAR(spans.maxX(), c.bounds.maxX(), tolerance) << c.name;
        EXPECT_NEAR(spans.maxY(), c.bounds.maxY(), tolerance) << c.name;
    }
    // Equal addresses show that repeated calls hand out one object, which lets the table above
    // hold references instead of copies.
    EXPECT_EQ(&hulls::hammerHead(), &hulls::hammerHead()) << "built once";
}

TEST(HazardHulls, ToothRadiusIsTheFarthestToothVertex)
{
    // A corner arc is centred at (2, 3.5) with radius 0.5, so its farthest point lies about 4.031
    // + 0.5 = 4.531 from the origin, between the two limits below.
    double farthest = 0;
    for (Point q : hulls::sawTooth())
        farthest = std::max(farthest, std::hypot(q.x, q.y));
    EXPECT_EQ(hulls::sawToothRadius(), farthest);
    // Corners rounded by 0.5 keep it just inside the corner's 4.717.
    EXPECT_GT(hulls::sawToothRadius(), 4.4);
    EXPECT_LT(hulls::sawToothRadius(), std::hypot(2.5, 4));
}

TEST(HazardHulls, SawDiscIsTheToolkitsCircle)
{
    for (Point center : {Point{0, 0}, Point{1228, 400}, Point{-3.25, 17.5}})
        EXPECT_EQ(hulls::sawDisc(center), ContactGeometry::circle(center, 22, 64));
}

TEST(HazardHulls, SawCuttingMaterialIsTheDiscThenTwelveTeethTurnedWithTheBlade)
{
    const Point center{300, 200};
    const PolygonList rest = hulls::sawCuttingMaterial(center, 0);
    ASSERT_EQ(rest.size(), 13u);
    EXPECT_EQ(rest[0], hulls::sawDisc(center));
    for (int i = 0; i < 12; ++i) {
        // Teeth sit 30 degrees apart, with tooth 0 on the positive x side. Their centres are 26
        // out and they are 8 long, so each spans 22 to 30 and starts at the rim of the disc.
        const double a = 2 * pi * i / 12;
        Point c = centroid(rest[1 + i]);
        EXPECT_NEAR(c.x, center.x + 26 * std::cos(a), 1e-9) << "tooth " << i;
        EXPECT_NEAR(c.y, center.y + 26 * std::sin(a), 1e-9) << "tooth " << i;
        // The tooth's long side points out from the centre: its tip stands 30 out.
        double reach = 0;
        // Projecting each vertex on the tooth's own direction measures how far it reaches outward.
        // A tooth lying sideways would reach only 26 + 2.5 = 28.5.
        for (Point p : rest[1 + i])
            reach = std::max(reach, (p.x - center.x) * std::cos(a) + (p.y - center.y) * std::sin(a));
        EXPECT_NEAR(reach, 30, 1e-9) << "tooth " << i;
    }

    const double turn = 0.7;
    const PolygonList turned = hulls::sawCuttingMaterial(center, turn);
    ASSERT_EQ(turned.size(), 13u);
    EXPECT_EQ(turned[0], rest[0]) << "the disc is round";
    // Every vertex is turned about the saw's centre and compared by index, so a turn must also
    // keep the order of teeth and of points.
    for (std::size_t t = 1; t < 13; ++t)
        for (std::size_t k = 0; k < rest[t].size(); ++k) {
            const Point q{rest[t][k].x - center.x, rest[t][k].y - center.y};
            EXPECT_NEAR(turned[t][k].x, center.x + q.x * std::cos(turn) - q.y * std::sin(turn), 1e-9);
            EXPECT_NEAR(turned[t][k].y, center.y + q.x * std::sin(turn) + q.y * std::cos(turn), 1e-9);
        }
}

TEST(HazardHulls, CallerListFormsGiveTheSamePointsInTheSameStorage)
{
    PolygonList saw, screw;
    hulls::sawCuttingMaterial({10, 20}, 1.5, saw);
    // The addresses are taken after the first fill. If the second call replaced the inner vectors
    // instead of overwriting their points, these would no longer match.
    const Point* discStorage = saw[0].data();
    const Point* lastTooth = saw[12].data();
    hulls::sawCuttingMaterial({40, 50}, -2, saw);
    EXPECT_EQ(saw, hulls::sawCuttingMaterial({40, 50}, -2));
    EXPECT_EQ(saw[0].data(), discStorage);
    EXPECT_EQ(saw[12].data(), lastTooth);

    hulls::screwCuttingMaterial({1, 2}, screw);
    const Point* barrelStorage = screw[0].data();
    hulls::screwCuttingMaterial({300, 650}, screw);
    EXPECT_EQ(screw, hulls::screwCuttingMaterial({300, 650}));
    EXPECT_EQ(screw[0].data(), barrelStorage);
}

TEST(HazardHulls, ScrewMaterialIsTheBarrelMovedToTheScrew)
{
    const PolygonList material = hulls::screwCuttingMaterial({300, 650});
    ASSERT_EQ(material.size(), 1u);
    ASSERT_EQ(material[0].size(), hulls::screwBarrel().size());
    for (std::size_t k = 0; k < material[0].size(); ++k) {
        // The screw is only shifted, without any turn, so the sums can be compared exactly.
        EXPECT_EQ(material[0][k].x, hulls::screwBarrel()[k].x + 300);
        EXPECT_EQ(material[0][k].y, hulls::screwBarrel()[k].y + 650);
    }
    Rect spans = boundsOf(material[0]);
    // The barrel spans 56 to each side and 9 up and down, so a screw at (300, 650) must stay
    // within 244 to 356 and 641 to 659.
    EXPECT_GE(spans.minX(), 244);
    EXPECT_LE(spans.maxX(), 356);
    EXPECT_GE(spans.minY(), 641);
    EXPECT_LE(spans.maxY(), 659);
}

TEST(HazardHulls, SquaresAndStripsRunCounterClockwiseFromTheLowerLeft)
{
    // The pad is a square reaching 22 from its centre: 32 - 22 = 10 and 768 + 22 = 790.
    EXPECT_EQ(hulls::hammerPad({32, 768}), (Polygon{{10, 746}, {54, 746}, {54, 790}, {10, 790}}));
    // The solid strip lies under the row, from its lower edge at 200 down 6 to 194, and keeps the
    // row's full width.
    EXPECT_EQ(hulls::spikeSolidStrip({100, 200, 96, 14}),
              (Polygon{{100, 194}, {196, 194}, {196, 200}, {100, 200}}));
    // A row given with a negative size is read standardised.
    EXPECT_EQ(hulls::spikeSolidStrip({196, 214, -96, -14}),
              (Polygon{{100, 194}, {196, 194}, {196, 200}, {100, 200}}));
}
