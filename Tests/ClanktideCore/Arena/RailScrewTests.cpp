/*
 * Checks the rail screw's node tree, its animation and the polygon it cuts with. The flights are
 * lines inside a crop node masked by the barrel, and apply slides them along the barrel by a phase
 * taken from the time. The cutting material is the barrel alone, so the sliding flights do not
 * change what the screw hits.
 */
#include "ClanktideCore/Arena/RailScrew.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/CropNode.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::scene::CropNode;
using platform::scene::ShapeNode;

namespace {

struct Line {
    Point from, to;
};

// A flight as the line it draws in the screw's coordinates.
Line flightLine(const ShapeNode& flight)
{
    // Adds the node's position to the path's end points, so the result is the same whether a slide
    // moves the node or rewrites its path.
    const auto& elements = flight.path().elements();
    EXPECT_EQ(elements.size(), 2u);
    const Point at = flight.position();
    const Point a = elements[0].end(), b = elements[1].end();
    return {{a.x + at.x, a.y + at.y}, {b.x + at.x, b.y + at.y}};
}

} // namespace

TEST(RailScrew, FlightsAreNamedInOrderAndClippedToTheBarrel)
{
    auto screw = RailScrew::make();
    EXPECT_EQ(screw->name(), "rail-screw");
    EXPECT_EQ(screw->zPosition(), 9);
    ASSERT_EQ(screw->ribs().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(screw->ribs()[i]->name(), "screw-flight-" + std::to_string(i));
        // The flights hang under the crop node and not directly under the screw, so the lookup
        // uses the "//" form, which searches the whole subtree.
        EXPECT_EQ(screw->childNode("//screw-flight-" + std::to_string(i)), screw->ribs()[i]);
        EXPECT_EQ(screw->ribs()[i]->strokeColor(), Palette::tooth());
        EXPECT_EQ(screw->ribs()[i]->lineWidth(), 2.5);
    }
    auto crop = std::dynamic_pointer_cast<CropNode>(screw->ribs()[0]->parent()->shared_from_this());
    ASSERT_TRUE(crop);
    auto mask = std::dynamic_pointer_cast<ShapeNode>(crop->maskNode());
    ASSERT_TRUE(mask);
    // The flights reach y = ±12 while the barrel ends at ±9; the mask cuts off what sticks out.
    EXPECT_EQ(mask->path(), ContactGeometry::path(RailScrew::barrelPolygon()));
    EXPECT_EQ(screw->children().size(), 4u) << "barrel, flights, two end caps";
}

TEST(RailScrew, FlightsSlideOnePitchEveryHalfSecond)
{
    auto screw = RailScrew::make();
    const Line first = flightLine(*screw->ribs()[0]);
    EXPECT_EQ(first.from, (Point{-75, -12}));
    EXPECT_EQ(first.to, (Point{-65, 12}));

    // Phase = 14 × the fraction of 2t after truncation towards zero, so it keeps the time's sign.
    const struct {
        double time, phase;
    } cases[] = {{0, 0}, {0.5, 0}, {0.25, 7}, {0.3, 8.4}, {1.75, 7}, {-0.25, -7}, {-0.5, 0}, {-0.3, -8.4}};
    // At time 0.25 the phase is 7, so flight 2 starts at 7 + 28 - 75 = -40 and ends ten points
    // further right.
    for (auto c : cases) {
        screw->apply(c.time);
        for (int i = 0; i < 10; ++i) {
            const Line l = flightLine(*screw->ribs()[i]);
            EXPECT_NEAR(l.from.x, c.phase + 14 * i - 75, 1e-9) << c.time << " flight " << i;
            EXPECT_EQ(l.from.y, -12);
            EXPECT_NEAR(l.to.x, c.phase + 14 * i - 65, 1e-9) << c.time << " flight " << i;
            EXPECT_EQ(l.to.y, 12);
        }
    }
}

TEST(RailScrew, CuttingMaterialIsTheBarrelAtTheScrew)
{
    auto screw = RailScrew::make();
    screw->setPosition({300, 650});
    const PolygonList material = screw->cuttingMaterial();
    ASSERT_EQ(material.size(), 1u);
    Rect spans = Rect::null();
    for (Point p : material[0])
        spans = spans.united(p);
    // The barrel spans -56 to 56 by -9 to 9; moved by (300, 650), its corner lies at (244, 641)
    // with the size unchanged.
    EXPECT_EQ(spans, Rect(244, 641, 112, 18));
    EXPECT_EQ(RailScrew::barrelBounds(), Rect(-56, -9, 112, 18));
    PolygonList reused;
    screw->cuttingMaterial(reused);
    EXPECT_EQ(reused, material);
}
