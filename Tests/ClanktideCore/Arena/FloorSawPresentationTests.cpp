/*
 * Checks how a floor saw node shows its warning, cover and blade for a given snapshot, and how its
 * metal follows the world rotation. saw() makes snapshots with simple stand-alone triangles, so
 * visibility can be tested without the real blade geometry, which only the lighting test uses.
 * Each apply() works on the state left by the one before: unchanged polygons keep their paths, and
 * a turned node is relit even at rest.
 */
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"

#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The default of 13 polygons matches the number of blade parts, so each part gets one.
FloorSawSnapshot saw(FloorSawPhase phase, double exposure, std::size_t polygons = 13)
{
    FloorSawSnapshot snapshot{phase, {}, exposure, 0};
    // Each triangle is shifted by one from the last, so no two parts share a path.
    for (std::size_t i = 0; i < polygons; ++i)
        snapshot.polygons.push_back({{double(i), 0}, {double(i) + 2, 0}, {double(i) + 1, 2}});
    return snapshot;
}

std::size_t shownParts(FloorSawPresentation& node)
{
    std::size_t n = 0;
    // Adds 1 for a visible part and 0 for a hidden one.
    for (const auto& part : node.bladeParts())
        n += !part->isHidden();
    return n;
}

TEST(FloorSawPresentation, BuildsItsTreeInOrder)
{
    auto node = FloorSawPresentation::make();
    const char* names[] = {"floor-saw-trim", "floor-saw-slot",    "floor-saw-cover",
                           "floor-saw-bolt", "floor-saw-bolt",    "floor-saw-bolt",
                           "floor-saw-bolt", "floor-saw-warning", "floor-saw-cutting-0"};
    // Eight fixed nodes come first, so the blade parts start at index 8, where the name list below
    // ends with the first of them.
    ASSERT_EQ(node->children().size(), 8u + 13u);
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(node->children()[i]->name(), names[i]);
    EXPECT_EQ(node->children().back()->name(), "floor-saw-cutting-12");
    EXPECT_TRUE(node->warning()->isHidden());
    EXPECT_EQ(node->bladeParts()[0]->zPosition(), 2);
    EXPECT_EQ(node->bladeParts()[1]->zPosition(), 3);
    EXPECT_TRUE(node->bladeParts()[0]->path().isEmpty());
    // The trim and the cover, then the thirteen parts.
    ASSERT_EQ(node->litMaterials().size(), 15u);
    EXPECT_EQ(node->litMaterials()[1], node->cover());
}

TEST(FloorSawPresentation, PhasesShowTheWarningTheCoverAndTheBlade)
{
    struct Case {
        FloorSawPhase phase;
        double exposure;
        std::size_t polygons;
        bool warning, cover;
        std::size_t parts;
    };
    // The warning follows the phase alone, the cover opens once the exposure is above 0, and the
    // parts need both a phase with the blade out and a polygon each. Hence 20 polygons still show
    // 13 parts, 5 show 5, and a NaN exposure leaves the cover closed.
    const Case cases[] = {
        {FloorSawPhase::warning, 0, 13, true, true, 0},
        {FloorSawPhase::rising, 0, 13, false, true, 13},
        {FloorSawPhase::rising, 0.01, 13, false, false, 13},
        {FloorSawPhase::active, 1, 20, false, false, 13},
        {FloorSawPhase::active, 1, 5, false, false, 5},
        {FloorSawPhase::retracting, nan, 13, false, true, 13},
        {FloorSawPhase::retracted, 0, 13, false, true, 0},
    };
    for (const Case& c : cases) {
        // A new node for each case, so that nothing shown by an earlier phase can carry over.
        auto node = FloorSawPresentation::make();
        node->apply(saw(c.phase, c.exposure, c.polygons));
        EXPECT_EQ(node->warning()->isHidden(), !c.warning) << int(c.phase) << " " << c.exposure;
        EXPECT_EQ(node->cover()->isHidden(), !c.cover) << int(c.phase) << " " << c.exposure;
        EXPECT_EQ(shownParts(*node), c.parts) << int(c.phase) << " " << c.exposure;
    }
}

TEST(FloorSawPresentation, PathsChangeOnlyWithTheirPolygons)
{
    auto node = FloorSawPresentation::make();
    auto snapshot = saw(FloorSawPhase::active, 1);
    node->apply(snapshot);
    std::vector<std::uint64_t> revisions;
    for (const auto& part : node->bladeParts())
        revisions.push_back(part->revision());
    // The same snapshot again: equal revisions mean that no path was set a second time.
    node->apply(snapshot);
    for (std::size_t i = 0; i < revisions.size(); ++i)
        EXPECT_EQ(node->bladeParts()[i]->revision(), revisions[i]);

    // A two-point polygon, or one with a NaN, hides its part and drops its path.
    snapshot.polygons[2] = {{0, 0}, {1, 1}};
    snapshot.polygons[3][1].x = nan;
    node->apply(snapshot);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_TRUE(node->bladeParts()[i]->isHidden());
        EXPECT_TRUE(node->bladeParts()[i]->path().isEmpty());
    }
    // Going back into the floor hides every part and closes the cover, whatever the polygons.
    node->apply(saw(FloorSawPhase::retracted, 0));
    EXPECT_EQ(shownParts(*node), 0u);
    EXPECT_FALSE(node->cover()->isHidden());
}

TEST(FloorSawPresentation, RelightsItsMetalByTheWorldRotation)
{
    auto parent = platform::scene::Node::make();
    auto node = FloorSawPresentation::make();
    parent->addChild(node);
    parent->setZRotation(0.25);
    // The parent and the node both turn, so the expected heading of about 1.82 can only come from
    // adding the two; the node's own angle would give about 1.57.
    node->setZRotation(std::numbers::pi / 2);
    FloorSawSnapshot snapshot{FloorSawPhase::active, {}, 1, 0};
    snapshot.polygons = FloorSawGeometry::exposedPolygons(1, 0.3);
    node->apply(snapshot);
    const double heading = 0.25 + std::numbers::pi / 2;
    EXPECT_DOUBLE_EQ(node->bladeParts()[0]->headingUniform()->floatValue(), heading);
    // cover() hands out a more general node type, and the cast reaches its light heading. The
    // pointer owns nothing and is good for as long as the node lives.
    auto* cover = dynamic_cast<WorldLitPlate*>(node->cover().get());
    ASSERT_NE(cover, nullptr);
    EXPECT_DOUBLE_EQ(cover->lightHeading(), heading);

    // A resting saw keeps its light until something turns it, and is relit once it has turned.
    const FloorSawSnapshot resting{FloorSawPhase::retracted, {}, 0, 0.5};
    node->apply(resting);
    // The second call repeats an unchanged snapshot at an unchanged angle, which is the case where
    // work can be skipped.
    node->apply(resting);
    EXPECT_DOUBLE_EQ(cover->lightHeading(), heading);
    // Only the parent turns and the snapshot stays the same, so a check of the snapshot or of the
    // node's own angle alone would miss it. The new heading is about 1.07.
    parent->setZRotation(-0.5);
    node->apply(resting);
    EXPECT_DOUBLE_EQ(cover->lightHeading(), -0.5 + std::numbers::pi / 2);
    // The blade parts are hidden in this phase and still have to take the new heading.
    EXPECT_DOUBLE_EQ(node->bladeParts()[0]->headingUniform()->floatValue(), -0.5 + std::numbers::pi / 2);
}

} // namespace
} // namespace clanktide
