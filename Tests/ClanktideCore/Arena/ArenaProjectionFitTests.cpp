/*
 * Fits a root, rotation and world node chain to several view sizes and checks that the scale is
 * uniform and that the far world corner lands on the far view corner. One chain serves every case,
 * so each fit must also replace the pose left by the one before.
 */
#include "ClanktideCore/Arena/ArenaProjectionFit.hpp"

#include "Platform/Scene/Node.hpp"

#include <gtest/gtest.h>

using platform::scene::Node;

TEST(ArenaProjectionFit, LogicalCornersLandOnTheViewCornersAfterAnyEarlierPose)
{
    auto root = Node::make(), rotation = Node::make(), world = Node::make();
    root->addChild(rotation);
    rotation->addChild(world);
    // Leftovers of an earlier layout must not survive a fit.
    root->setPosition({5, 7});
    root->setZRotation(1);
    rotation->setXScale(3);
    rotation->setZRotation(0.4);
    world->setPosition({-40, 12});
    world->setYScale(0.5);

    // Width decides for 640 by 800: 640/1280 = 0.5, against 800/800 = 1. For 10 by 10 the ratio
    // would be below 0.01, yet 0.05 is expected.
    struct Case {
        platform::geometry::Size view;
        double scale;
    };
    for (Case c :
         {Case{{1280, 800}, 1}, Case{{2560, 1600}, 2}, Case{{640, 800}, 0.5}, Case{{10, 10}, 0.05}}) {
        clanktide::ArenaProjection::fit(*root, *rotation, *world, c.view);
        EXPECT_EQ(root->xScale(), c.scale);
        EXPECT_EQ(root->yScale(), c.scale);
        auto far = clanktide::ArenaProjection::worldSize(c.view);
        auto corner = world->convertPointTo({far.width, far.height}, *root);
        // The root's own frame is the view: scale it by hand to reach view points.
        EXPECT_NEAR(corner.x * c.scale, std::max(c.view.width, 1.0), 1e-9);
        EXPECT_NEAR(corner.y * c.scale, std::max(c.view.height, 1.0), 1e-9);
        EXPECT_EQ(world->position(), (platform::geometry::Point{0, 0}));
        EXPECT_EQ(rotation->zRotation(), 0);
    }
}
