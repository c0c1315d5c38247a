/*
 * Checks which part of a flame stays visible when blockers stand in its cone and cast shadows away
 * from the cone's apex. Simple shapes are compared with areas worked out by hand, and harder
 * scenes with the slow literal cut from the support header. The area helpers tie these together: a
 * result should cover the same region as the reference, cover it once, and consist of convex
 * counter-clockwise pieces. Further tests feed in ports, poses and blockers at the limits of
 * double, where the result must be empty or stay within the cone.
 */
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "FlameWeaponSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace clanktide {
namespace {

namespace cg = ContactGeometry;
using namespace flames;

// Areas are signed, so a clockwise piece would lower the sum.
double totalArea(const PolygonList& pieces)
{
    double sum = 0;
    for (const Polygon& p : pieces)
        sum += cg::area(p);
    return sum;
}

// Area shared by two lists of convex counter-clockwise pieces, each list without overlap of its own.
// B's pieces do the clipping, so they must be free of repeated and backtracking points.
double sharedArea(const PolygonList& a, const PolygonList& b)
{
    double sum = 0;
    // Each pair is clamped at zero so that a degenerate intersection with a slightly negative area
    // cannot cancel a real overlap.
    for (const Polygon& p : a)
        for (const Polygon& q : b)
            sum += std::max(cg::area(cg::intersection(p, q)), 0.0);
    return sum;
}

// Sums the overlap of each pair once. A region under three pieces counts three times, so the
// result is a measure of double cover and not the area of the doubled region.
double selfOverlap(const PolygonList& pieces)
{
    double sum = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            sum += std::max(cg::area(cg::intersection(pieces[i], pieces[j])), 0.0);
    return sum;
}

// Areas of 10 and 9 sharing 8 differ by 10 + 9 - 16 = 3. This holds only if neither list overlaps
// itself, so callers check selfOverlap as well, and they pass the flame as b because b does the
// clipping.
double symmetricDifference(const PolygonList& a, const PolygonList& b)
{
    return totalArea(a) + totalArea(b) - 2 * sharedArea(a, b);
}

// Walks each corner with wrap-around and rejects a right turn. The small tolerance lets collinear
// points through, and a polygon of fewer than three points fails at the end.
bool convexCounterClockwise(const Polygon& p)
{
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        if ((b - a).cross(c - b) < -1e-9) return false;
    }
    return n >= 3 && cg::area(p) > 0;
}

bool covered(Point point, const PolygonList& pieces)
{
    for (const Polygon& p : pieces)
        if (cg::contains(point, p)) return true;
    return false;
}

// A plain port at the origin, so expected shapes can be worked out by hand.
BotFlamePort plainPort(double halfAngleDegrees = 10)
{
    // The cone is 2 wide at y = 0 and each side moves out by tan(halfAngle) per unit of y. At 10
    // degrees its sides meet about 5.67 behind the outlet.
    BotFlamePort port;
    port.id = "test.secondary.flame";
    port.outlet = {0, 0};
    port.halfWidth = 1;
    port.halfAngle = halfAngleDegrees * std::numbers::pi / 180;
    return port;
}

// Origin zero, no turn and scale 1, so local and arena coordinates are the same in the tests that
// use it.
const WeaponPose rivetAtRest = standing(BotKind::rivet);

TEST(FlameWeaponTest, OnlyFlameMachinesHaveAFlame)
{
    for (const BotKind kind : BotKind::allCases()) {
        const bool flame = kind == BotKind::splitjaw || kind == BotKind::rivet || kind == BotKind::compass;
        EXPECT_EQ(FlameWeapon::length(kind).has_value(), flame) << kind.rawValue();
        // The same port goes to each kind, so an empty result comes from the kind alone.
        EXPECT_EQ(FlameWeapon::exposed(plainPort(), standing(kind), {}).empty(), !flame) << kind.rawValue();
    }
    // The same numbers as the last field of these kinds' flame profiles. A profile exists for the
    // other kinds too, but they have no length here.
    EXPECT_EQ(FlameWeapon::length(BotKind::splitjaw), 28);
    EXPECT_EQ(FlameWeapon::length(BotKind::rivet), 40);
    EXPECT_EQ(FlameWeapon::length(BotKind::compass), 56);
}

TEST(FlameWeaponTest, UnblockedFlameIsTheConePlacedByThePose)
{
    const BotFlamePort& port = portOf(BotKind::compass);
    const WeaponPose pose{BotKind::compass, {300, 200}, 2.1, 0, false, 1.5};
    const Polygon cone = FlameWeapon::cone(port, BotKind::compass);
    // Half the width at the far edge: the port's half width of 1 plus what the side gains over a
    // reach of 56. The corner order below matters too, as the literal cut reads the far edge from
    // the third corner.
    const double spread = 1 + 56 * std::tan(port.halfAngle);
    const Point o = port.outlet;
    EXPECT_EQ(cone,
              (Polygon{{o.x - 1, o.y}, {o.x + 1, o.y}, {o.x + spread, o.y + 56}, {o.x - spread, o.y + 56}}));

    const PolygonList flame = FlameWeapon::exposed(port, pose, {});
    ASSERT_EQ(flame.size(), 1u);
    const Polygon placed = BotMaterial::world(PolygonList{cone}, pose)[0];
    ASSERT_EQ(flame[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(flame[0][i].x, placed[i].x, 1e-9);
        EXPECT_NEAR(flame[0][i].y, placed[i].y, 1e-9);
    }
}

TEST(FlameWeaponTest, PortOrPoseThatCannotMakeAConeGivesNothing)
{
    const Polygon blocker = box(-1, 5, 1, 6);
    // At 0 degrees the sides never meet, and at 90 the apex falls onto the outlet line, so neither
    // gives a usable cone.
    for (const double halfAngle : {0.0, -5.0, 90.0, double(NAN)}) {
        EXPECT_TRUE(FlameWeapon::exposed(plainPort(halfAngle), rivetAtRest, {}).empty()) << halfAngle;
    }
    BotFlamePort flat = plainPort();
    flat.halfWidth = 0;
    EXPECT_TRUE(FlameWeapon::exposed(flat, rivetAtRest, {}).empty());
    // A blocker is passed here because bringing its arena points back into the machine's frame
    // depends on the scale.
    for (const double scale : {0.0, -1.0, double(INFINITY), double(NAN)}) {
        WeaponPose pose = rivetAtRest;
        pose.scale = scale;
        EXPECT_TRUE(FlameWeapon::exposed(plainPort(), pose, {&blocker, 1}).empty()) << scale;
    }
}

TEST(FlameWeaponTest, SquareAcrossTheAxisShadowsTheWedgeBehindIt)
{
    const BotFlamePort port = plainPort();
    const double k = std::tan(port.halfAngle);
    const double apexY = -1 / k;
    const Polygon square = box(-2, 10, 2, 14);
    const PolygonList flame = FlameWeapon::exposed(port, rivetAtRest, {&square, 1});

    // Blocked: the wedge between the rays through the square's near corners, from y 10 to the far edge.
    const double near = 10 - apexY, far = 40 - apexY;
    // The shadow is 4 wide at distance near from the apex and widens in proportion, so its area is
    // the integral of 4t / near from near to far, about 234.9 of the cone's 362.1. This needs the
    // near corners at x = 2 to lie inside the cone, which is about 2.76 wide on each side at y =
    // 10.
    const double blocked = 4 / near * (far * far - near * near) / 2;
    const double cone = (2 + 40 * k) * 40;
    EXPECT_NEAR(totalArea(flame), cone - blocked, 1e-9);
    EXPECT_NEAR(selfOverlap(flame), 0, 1e-12);

    // A fraction of 1 or -1 lies on the ray through a near corner, so 0.98 tests just inside the
    // shadow's edge.
    auto behind = [&](double y, double fraction) { return Point{2 * fraction * (y - apexY) / near, y}; };
    for (const double y : {14.5, 25.0, 39.5})
        for (const double f : {-0.98, -0.5, 0.0, 0.5, 0.98})
            EXPECT_FALSE(covered(behind(y, f), flame)) << y << " " << f;
    EXPECT_FALSE(covered({0, 12}, flame));
    // In front of it and beside its shadow the flame burns on.
    EXPECT_TRUE(covered({0, 9}, flame));
    for (const double y : {20.0, 39.0}) {
        // Takes the middle of the gap between shadow and cone side. At y = 20 the shadow ends near
        // 3.28 and the cone near 4.53, so the point is at about 3.90.
        const double edge = 2 * (y - apexY) / near;
        const double side = 1 + y * k;
        EXPECT_TRUE(covered({-(edge + side) / 2, y}, flame)) << y;
        EXPECT_TRUE(covered({(edge + side) / 2, y}, flame)) << y;
    }
}

// Blockers that leave the flame alone, down to rounding-sized overlaps at the cone's edge.
TEST(FlameWeaponTest, BlockersMissingOrGrazingTheConeChangeNothing)
{
    const BotFlamePort port = plainPort();
    const double k = std::tan(port.halfAngle);
    // The cone's left side runs from (-1, 0) through (-1 - 20k, 20).
    const Point side0{-1, 0}, side1{-1 - 20 * k, 20};
    // Perpendicular to the side, as its dot product with (-20k, 20) is zero. Its length is about
    // 1.015 rather than 1, which does not matter for these offsets.
    const platform::geometry::Vector outward{-1, -k};
    auto off = [&](Point p, double d) { return Point{p.x + outward.dx * d, p.y + outward.dy * d}; };
    struct Case {
        const char* name;
        Polygon blocker;
    };
    // The first three keep clear of the cone. The last two meet it only along a line or in the
    // point (1, 0), so the overlap has no area.
    const Case cases[] = {
        {"beside", box(20, 5, 30, 10)},
        {"behind the outlet", box(-3, -5, 3, -0.5)},
        {"beyond the far edge", box(-3, 41, 3, 45)},
        {"on the side line", {side1, side0, off(side0, 3)}},
        {"corner touch", box(1, -2, 3, 0)},
    };
    // Reaches 1e-11 into the cone along a side about 20 long, an overlap of some 2e-10.
    const Polygon sliver{off(side1, -1e-11), off(side0, -1e-11), off(side0, 1), off(side1, 1)};
    const double coneArea = totalArea(FlameWeapon::exposed(port, rivetAtRest, {}));
    for (const Case& c : cases) {
        const PolygonList flame = FlameWeapon::exposed(port, rivetAtRest, {&c.blocker, 1});
        EXPECT_EQ(flame.size(), 1u) << c.name;
        EXPECT_NEAR(totalArea(flame), coneArea, 1e-9) << c.name;
    }
    // The sliver is wound clockwise, so its clipped area comes out negative without the abs.
    const double overlap =
        std::abs(cg::area(cg::intersection(sliver, FlameWeapon::cone(port, BotKind::rivet))));
    // Both bounds must hold for the case to mean anything: the overlap has to be real, yet under
    // the area at which a cutter is ignored.
    ASSERT_GT(overlap, 0);
    ASSERT_LT(overlap, FlameWeapon::degenerateArea);
    const PolygonList flame = FlameWeapon::exposed(port, rivetAtRest, {&sliver, 1});
    EXPECT_EQ(flame.size(), 1u);
    EXPECT_NEAR(totalArea(flame), coneArea, 1e-9);
}

// A blocker the cone's side cuts gives an overlap with an edge along that side, whose shadow has no
// area; cutting with it anyway hands the flame back twice.
TEST(FlameWeaponTest, OverlapClippedByTheConeSideIsNotCountedTwice)
{
    const WeaponPose pose = standing(BotKind::rivet);
    const BotFlamePort& port = portOf(pose.kind);
    const PolygonList wheel = placedFromOutlet({ellipse({-5.5, 20}, 6, 4)}, pose);
    const PolygonList flame = FlameWeapon::exposed(port, pose, wheel);
    const LiteralFlame reference = literalExposed(port, pose, wheel);

    EXPECT_NEAR(selfOverlap(flame), 0, 1e-9);
    EXPECT_NEAR(selfOverlap(reference.pieces), 0, 1e-9);
    EXPECT_LE(symmetricDifference(reference.pieces, flame), reference.dropped + 1e-6);
    // Makes sure the wheel really takes something away, since the checks above would also pass on
    // an uncut cone.
    EXPECT_LT(totalArea(flame), totalArea(PolygonList{FlameWeapon::cone(port, pose.kind)}));
    // The subtraction skips the clipper's repeated points itself: cut without dropping them first, the
    // pieces still cover the flame once.
    EXPECT_NEAR(totalArea(literalExposed(port, pose, wheel, false).pieces), totalArea(flame), 0.1);
}

// Whether every point of the pieces lies in the cone placed by the pose, within a rounding slack.
bool insidePlacedCone(const PolygonList& pieces, const BotFlamePort& port, const WeaponPose& pose)
{
    // An empty list passes. Coordinates are tested for being finite first, so that containment is
    // not decided by comparisons with NaN.
    const Polygon cone = BotMaterial::world(PolygonList{FlameWeapon::cone(port, pose.kind)}, pose)[0];
    for (const Polygon& piece : pieces)
        for (const Point p : piece)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !cg::contains(p, cone)) return false;
    return true;
}

TEST(FlameWeaponTest, BlockersNearTheLimitsOfDoubleStayOutsideTheFlame)
{
    struct Case {
        const char* name;
        WeaponPose pose;
        Polygon local; // in the machine's frame
    };
    const WeaponPose ordinary{BotKind::splitjaw, {400, 300}, 0.3, 0, false, 1.5};
    const Point o = portOf(BotKind::splitjaw).outlet;
    // Both points lie in the jet, 8 and 9 ahead of the outlet and one on each side of the axis.
    const Point a{o.x - 1, o.y + 8}, b{o.x + 1, o.y + 9};
    // Two corners in the jet and one far out: clipping the triangle to the cone loses every digit,
    // and for this one puts an overlap corner exactly on the apex.
    const Case cases[] = {
        {"a corner on the apex",
         {BotKind::splitjaw,
          {230.12676595864079, 246.14534067347427},
          1.3076402271381498,
          0,
          false,
          1.1483456919549213},
         {{22.36383384582517, 46.450472633578123},
          {20.404335836863254, 50.036670677743729},
          {2.0083142612935902e+68, -1.4643843377357936e+68}}},
        {"5e68 ahead", ordinary, {a, b, {5e68, 5e68}}},
        {"5e68 behind", ordinary, {a, b, {-5e68, -4e68}}},
        {"largest double", ordinary, {a, b, {1.7e308, -1.7e308}}},
        {"infinity", ordinary, {a, b, {INFINITY, 3}}},
        {"not a number", ordinary, {a, b, {NAN, NAN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BotFlamePort& port = portOf(c.pose.kind);
        const double coneArea =
            cg::area(BotMaterial::world(PolygonList{FlameWeapon::cone(port, c.pose.kind)}, c.pose)[0]);
        // Both windings are tried, since the far corner is then met in another order while
        // clipping.
        Polygon reversed(c.local.rbegin(), c.local.rend());
        for (const Polygon& local : {c.local, reversed}) {
            // The blocker is placed by the pose first, so at scale 1.5 the corner at 1.7e308 can
            // overflow before the cut sees it.
            const PolygonList flame =
                FlameWeapon::exposed(port, c.pose, BotMaterial::world(PolygonList{local}, c.pose));
            EXPECT_TRUE(insidePlacedCone(flame, port, c.pose));
            // No exact shape is expected from such input. The area may exceed the cone's by
            // rounding only, which pieces handed back twice could break.
            EXPECT_LE(totalArea(flame), coneArea * (1 + 1e-9));
            for (const Polygon& piece : flame)
                EXPECT_TRUE(convexCounterClockwise(piece));
        }
    }
}

TEST(FlameWeaponTest, APortWhoseApexIsLostInRoundingMakesNoFlame)
{
    struct Case {
        const char* name;
        double halfWidth;
        double halfAngleDegrees;
        bool flame;
    };
    // The apex lies halfWidth / tan(halfAngle) behind the outlet. At 16 degrees a width of 1e-15
    // puts it about 3.5e-15 away, lost when subtracted from the outlet's position, while 0.05
    // gives about 0.17. The angle of 1e-320 fails the other way, as the distance overflows to
    // infinity.
    const Case cases[] = {
        {"7e-304 wide", 7e-304, 16, false},       {"6e-174 wide", 6e-174, 16, false},
        {"1e-15 wide", 1e-15, 16, false},         {"all but a right angle", 1, 90 - 1e-14, false},
        {"a hair of an angle", 2, 1e-320, false}, {"a small real port", 0.05, 16, true},
    };
    const WeaponPose pose = standing(BotKind::splitjaw);
    // A copy, so the changes to width and angle do not reach the machine's own port.
    BotFlamePort port = portOf(pose.kind);
    // A box sitting on the outlet: the flame must not come out around or inside it.
    const Point o = port.outlet;
    const Polygon onOutlet = box(o.x - 1, o.y + 0.5, o.x + 1, o.y + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.halfWidth = c.halfWidth;
        port.halfAngle = c.halfAngleDegrees * std::numbers::pi / 180;
        EXPECT_EQ(FlameWeapon::cone(port, pose.kind).empty(), !c.flame);
        // The second run repeats the same call, so nothing left over from the first may change the
        // outcome.
        for (int run = 0; run < 2; ++run) {
            const PolygonList flame = FlameWeapon::exposed(port, pose, PolygonList{onOutlet});
            EXPECT_EQ(flame.empty(), !c.flame);
            if (!c.flame) continue;
            EXPECT_TRUE(insidePlacedCone(flame, port, pose));
            EXPECT_NEAR(sharedArea(flame, PolygonList{onOutlet}), 0, 1e-9);
        }
    }
}

std::vector<FlameCase> agreementCases()
{
    const WeaponPose splitjaw{BotKind::splitjaw, {100, 650}, -2.4, 0, false, 1.5};
    const WeaponPose rivet = standing(BotKind::rivet);
    Polygon clockwise = box(-2, 12, 1, 16);
    std::reverse(clockwise.begin(), clockwise.end());
    // A cup opening towards the outlet: the flame reaches into its hollow.
    const Polygon cup{{-4, 26}, {-4, 18}, {-3, 18}, {-3, 25}, {3, 25}, {3, 18}, {4, 18}, {4, 26}};
    // The crossing squares share a region that must be removed once only. The box over the outlet
    // starts behind the cone and cuts it from its first edge, and in the last case the second box
    // lies wholly in the first one's shadow, so it should take away nothing more.
    return {
        twoEllipses(),
        sawCircle(),
        furnitureAndDebris(),
        {"one-wheel", splitjaw, placedFromOutlet({ellipse({0.5, 12}, 5, 3)}, splitjaw)},
        {"crossing-squares", rivet, placedFromOutlet({box(-3, 10, 1, 14), box(-1, 12, 4, 15)}, rivet)},
        {"clockwise", rivet, placedFromOutlet({clockwise}, rivet)},
        {"cup", rivet, placedFromOutlet({cup}, rivet)},
        {"over-the-outlet", rivet, placedFromOutlet({box(-0.5, -1, 3, 2), box(-3, 30, -1, 33)}, rivet)},
        {"behind-another", rivet, placedFromOutlet({box(-1, 8, 1, 9), box(-0.5, 20, 0.5, 22)}, rivet)},
    };
}

TEST(FlameWeaponTest, FlameCoversTheSameRegionAsTheLiteralCutInFewerPieces)
{
    for (const FlameCase& f : agreementCases()) {
        const BotFlamePort& port = portOf(f.pose.kind);
        const PolygonList flame = FlameWeapon::exposed(port, f.pose, f.blockers);
        const LiteralFlame reference = literalExposed(port, f.pose, f.blockers);
        // Where they differ, it is by the slivers the literal cut lets fall away.
        EXPECT_LE(symmetricDifference(reference.pieces, flame), reference.dropped + 1e-6) << f.name;
        // Needed for the check above as well, whose area formula assumes that the flame does not
        // overlap itself.
        EXPECT_NEAR(selfOverlap(flame), 0, 1e-9) << f.name;
        EXPECT_LE(flame.size(), reference.pieces.size()) << f.name;
        for (const Polygon& piece : flame)
            EXPECT_TRUE(convexCounterClockwise(piece)) << f.name;
    }
}

TEST(FlameWeaponTest, ResultDependsOnlyOnTheArguments)
{
    const FlameCase a = twoEllipses(), b = furnitureAndDebris();
    const BotFlamePort& port = portOf(a.pose.kind);
    const PolygonList first = FlameWeapon::exposed(port, a.pose, a.blockers);
    // The result is dropped on purpose: the call only puts a larger, different scene between the
    // two that are compared.
    FlameWeapon::exposed(portOf(b.pose.kind), b.pose, b.blockers);
    // Starts with 20 one-point polygons, so the call must replace both the list and the points in
    // it. The comparison is exact, down to the order of pieces and vertices.
    PolygonList reused(20, Polygon{{1, 2}});
    FlameWeapon::exposed(port, a.pose, a.blockers, reused);
    EXPECT_EQ(reused, first);
}

} // namespace
} // namespace clanktide
