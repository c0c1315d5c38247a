/*
 * Checks the corner hammer's pose against geometry worked out by hand. Each test makes a hammer,
 * lays it out at a pivot and heading, and then, where the pose matters, applies a phase and a
 * time. The phase sets the lift angle, which foreshortens the arm, scales the head and moves the
 * shadow; the time only matters to the warning blink. The head's outline is also compared vertex
 * by vertex, since it has to agree with the drawn nodes.
 */
#include "ClanktideCore/Arena/CornerHammer.hpp"

#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;

namespace {

constexpr double pi = std::numbers::pi;

void expectNear(Point actual, Point expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

} // namespace

TEST(CornerHammer, WarningBlinksOnlyWhileTheHammerWindsUp)
{
    auto hammer = CornerHammer::make();
    hammer->layout({32, 32}, pi / 4);
    for (double time : {0.0, 0.03, 0.1, 0.5, 7.25}) {
        hammer->apply(0.3, time);
        EXPECT_EQ(hammer->landing()->alpha(), 0.55) << time;
        EXPECT_NEAR(hammer->stripes()->alpha(), 0.55 + 0.45 * std::abs(std::sin(22 * time)), 1e-12) << time;
        EXPECT_GE(hammer->stripes()->alpha(), 0.55);
        EXPECT_LE(hammer->stripes()->alpha(), 1);
    }
    for (double phase : {0.6, 1.0, -0.1, 1.64}) {
        // At this time a blink would give about 0.83, so a stripe alpha of exactly 1 shows that
        // blinking is off and not merely at its peak.
        hammer->apply(phase, 0.03);
        EXPECT_EQ(hammer->landing()->alpha(), 0) << phase;
        EXPECT_EQ(hammer->stripes()->alpha(), 1) << phase;
    }
}

TEST(CornerHammer, DownOnTheFloorTheHeadLiesSeventyOutAlongTheHeading)
{
    const Point pivot{1248, 768};
    const double heading = -3 * pi / 4;
    auto hammer = CornerHammer::make();
    hammer->layout(pivot, heading);
    hammer->apply(0.9, 2); // lift angle 0
    // The exact comparisons below need a lift of exactly 0, so the phase is checked first.
    ASSERT_EQ(Combat::hammerAngle(0.9), 0);

    EXPECT_EQ(hammer->pivot(), pivot);
    EXPECT_EQ(hammer->heading(), heading);
    EXPECT_EQ(hammer->head()->name(), "hammer-head");
    EXPECT_EQ(hammer->childNode("//hammer-head"), hammer->head());
    EXPECT_EQ(hammer->head()->position(), (Point{70, 0}));
    EXPECT_EQ(hammer->head()->xScale(), 1);
    EXPECT_EQ(hammer->head()->yScale(), 1);
    // The heading points down and to the left, so the head lies about 49.5 from the pivot on each
    // axis, near (1198.5, 718.5).
    const Point landed{pivot.x + 70 * std::cos(heading), pivot.y + 70 * std::sin(heading)};
    expectNear(hammer->castShadow()->position(), landed, "shadow under the head");
    EXPECT_EQ(hammer->castShadow()->alpha(), 0.5);
    expectNear(hammer->landing()->position(), landed, "landing ellipse");

    const PolygonList material = hammer->headMaterial();
    ASSERT_EQ(material.size(), 1u);
    const Polygon& polygon = CornerHammer::headPolygon();
    ASSERT_EQ(material[0].size(), polygon.size());
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        // The head's polygon is given around its own centre: turn it by the heading, then move it
        // to the landing point.
        const Point q = polygon[k];
        expectNear(material[0][k],
                   {landed.x + q.x * std::cos(heading) - q.y * std::sin(heading),
                    landed.y + q.x * std::sin(heading) + q.y * std::cos(heading)},
                   "head vertex " + std::to_string(k));
    }
}

TEST(CornerHammer, RaisedHeadIsForeshortenedThenTurnedThenPlaced)
{
    const Point pivot{100, 50};
    const double heading = 0.4;
    const double phase = 0.3;
    const double lift = Combat::hammerAngle(phase);
    const double s = std::sin(lift), c = std::cos(lift);
    // Makes sure the head is clearly raised; near zero lift the foreshortening and shadow terms
    // would vanish and prove nothing.
    ASSERT_GT(s, 0.3);

    auto hammer = CornerHammer::make();
    hammer->layout(pivot, heading);
    hammer->apply(phase, 0);
    EXPECT_NEAR(hammer->shaft()->xScale(), c, 1e-12);
    EXPECT_NEAR(hammer->head()->position().x, 70 * c, 1e-12);

    // translate(pivot) · rotate(heading) · [translate(70 c, 0) · scale(c + 0.78 s, 1 + 0.1 s)]
    const PolygonList material = hammer->headMaterial();
    const Polygon& polygon = CornerHammer::headPolygon();
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        // The scale acts on the vertex before the 70 c offset is added, and the heading turns the
        // sum. The two scale factors differ, so turning first would skew the outline.
        const Point local{70 * c + (c + 0.78 * s) * polygon[k].x, (1 + 0.1 * s) * polygon[k].y};
        expectNear(material[0][k],
                   {pivot.x + local.x * std::cos(heading) - local.y * std::sin(heading),
                    pivot.y + local.x * std::sin(heading) + local.y * std::cos(heading)},
                   "head vertex " + std::to_string(k));
    }
    // The shadow drifts off the raised head and fades.
    const Point head{pivot.x + 70 * c * std::cos(heading), pivot.y + 70 * c * std::sin(heading)};
    // The drift is added after the heading has been applied, so the shadow falls to the same side
    // whichever way the hammer points.
    expectNear(hammer->castShadow()->position(), {head.x + 15 * s, head.y - 19 * s}, "shadow");
    EXPECT_NEAR(hammer->castShadow()->xScale(), 1 + 0.22 * s, 1e-12);
    EXPECT_NEAR(hammer->castShadow()->alpha(), 0.5 - 0.28 * s, 1e-12);
    EXPECT_EQ(hammer->castShadow()->zRotation(), heading);

    PolygonList reused;
    // The overload that fills a caller's list must give the same outline as the one that returns
    // it.
    hammer->headMaterial(reused);
    EXPECT_EQ(reused, material);
}

TEST(CornerHammer, LayoutLeavesOnePadUnderThePivot)
{
    auto hammer = CornerHammer::make();
    EXPECT_EQ(hammer->name(), "corner-hammer");
    EXPECT_EQ(hammer->zPosition(), 20);
    EXPECT_TRUE(hammer->stripes()->children().empty()) << "no pad before the first layout";
    // A first layout in another corner, so that a pad left behind would show up as extra children
    // below.
    hammer->layout({32, 768}, -pi / 4);
    hammer->layout({32, 32}, pi / 4);
    // The pad's plate and its striped crop.
    ASSERT_EQ(hammer->stripes()->children().size(), 2u);
    // Before the inset the frame is 46 square from (9, 9), which centres it on the pivot at (32,
    // 32).
    EXPECT_EQ(hammer->stripes()->children()[0]->accumulatedFrame().insetBy(1, 1),
              platform::geometry::Rect(10, 10, 44, 44));
    EXPECT_EQ(hammer->arm()->position(), (Point{32, 32}));
    EXPECT_EQ(hammer->hinge()->zRotation(), pi / 4);
}
