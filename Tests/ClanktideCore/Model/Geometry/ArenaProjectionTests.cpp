/*
 * Checks how a view size becomes a scale and a world size, with 1280 by 800 as the reference.
 */
#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"

#include <gtest/gtest.h>

namespace projection = clanktide::ArenaProjection;
using platform::geometry::Rect;
using platform::geometry::Size;

TEST(ArenaProjection, ScaleFitsTheReferenceArenaAndWorldFillsTheView)
{
    struct Case {
        Size view;
        double scale;
        Size world;
    };
    // The smaller ratio wins: 640 by 800 gives min(0.5, 1) = 0.5 and a world of 1280 by 1600. The
    // scale stops at 0.05, even for an empty view.
    const Case cases[] = {
        {{1280, 800}, 1, {1280, 800}},   {{2560, 1600}, 2, {1280, 800}},  {{1920, 800}, 1, {1920, 800}},
        {{1280, 1000}, 1, {1280, 1000}}, {{640, 800}, 0.5, {1280, 1600}}, {{10, 10}, 0.05, {200, 200}},
        {{0, 0}, 0.05, {20, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projection::interfaceScale(c.view), c.scale) << c.view.width << "x" << c.view.height;
        EXPECT_EQ(projection::scale(c.view), c.scale);
        EXPECT_EQ(projection::worldSize(c.view), c.world) << c.view.width << "x" << c.view.height;
        EXPECT_EQ(projection::outerBounds(c.view), (Rect{{0, 0}, c.world}));
    }
}
