/*
 * Builds the screw once from barrel, flights and end caps, then animates it by shifting the
 * flights alone. The barrel's outline comes from `HazardHulls`, which also supplies the cutting
 * shape, so picture and contact geometry share one source.
 */
#include "ClanktideCore/Arena/RailScrew.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/CropNode.hpp"

#include <cmath>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::ShapeNode;

namespace {

constexpr int flightCount = 10;

std::shared_ptr<ShapeNode> endCap(double centerX)
{
    // The cap is 7 wide and centred on the given x: -58 spans -61.5 to -54.5.
    auto cap = ShapeNode::make(Path::roundedRect({centerX - 3.5, -12, 7, 24}, 2));
    cap->setFillColor(Palette::hazardBlack());
    cap->setStrokeColor(Palette::steel());
    cap->setLineWidth(1.5);
    return cap;
}

} // namespace

RailScrew::RailScrew()
{
    setName("rail-screw");
    setZPosition(9);
    const Path barrelPath = ContactGeometry::path(barrelPolygon());

    auto barrel = ShapeNode::make(barrelPath);
    barrel->setFillColor(Palette::steel());
    barrel->setStrokeColor(Palette::outline());
    barrel->setLineWidth(1);
    addChild(barrel);

    auto flights = CropNode::make();
    // The flights are clipped to the barrel's own outline, so lines that reach past it do not
    // show.
    auto mask = ShapeNode::make(barrelPath);
    mask->setFillColor(Color::white());
    mask->setStrokeColor(Color::clear());
    flights->setMaskNode(mask);
    // At phase 0 the lower ends run from x -75 to 51 in steps of one pitch.
    for (int i = 0; i < flightCount; ++i) {
        // The flight's line at phase 0; `apply` slides it along x.
        Path line;
        line.moveTo({pitch * i - 75, -12});
        line.lineTo({pitch * i - 65, 12});
        auto flight = ShapeNode::make(std::move(line));
        flight->setStrokeColor(Palette::tooth());
        flight->setLineWidth(2.5);
        flight->setName("screw-flight-" + std::to_string(i));
        flights->addChild(flight);
        ribs_.push_back(std::move(flight));
    }
    addChild(flights);

    addChild(endCap(-58));
    addChild(endCap(58));
    // Must follow the loop above, as it poses the flights collected there.
    apply(0);
}

void RailScrew::apply(double time)
{
    if (!std::isfinite(time)) time = 0;
    // fmod keeps the dividend's sign: the fraction after truncation towards zero.
    const double phase = pitch * std::fmod(2 * time, 1.0);
    for (const auto& flight : ribs_)
        flight->setPosition({phase, 0});
}

Rect RailScrew::barrelBounds() { return HazardHulls::screwBarrelBounds; }

const Polygon& RailScrew::barrelPolygon() { return HazardHulls::screwBarrel(); }

// Uses the node's current position, so the screw must be placed before this is asked for.
PolygonList RailScrew::cuttingMaterial() const { return HazardHulls::screwCuttingMaterial(position()); }

void RailScrew::cuttingMaterial(PolygonList& into) const
{
    HazardHulls::screwCuttingMaterial(position(), into);
}

} // namespace clanktide
