/*
 * Pins the tooth triangles in two frames and ties them together. The drawn paths are measured from
 * the disk's centre, which sits at (0, -34) in the machine's frame, while the vertices used for
 * cutting stay in the machine's frame. The first test checks the paths against rounded numbers and
 * the exact formula, and the second checks the vertices against the weapon at phase 0.
 */
#include "ClanktideCore/Model/Catalog/KeelShape.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;

TEST(KeelShapeTest, ToothPathsRelativeToTheDisk)
{
    const Polygon table[] = {{{19, 0}, {10.45, 15.3}, {17.5, 10.2}},
                             {{0, 19}, {0, 25.75}, {4.2, 23.5}},
                             {{-19, 0}, {-10.45, 15.3}, {-9.1, 10.2}},
                             {{0, -19}, {0, 4.85}, {4.2, -3.1}}};
    for (int i = 0; i < 4; ++i) {
        Polygon drawn;
        const platform::geometry::Path path = KeelShape::toothPath(i);
        for (const auto& element : path.elements())
            if (element.kind != platform::geometry::PathElement::Kind::close)
                drawn.push_back(element.points[0]);
        ASSERT_EQ(drawn.size(), 3u);
        const double theta = i * std::numbers::pi / 2;
        const double c = 19 * std::cos(theta), e = 19 * std::sin(theta) - 34;
        // The second and third corners are scaled toward the machine's origin, not the disk's
        // centre, so the four teeth differ in shape. For tooth 1, c = 0 and e = -15, which puts
        // the second corner at y = -8.25, or 25.75 once 34 is added.
        const Point formula[] = {{c, e}, {0.55 * c, 0.55 * e}, {0.7 * (c + 6), 0.7 * e}};
        for (std::size_t k = 0; k < 3; ++k) {
            // The table is rounded, so it gets the loose tolerance; the formula is held to 1e-12.
            EXPECT_NEAR(drawn[k].x, table[i][k].x, 0.005) << i << " " << k;
            EXPECT_NEAR(drawn[k].y, table[i][k].y, 0.005) << i << " " << k;
            EXPECT_NEAR(drawn[k].x, formula[k].x, 1e-12);
            EXPECT_NEAR(drawn[k].y, formula[k].y + 34, 1e-12);
        }
    }
    // Tooth 1 reaches past the disk's radius and the teeth's rim.
    EXPECT_NEAR(KeelShape::toothPath(1).boundingBox().maxY(), 25.75, 1e-12);
    EXPECT_DEATH(KeelShape::toothVertices(4), "teeth 0 to 3");
    EXPECT_DEATH(KeelShape::toothVertices(-1), "teeth 0 to 3");
}

TEST(KeelShapeTest, TheDrawnTeethAreTheTeethThatCut)
{
    const PolygonList weapon = BotMaterial::weapon(BotKind::keel, 0);
    ASSERT_EQ(weapon.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Polygon tooth = KeelShape::toothVertices(i);
        ASSERT_EQ(tooth.size(), weapon[i].size());
        for (std::size_t k = 0; k < tooth.size(); ++k) {
            EXPECT_NEAR(tooth[k].x, weapon[i][k].x, 1e-9) << i;
            EXPECT_NEAR(tooth[k].y, weapon[i][k].y, 1e-9) << i;
        }
    }
}

} // namespace
} // namespace clanktide
