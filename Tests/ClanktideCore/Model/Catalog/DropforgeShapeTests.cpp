/*
 * Checks the die outline's vertex count, its winding through the sign of its area, and its
 * extents, which are gathered in one pass over the vertices. The die spans y 40 to 56 and reaches
 * x = 9.
 */
#include "ClanktideCore/Model/Catalog/DropforgeShape.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <gtest/gtest.h>

namespace clanktide {
namespace {

TEST(DropforgeShapeTest, DieLiesAheadOfItsBaseLine)
{
    const Polygon& die = DropforgeShape::diePolygon();
    EXPECT_EQ(die.size(), 52u);
    EXPECT_GT(ContactGeometry::area(die), 0);
    double minY = die[0].y, maxY = die[0].y, maxX = die[0].x;
    for (auto p : die) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_DOUBLE_EQ(minY, 40);
    EXPECT_DOUBLE_EQ(maxY, 56);
    EXPECT_DOUBLE_EQ(maxX, 9);
}

} // namespace
} // namespace clanktide
