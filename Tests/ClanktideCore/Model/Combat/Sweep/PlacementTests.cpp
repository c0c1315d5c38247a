/*
 * Checks that placing polygons through a Placement gives the same bits as the material's own world
 * transform, with or without a shared Turning. Turning holds the cosine and sine of a heading so
 * that successive poses can reuse them, and it is tested alone for when it must recompute. The
 * last test carries bounds through the same placements and checks that they still enclose their
 * polygons.
 */
#include "ClanktideCore/Model/Combat/Sweep/Placement.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Turning.hpp"
#include "SweepSamplesSupport.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

using namespace clanktide;
using namespace clanktide::sweep;
using platform::geometry::Point;

namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal, and yet it accepts two identical NaNs,
// which == would reject.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameBits(const Polygon& a, const Polygon& b)
{
    // Must come first, since the loop indexes both polygons by the size of one.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!sameBits(a[k].x, b[k].x) || !sameBits(a[k].y, b[k].y)) return false;
    return true;
}

// Poses with headings of every sign and size, and scales below, above and through zero.
std::vector<WeaponPose> poses()
{
    std::vector<WeaponPose> all;
    // Scale varies fastest, so four poses in a row share a heading and a kept turning gets reused
    // before it has to change.
    for (const double heading : {0.0, -0.0, 0.7, -2.5, 3 * std::numbers::pi, 1e3})
        for (const double scale : {1.0, 1.5, 0.3, -1.0})
            all.push_back({BotKind::rivet, {12.5, -40.25}, heading, 0, true, scale});
    return all;
}

} // namespace

TEST(Placement, PlacesExactlyAsTheMaterialDoes)
{
    const PolygonList& hulls = BotMaterial::hulls(BotKind::rivet, BotMaterial::HullSet::body);
    Turning turning;
    for (const WeaponPose& pose : poses()) {
        SCOPED_TRACE("heading " + std::to_string(pose.heading) + " scale " + std::to_string(pose.scale));
        const PolygonList world = BotMaterial::world(hulls, pose);
        const Placement fresh(pose), kept(pose, turning);
        // Reused for each call, so a placement must replace the earlier contents rather than
        // append to them.
        Polygon placed;
        for (std::size_t i = 0; i < hulls.size(); ++i) {
            fresh(hulls[i], placed);
            EXPECT_TRUE(sameBits(placed, world[i])) << "hull " << i;
            kept(hulls[i], placed);
            EXPECT_TRUE(sameBits(placed, world[i])) << "hull " << i << " with the turning kept";
        }
    }
}

TEST(Placement, TurningKeepsOnlyTheSameHeading)
{
    // Repeated, changed, returned to, signed zeros and a NaN: the kept cosine and sine are always
    // the fresh ones, bit for bit.
    Turning turning;
    // The step from -0.0 to 0.0 matters most: the two compare equal, but the sine of -0.0 is -0.0,
    // so reuse based on == would keep the wrong sign bit. The value after the NaNs shows that a
    // NaN does not stick.
    for (const double heading : {0.0, 0.5, 0.5, -0.0, 0.0, 1e-300, 0.5, std::nan(""), std::nan(""), 0.5}) {
        turning.turnTo(heading);
        EXPECT_TRUE(sameBits(turning.cos, std::cos(heading))) << heading;
        EXPECT_TRUE(sameBits(turning.sin, std::sin(heading))) << heading;
    }
}

TEST(Placement, BoundsMoveAndGrowWithThePose)
{
    for (const samples::Named& sample : samples::polygons()) {
        const PolygonBound local = PolygonBound::of(sample.polygon, 0.001);
        for (const WeaponPose& pose : poses()) {
            SCOPED_TRACE(sample.name + " heading " + std::to_string(pose.heading) + " scale " +
                         std::to_string(pose.scale));
            const Placement placement(pose);
            const PolygonBound placed = placement(local);
            EXPECT_EQ(placed.center, placement(local.center));
            // The absolute value keeps lengths positive for the mirrored scale of -1.
            EXPECT_EQ(placed.radius, local.radius * std::abs(pose.scale));
            EXPECT_EQ(placed.reach, local.reach * std::abs(pose.scale));
            Polygon polygon;
            placement(sample.polygon, polygon);
            // The allowance grows with the centre's coordinates, as rounding error does: near
            // (10000, 10000) it is about 0.00002.
            const double rounding = 1e-9 * (1 + std::abs(placed.center.x) + std::abs(placed.center.y));
            for (Point p : polygon)
                EXPECT_LE(std::hypot(p.x - placed.center.x, p.y - placed.center.y), placed.radius + rounding);
        }
    }
}
