/*
 * Checks where WallSaw stands, what it is built of and that its cutting polygons follow the drawn
 * blade. Layout sets the position from the scene's size, the blade's rotation turns the teeth, and
 * cuttingMaterial combines both into polygons in world coordinates.
 */
#include "ClanktideCore/Arena/WallSaw.hpp"

#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::scene::ShapeNode;

TEST(WallSaw, StandsAgainstThePlayfieldsRightSide)
{
    // The saw stands at the width less 52 and half the height: 1280 gives 1228 and 800 gives 400.
    // Each axis has its own floor, so {10, 500} keeps the least x of 20 but still takes 250 from
    // its height.
    const struct {
        Size size;
        Point position;
    } cases[] = {
        {{1280, 800}, {1228, 400}}, {{1120, 720}, {1068, 360}},
        {{71, 71}, {20, 36}}, // the playfield never shrinks below 40 × 40
        {{10, 500}, {20, 250}},     {{0, 0}, {20, 36}},
    };
    for (auto c : cases) {
        auto saw = WallSaw::make();
        saw->layout(c.size);
        EXPECT_EQ(saw->position(), c.position) << c.size.width << " × " << c.size.height;
        EXPECT_EQ(saw->childNode("mount")->position(), (Point{28, 0}));
    }
}

TEST(WallSaw, IsBuiltOfItsNamedParts)
{
    auto saw = WallSaw::make();
    EXPECT_EQ(saw->name(), "wall-saw");
    EXPECT_EQ(saw->zPosition(), 8);
    EXPECT_EQ(saw->radius(), 22);
    EXPECT_TRUE(saw->childNode("guard"));
    // The same node, so turning blade() turns what is drawn.
    EXPECT_EQ(saw->childNode("blade"), saw->blade());
    EXPECT_EQ(saw->blade()->childNodes("saw-tooth").size(), 12u);
    EXPECT_TRUE(saw->blade()->childNode("saw-glint"));
    ASSERT_TRUE(saw->physicsBody());
    EXPECT_EQ(saw->physicsBody()->categoryBitMask, 8u);
    EXPECT_EQ(saw->physicsBody()->collisionBitMask, 6u);
    EXPECT_EQ(saw->physicsBody()->contactTestBitMask, 6u);
    // Compares addresses: both names give one shared outline, not two equal copies.
    EXPECT_EQ(&WallSaw::toothPolygon(), &HazardHulls::sawTooth());
    EXPECT_EQ(WallSaw::toothRadius(), HazardHulls::sawToothRadius());
}

// What the blade draws is what cuts: each drawn tooth, carried into the world, is its cutting tooth.
TEST(WallSaw, CuttingMaterialTurnsWithTheDrawnBlade)
{
    auto world = platform::scene::Node::make();
    auto saw = WallSaw::make();
    world->addChild(saw);
    saw->layout({1280, 800});
    for (double turn : {0.0, -std::numbers::pi / 30, 2.5}) {
        saw->blade()->setZRotation(turn);
        const PolygonList material = saw->cuttingMaterial();
        // One 64-point polygon comes first, then the 12 teeth, which is why tooth t is material[1
        // + t].
        ASSERT_EQ(material.size(), 13u);
        EXPECT_EQ(material[0].size(), 64u);
        EXPECT_EQ(material, HazardHulls::sawCuttingMaterial({1228, 400}, turn));
        const auto teeth = saw->blade()->childNodes("saw-tooth");
        for (std::size_t t = 0; t < teeth.size(); ++t) {
            const auto& drawn = static_cast<const ShapeNode&>(*teeth[t]);
            const auto& elements = drawn.path().elements();
            for (std::size_t k = 0; k < material[1 + t].size(); ++k) {
                // Each path element's end point, moved from the tooth's own space into the
                // world's, must land on the polygon's corner of the same index.
                const Point p = world->convertPoint(elements[k].end(), drawn);
                EXPECT_NEAR(p.x, material[1 + t][k].x, 1e-9) << "turn " << turn << " tooth " << t;
                EXPECT_NEAR(p.y, material[1 + t][k].y, 1e-9) << "turn " << turn << " tooth " << t;
            }
        }
    }
    PolygonList reused;
    saw->cuttingMaterial(reused);
    EXPECT_EQ(reused, saw->cuttingMaterial());
}
