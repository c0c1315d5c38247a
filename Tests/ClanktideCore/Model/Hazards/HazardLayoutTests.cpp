/*
 * Checks where hazards are placed for a given arena size, and the separate fixed values returned
 * when no size is given. Positions along the arena are fractions of an inner rectangle 16 in from
 * each side, while distances to the walls and the hazards' own sizes stay constant. A second arena
 * size tells these two kinds of number apart. Array order matters, as the checks go by index.
 */
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace layout = clanktide::HazardLayout;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double tolerance = 1e-9;

void expectNear(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// The origin goes through the Point overload above, so both share one tolerance.
void expectNear(Rect actual, Rect expected, const char* what)
{
    expectNear(actual.origin, expected.origin, what);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << what;
}

} // namespace

TEST(HazardLayout, ReferenceArenaPlacesEveryHazardInOrder)
{
    Size arena{1280, 800};

    auto hammers = layout::hammers(arena);
    // Pivots sit 32 in from both walls of a corner, and each angle points from there towards the
    // middle of the arena.
    const layout::HammerAnchor expectedHammers[] = {
        {{32, 768}, -pi / 4}, {{1248, 768}, -3 * pi / 4}, {{32, 32}, pi / 4}, {{1248, 32}, 3 * pi / 4}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hammers[i], expectedHammers[i]) << "hammer " << i;

    // The inner width is 1280 - 32 = 1248, so the first screw is at 16 + 0.27 * 1248 = 352.96. Its
    // y is 38 below the arena height.
    auto screws = layout::screwCenters(arena);
    expectNear(screws[0], {352.96, 762}, "screw 0");
    expectNear(screws[1], {927.04, 762}, "screw 1");

    // A row is centred on its fraction: 16 + 0.36 * 1248 = 465.28, less half the width of 96,
    // gives 417.28.
    auto rows = layout::spikeRows(arena);
    expectNear(rows[0], {417.28, 38, 96, 14}, "spike row 0");
    expectNear(rows[1], {766.72, 38, 96, 14}, "spike row 1");

    auto saws = layout::floorSawAnchors(arena);
    const Point sawCenters[] = {{440.32, 284.8}, {839.68, 284.8}, {440.32, 515.2}, {839.68, 515.2}};
    // Saws on the same diagonal share a heading: 0 and 3 have 0, while 1 and 2 have a quarter
    // turn.
    const double sawHeadings[] = {0, pi / 2, pi / 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saws[i].id, i);
        expectNear(saws[i].center, sawCenters[i], "saw");
        EXPECT_EQ(saws[i].heading, sawHeadings[i]) << "saw " << i;
    }
}

TEST(HazardLayout, PlacementsFollowTheArenaSize)
{
    Size arena{2000, 1000};
    // Inner rectangle 16 … 1984 by 16 … 984.
    EXPECT_EQ(layout::hammers(arena)[3].pivot, (Point{1968, 32}));
    expectNear(layout::screwCenters(arena)[1], {16 + 0.73 * 1968, 962}, "screw 1");
    expectNear(layout::spikeRows(arena)[0], {16 + 0.36 * 1968 - 48, 38, 96, 14}, "spike row 0");
    expectNear(layout::floorSawAnchors(arena)[2].center, {16 + 0.34 * 1968, 16 + 0.65 * 968}, "saw 2");
}

TEST(HazardLayout, SpikeTrianglesShareTheConstructionShape)
{
    Rect row{100, 50, 96, 14};
    // Eight triangles of width 12 fill the 96 of the row, each with its tip halfway along its base
    // and at the row's full height.
    auto triangles = layout::spikeTriangles(row);
    for (int i = 0; i < 8; ++i) {
        double x = 100 + 12 * i;
        EXPECT_EQ(triangles[i], (layout::Triangle{{{x, 50}, {x + 12, 50}, {x + 6, 64}}})) << i;
    }

    // Without a row the function returns sixteen triangles in one array, so index 15 is the last
    // one, ending at x = 760.
    const auto& fixed = layout::spikeTriangles();
    EXPECT_EQ(fixed[0], (layout::Triangle{{{360, 84}, {372, 84}, {366, 98}}}));
    EXPECT_EQ(fixed[15], (layout::Triangle{{{748, 84}, {760, 84}, {754, 98}}}));
}

TEST(HazardLayout, ConstructionTimeValuesAreLiteral)
{
    // These overloads take no arena and do not follow from the fractions above, so changing the
    // placement rules must leave them alone.
    EXPECT_EQ(layout::hammers()[1], (layout::HammerAnchor{{1088, 626}, -3 * pi / 4}));
    EXPECT_EQ(layout::screwCenters()[1], (Point{810, 620}));
    EXPECT_EQ(layout::spikeRows()[0], (Rect{360, 84, 96, 14}));
    EXPECT_EQ(layout::screwBarrelSize, (Size{112, 18}));
}
