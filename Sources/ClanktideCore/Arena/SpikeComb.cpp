/*
 * Turns one rail rectangle into two lists of world-coordinate polygons and the shape nodes that
 * show them. The constructor and later callers both go through layout, which refills the lists
 * first and then makes the children from them, so the drawn spikes and the material that callers
 * read share the same outlines.
 */
#include "ClanktideCore/Arena/SpikeComb.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Rect;
using platform::scene::ShapeNode;

namespace {

bool isFinite(Rect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

} // namespace

SpikeComb::SpikeComb(Rect row)
{
    setName("spike-comb");
    setZPosition(9);
    layout(row);
}

void SpikeComb::layout(Rect row)
{
    if (!isFinite(row)) return;
    // A zero row equals the initial row_, so the test for children is what lets even that row be
    // built the first time.
    if (row == row_ && !children().empty()) return;
    row_ = row;

    cuttingMaterial_.clear();
    for (const HazardLayout::Triangle& triangle : HazardLayout::spikeTriangles(row))
        cuttingMaterial_.emplace_back(triangle.begin(), triangle.end());
    solidMaterial_.assign(1, HazardHulls::spikeSolidStrip(row));

    removeAllChildren();
    auto base = ShapeNode::make(ContactGeometry::path(solidMaterial_[0]));
    base->setFillColor(Palette::hazardBlack());
    base->setStrokeColor(Palette::steel());
    base->setLineWidth(1);
    addChild(base);
    for (const Polygon& triangle : cuttingMaterial_) {
        auto spike = ShapeNode::make(ContactGeometry::path(triangle));
        spike->setFillColor(Palette::tooth());
        spike->setStrokeColor(Palette::outline());
        spike->setLineWidth(1);
        spike->setName("rail-spike");
        addChild(spike);
    }
}

} // namespace clanktide
