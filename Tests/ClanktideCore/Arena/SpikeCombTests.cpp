/*
 * Checks that a spike comb derives everything from the rectangle of its row: the solid strip, the
 * cutting triangles and the nodes that draw them. It then checks when layout() may keep those
 * nodes and when it has to build new ones.
 */
#include "ClanktideCore/Arena/SpikeComb.hpp"

#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using platform::geometry::Rect;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

TEST(SpikeComb, RowGivesItsTrianglesAndTheStripUnderThem)
{
    const Rect row{100, 200, 96, 14};
    auto comb = SpikeComb::make(row);
    EXPECT_EQ(comb->name(), "spike-comb");
    EXPECT_EQ(comb->zPosition(), 9);
    EXPECT_EQ(comb->row(), row);
    ASSERT_EQ(comb->solidMaterial().size(), 1u);
    // The strip has the width of the row, 100 to 196, and lies 6 deep under it, from 194 to 200.
    EXPECT_EQ(comb->solidMaterial()[0], (Polygon{{100, 194}, {196, 194}, {196, 200}, {100, 200}}));

    const auto triangles = HazardLayout::spikeTriangles(row);
    ASSERT_EQ(comb->cuttingMaterial().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(comb->cuttingMaterial()[i], Polygon(triangles[i].begin(), triangles[i].end())) << i;

    // The black base first, then one bright spike per triangle.
    const auto& children = comb->children();
    ASSERT_EQ(children.size(), 9u);
    auto base = std::dynamic_pointer_cast<ShapeNode>(children[0]);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->fillColor(), Palette::hazardBlack());
    EXPECT_EQ(base->strokeColor(), Palette::steel());
    // Child 0 is the base, so spike i starts at 100 + 12 × (i - 1); the eighth ends at 196, the
    // end of the row.
    for (int i = 1; i < 9; ++i) {
        auto spike = std::dynamic_pointer_cast<ShapeNode>(children[i]);
        ASSERT_TRUE(spike);
        EXPECT_EQ(spike->name(), "rail-spike");
        EXPECT_EQ(spike->fillColor(), Palette::tooth());
        EXPECT_EQ(spike->path().boundingBox(), Rect(row.minX() + 12 * (i - 1), row.minY(), 12, row.height()));
    }
}

TEST(SpikeComb, RebuildsOnlyForANewRow)
{
    auto comb = SpikeComb::make({100, 200, 96, 14});
    // A copy, since layout() changes the list. It also keeps the old nodes alive, so a new node
    // cannot take an old one's address.
    const std::vector<NodePtr> before = comb->children();
    comb->layout({100, 200, 96, 14});
    EXPECT_EQ(comb->children(), before) << "same row keeps the very nodes";

    comb->layout({400, 38, 96, 14});
    ASSERT_EQ(comb->children().size(), 9u);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(comb->children()[i], before[i]);
    EXPECT_EQ(comb->row(), Rect(400, 38, 96, 14));
    EXPECT_EQ(comb->solidMaterial()[0], (Polygon{{400, 32}, {496, 32}, {496, 38}, {400, 38}}));
    EXPECT_EQ(comb->cuttingMaterial()[0][0], (platform::geometry::Point{400, 38}));

    // A comb that has lost its children builds them again for the same row.
    comb->removeAllChildren();
    // An unchanged row is not reason enough to skip the work: the children must still be there.
    comb->layout({400, 38, 96, 14});
    EXPECT_EQ(comb->children().size(), 9u);
}
