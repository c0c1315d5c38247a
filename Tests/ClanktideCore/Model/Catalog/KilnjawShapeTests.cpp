/*
 * Checks the hull, drum and tooth outlines, and the wheel positions that two machines derive from
 * their drives. The teeth are functions of the drum phase: their base stays fixed while their tip
 * line moves, and the drawn tooth paths are those same polygons at phase 0, shifted to a chosen
 * origin. Exact comparisons are used where no trigonometric rounding is expected, and small
 * tolerances elsewhere.
 */
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "ClanktideCore/Model/Catalog/SlagbarShape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;

struct Bounds {
    double minX, maxX, minY, maxY;
};

// Reads the first vertex to seed the extremes, so the polygon must not be empty.
Bounds bounds(const Polygon& polygon)
{
    Bounds b{polygon[0].x, polygon[0].x, polygon[0].y, polygon[0].y};
    for (Point p : polygon) {
        b = {std::min(b.minX, p.x), std::max(b.maxX, p.x), std::min(b.minY, p.y), std::max(b.maxY, p.y)};
    }
    return b;
}

TEST(KilnjawShapeTest, OutlinesAreRoundedRectanglesCounterClockwise)
{
    struct Case {
        const Polygon& polygon;
        Bounds expected;
    };
    const Case cases[] = {
        {KilnjawShape::hullPolygon(), {-24, 24, -36, 18}},
        {KilnjawShape::drumPolygon(), {-12, 12, -10, 10}},
    };
    for (const Case& c : cases) {
        // Four side ends and 12 steps per corner, the closing point dropped.
        EXPECT_EQ(c.polygon.size(), 52u);
        EXPECT_GT(ContactGeometry::area(c.polygon), 0);
        const Bounds b = bounds(c.polygon);
        EXPECT_DOUBLE_EQ(b.minX, c.expected.minX);
        EXPECT_DOUBLE_EQ(b.maxX, c.expected.maxX);
        EXPECT_DOUBLE_EQ(b.minY, c.expected.minY);
        EXPECT_DOUBLE_EQ(b.maxY, c.expected.maxY);
    }
    // The outline starts on the bottom edge, 9 in from the left side at x = -24, where the corner
    // rounding ends.
    EXPECT_EQ(KilnjawShape::hullPolygon()[0], (Point{-15, -36}));
}

TEST(KilnjawShapeTest, TeethReachTheTipLineOfTheDrumPhase)
{
    struct Case {
        double phase, tip;
    };
    // The three cases fit a tip line of 56 + 2 cos(phase): 58 at 0, 54 at half a turn and 56 at a
    // quarter.
    for (const Case c : {Case{0, 58}, Case{std::numbers::pi, 54}, Case{std::numbers::pi / 2, 56}}) {
        const PolygonList teeth = KilnjawShape::cuttingPolygons(c.phase);
        ASSERT_EQ(teeth.size(), 3u);
        for (const Polygon& tooth : teeth) {
            ASSERT_EQ(tooth.size(), 4u);
            EXPECT_EQ(tooth[0].y, 52);
            EXPECT_EQ(tooth[1].y, 52);
            EXPECT_NEAR(tooth[2].y, c.tip, 1e-12);
            EXPECT_NEAR(tooth[3].y, c.tip, 1e-12);
            EXPECT_GT(ContactGeometry::area(tooth), 0);
        }
        // The middle tooth is symmetric and the outer two mirror each other.
        for (std::size_t i = 0; i < 4; ++i) {
            // Mirroring reverses the winding, so (5 - i) % 4 pairs corner 0 with 1 and corner 2
            // with 3, base with base and tip with tip.
            EXPECT_EQ(teeth[1][i].x, -teeth[1][(5 - i) % 4].x);
            EXPECT_EQ(teeth[0][i].x, -teeth[2][(5 - i) % 4].x);
        }
    }
}

TEST(KilnjawShapeTest, ToothPathsAreThePhaseZeroTeethMoved)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KilnjawShape::toothPath(i, {0, 0}),
                  ContactGeometry::path(KilnjawShape::cuttingPolygons(0)[i]));
        EXPECT_EQ(KilnjawShape::toothPath(i, {0, 0}).boundingBox().maxY(), 58);
        // The given point becomes the new origin and is subtracted: 58 - 44 = 14.
        EXPECT_EQ(KilnjawShape::toothPath(i, {0, 44}).boundingBox().maxY(), 14);
    }
    EXPECT_DEATH(KilnjawShape::toothPath(3, {0, 0}), "teeth 0 to 2");
}

TEST(LegacyShapeTest, WheelSpotsFollowTheDriveGeometry)
{
    // Compared exactly and in order, so these spots must keep the wheel order of the drive.
    EXPECT_EQ(KilnjawShape::wheelSpots(),
              (std::vector<Point>{{-26, -24}, {26, -24}, {-26, -4}, {26, -4}, {-26, 16}, {26, 16}}));
    EXPECT_EQ(SlagbarShape::wheelSpots(), (std::vector<Point>{{31.800452826964587, 18.36},
                                                              {31.800452826964587, -18.36},
                                                              {-31.800452826964587, -18.36},
                                                              {-31.800452826964587, 18.36}}));
}

} // namespace
} // namespace clanktide
