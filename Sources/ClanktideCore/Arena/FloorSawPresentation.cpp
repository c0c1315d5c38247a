/*
 * Builds the floor saw's fixed metalwork once and then updates it from snapshots. Each apply picks
 * what the phase shows, copies changed outlines into the pooled blade parts and finally refreshes
 * the lighting if the node has turned. The last outlines and the last lit rotation are remembered,
 * so a slice that changes nothing costs little more than comparisons.
 */
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"

#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr Rect trimRect{-36, -11, 72, 22};
constexpr Rect slotRect{-28, -4, 56, 8};
constexpr Point boltCentres[] = {{-33, -8}, {-33, 8}, {33, -8}, {33, 8}};

std::shared_ptr<ShapeNode> flatShape(Path path, Color fill, double z)
{
    auto node = ShapeNode::make(std::move(path));
    node->setFillColor(fill);
    node->setStrokeColor(Color::clear());
    node->setLineWidth(0);
    node->setZPosition(z);
    return node;
}

// An empty polygon fails the size test, which is how unused blade parts end up hidden.
bool isDrawable(const Polygon& polygon)
{
    return polygon.size() >= 3 && std::all_of(polygon.begin(), polygon.end(), [](Point p) {
               return std::isfinite(p.x) && std::isfinite(p.y);
           });
}

bool bladeShows(FloorSawPhase phase)
{
    return phase == FloorSawPhase::rising || phase == FloorSawPhase::active ||
           phase == FloorSawPhase::retracting;
}

} // namespace

FloorSawPresentation::FloorSawPresentation()
{
    using namespace Palette;
    setName("floor-saw-presentation");

    auto trim = MetalFace::litPlate(Path::rect(trimRect.insetBy(0.6, 0.6)), barDark(), steel(),
                                    MetalFace::BrushAxis::horizontal);
    trim->setName("floor-saw-trim");
    addChild(trim);

    auto slot = flatShape(Path::rect(slotRect), Color::grey(0.025), 1);
    slot->setName("floor-saw-slot");
    addChild(slot);

    // Half a unit smaller than the slot on each side, so a thin dark rim stays visible around the
    // closed cover.
    const Rect coverRect = slotRect.insetBy(0.5, 0.5);
    auto cover =
        MetalFace::litPlate(Path::rect(coverRect), steel(), brush(), MetalFace::BrushAxis::horizontal);
    cover->setName("floor-saw-cover");
    cover->setZPosition(1.1);
    auto seam = SpriteNode::make(Color::grey(0.04), {coverRect.size.width, 0.5});
    seam->setPosition({coverRect.midX(), coverRect.midY()});
    seam->setZPosition(2);
    cover->addChild(seam);
    addChild(cover);
    cover_ = cover;

    for (Point centre : boltCentres) {
        auto bolt = flatShape(Path::circle(centre, 1.2), steel(), 1);
        bolt->setName("floor-saw-bolt");
        addChild(bolt);
    }

    auto warning = Node::make();
    warning->setName("floor-saw-warning");
    warning->setZPosition(1);
    warning->setHidden(true);
    for (double y : {-8.5, 8.5}) {
        auto bar = SpriteNode::make(hazardYellow(), {56, 1.5});
        bar->setPosition({0, y});
        warning->addChild(bar);
    }
    addChild(warning);
    warning_ = warning;

    // All the parts are created here and reused for every snapshot. Their paths start empty and
    // hidden; part 0 is steel and lies below the others, which take the tooth colour.
    for (std::size_t i = 0; i < partCount; ++i) {
        auto part = std::make_shared<WorldLitBlade>(Path::rect(slotRect), 1);
        part->setPath({});
        part->setName("floor-saw-cutting-" + std::to_string(i));
        part->setFillColor(i == 0 ? steel() : tooth());
        part->setStrokeColor(Color::clear());
        part->setLineWidth(0);
        part->setGlowWidth(0);
        part->setZPosition(i == 0 ? 2 : 3);
        part->setHidden(true);
        addChild(part);
        bladeParts_[i] = part;
    }
}

const std::vector<NodePtr>& FloorSawPresentation::litMaterials()
{
    // Gathered on first use: the search needs the node's own shared handle, which a constructor
    // does not have yet.
    if (litMaterials_.empty()) litMaterials_ = MetalFace::lightingNodes(*this);
    // The list is kept once it has been filled, so a lit child added later would not be found.
    return litMaterials_;
}

void FloorSawPresentation::apply(const FloorSawSnapshot& snapshot)
{
    const bool out = bladeShows(snapshot.phase);
    // An exposure that is not finite counts as 0, which keeps the cover in place.
    const double exposure = std::isfinite(snapshot.exposure) ? snapshot.exposure : 0;
    warning_->setHidden(snapshot.phase != FloorSawPhase::warning);
    // The phase alone does not open the cover: a rising blade with exposure 0 is still below it.
    cover_->setHidden(out && exposure > 0);

    // Stands in for every part without an outline. With five polygons in a blade phase, parts 0 to
    // 4 take them and parts 5 to 12 become empty; in other phases all of them do.
    static const Polygon none;
    for (std::size_t i = 0; i < partCount; ++i) {
        const Polygon& polygon = out && i < snapshot.polygons.size() ? snapshot.polygons[i] : none;
        WorldLitBlade& part = *bladeParts_[i];
        // Compares with the raw polygon, not the path, so the stored copy has to be updated even
        // when the outline cannot be drawn.
        if (polygon != previousPolygons_[i]) {
            part.setPath(isDrawable(polygon) ? Path::polygon(polygon) : Path{});
            previousPolygons_[i] = polygon;
        }
        part.setHidden(!isDrawable(polygon));
    }

    // The light follows the node's world rotation only, which rarely changes: every slice asks.
    const double rotation = worldRotation();
    // Has to stay after the visibility and outline updates, since it leaves the method. An unset
    // rotation matches no number, so the first slice sets the lights.
    if (litRotation_ == rotation) return;
    litRotation_ = rotation;
    for (const NodePtr& node : litMaterials()) {
        // Plates work out their own lighting, while blades and caps are handed their own world
        // rotation as a shader value. Hidden blade parts are included, so they are already lit
        // correctly when they appear.
        if (auto* plate = dynamic_cast<WorldLitPlate*>(node.get())) {
            plate->updateLighting();
        } else if (auto* blade = dynamic_cast<WorldLitBlade*>(node.get())) {
            blade->headingUniform()->setFloat(blade->worldRotation());
        } else if (auto* cap = dynamic_cast<WorldLitCap*>(node.get())) {
            cap->headingUniform()->setFloat(cap->worldRotation());
        }
    }
}

} // namespace clanktide
