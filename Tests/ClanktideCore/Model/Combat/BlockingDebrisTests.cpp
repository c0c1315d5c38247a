/*
 * Exercises loose parts that slide, slow down, fade and expire inside a rectangular field. Each
 * step moves the bodies, takes friction off their speed and shortens their remaining time, and
 * drops those whose time has run out. Snapshots and the flat polygon list are read from the bodies
 * that are left, in their stored order.
 */
#include "ClanktideCore/Model/Combat/BlockingDebris.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

// Origin and size, so the field covers x 16 to 1264 and y 16 to 784.
const Rect field{16, 16, 1248, 768};

Polygon box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Wraps the outline in a list of one. Passing {} therefore gives a body with one empty polygon,
// not a body without polygons.
BlockingDebris::Body body(std::uint64_t id, Polygon outline, Vector velocity, double remaining)
{
    return {id,
            "rivet.wheel." + std::to_string(id),
            {std::move(outline)},
            velocity,
            remaining,
            BotPartMaterial::rubber,
            std::nullopt};
}

TEST(BlockingDebrisTest, BodySlidesToTheFieldEdgeAndStopsThereWhileSlowing)
{
    BlockingDebris debris;
    // 10 from the right edge, heading right and down at 300 per second.
    debris.bodies.push_back(body(1, box(1244, 20, 1254, 30), {300, -120}, 5));
    debris.advance(0.1, field);

    const Polygon& moved = debris.bodies[0].polygons[0];
    // Each axis is limited separately. The step asks for 30 right and 12 down, but only 10 and 4
    // are free, so the box ends flush with both edges.
    EXPECT_EQ(moved, box(1254, 16, 1264, 26));
    const double speed = std::hypot(300, -120);
    // Friction takes 90 per second off the speed and keeps the direction; touching an edge does
    // not cancel the velocity. About 323 needs 36 steps of 0.1 to run out, so the 40 further steps
    // suffice, and they leave 0.9 of the lifetime.
    EXPECT_NEAR(debris.bodies[0].velocity.length(), speed - 9, 1e-9);
    EXPECT_NEAR(debris.bodies[0].velocity.dx / debris.bodies[0].velocity.dy, 300.0 / -120.0, 1e-12);
    EXPECT_DOUBLE_EQ(debris.bodies[0].remaining, 4.9);

    // Pressed against the corner it stays put until friction has stopped it.
    for (int i = 0; i < 40; ++i)
        debris.advance(0.1, field);
    EXPECT_EQ(debris.bodies[0].polygons[0], box(1254, 16, 1264, 26));
    EXPECT_EQ(debris.bodies[0].velocity, (Vector{0, 0}));
}

TEST(BlockingDebrisTest, BodiesFadeOverTheirLastSecondAndExpireInOrder)
{
    BlockingDebris debris;
    debris.nextID = 3;
    debris.bodies = {body(1, box(100, 100, 110, 110), {}, 0.4), body(2, box(200, 100, 210, 110), {10, 0}, 3),
                     body(3, {}, {50, 50}, 0.9)};
    // A body without an outline slides freely and blocks nothing.
    debris.bodies[2].polygons.clear();
    const std::vector<DebrisSnapshot> before = debris.snapshots();
    ASSERT_EQ(before.size(), 3u);
    // Opacity is the remaining time capped at 1, so 0.4 gives 0.4 and 3 gives 1.
    EXPECT_DOUBLE_EQ(before[0].opacity, 0.4);
    EXPECT_DOUBLE_EQ(before[1].opacity, 1);
    EXPECT_EQ(before[1].id, 2u);
    EXPECT_EQ(before[1].componentID, "rivet.wheel.2");
    EXPECT_EQ(before[1].polygons, debris.bodies[1].polygons);
    EXPECT_EQ(before[1].material, BotPartMaterial::rubber);
    EXPECT_EQ(debris.polygons(), (PolygonList{box(100, 100, 110, 110), box(200, 100, 210, 110)}));

    debris.advance(0.5, field);
    ASSERT_EQ(debris.bodies.size(), 2u);
    EXPECT_EQ(debris.bodies[0].id, 2u);
    EXPECT_EQ(debris.bodies[1].id, 3u);
    EXPECT_NEAR(debris.snapshots()[1].opacity, 0.4, 1e-12);
    EXPECT_EQ(debris.nextID, 3u);
}

TEST(BlockingDebrisTest, StepThatIsNotPositiveChangesNothing)
{
    BlockingDebris debris;
    debris.bodies = {body(1, box(100, 100, 110, 110), {80, 0}, 0.2)};
    const BlockingDebris before = debris;
    // The body has only 0.2 left, so an infinite step that was let through would expire it.
    for (const double dt : {0.0, -0.5, double(NAN), double(INFINITY), double(-INFINITY)}) {
        debris.advance(dt, field);
        EXPECT_EQ(debris, before) << dt;
    }
}

} // namespace
} // namespace clanktide
