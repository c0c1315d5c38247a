/*
 * Draws a machine that is described by a blueprint. The wheels come first, then one node per part
 * holding the layered art of that part's polygons, and last a pass that puts every part in its
 * pose at weapon angle 0. Polygons are drawn in the part's own coordinates, scaled by the
 * drawing's detail, so only the pose moves a part into place. The nodes are recorded in `drawn_`
 * as they are made, by part, by polygon and in blueprint order.
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"

#include <array>
#include <optional>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

namespace {

// Accent colours rotate through the roster.
constexpr std::array<Color, 3> accents{Color::rgb(0.29, 0.48, 0.52), Color::rgb(0.62, 0.35, 0.19),
                                       Color::rgb(0.52, 0.47, 0.26)};

// Only these kinds have a weapon colour of their own; for the rest the empty result lets
// `partColor` go on to the part's material.
std::optional<Color> weaponColor(BotKind kind)
{
    switch (kind) {
    case BotKind::redshift:
    case BotKind::jackknife:
        return Color::rgb8(195, 38, 29);
    case BotKind::splitjaw:
    case BotKind::rivet:
        return Color::rgb8(179, 133, 66);
    case BotKind::mandible:
        return Color::rgb8(222, 166, 38);
    case BotKind::sawbridge:
        return Color::rgb8(165, 80, 39);
    default:
        return std::nullopt;
    }
}

// The part whose armour panel wears the machine's own split texture.
std::optional<std::string> primaryArmorPart(BotKind kind, const BotBlueprint& blueprint)
{
    // This id is taken without looking at the part's role, but it has an effect only on an armour
    // part, since `drawBlueprint` adds panels to no other role.
    if (kind == BotKind::brasscap) return std::string("cap");
    // The first armour part in blueprint order wins. Without one the empty result equals no part
    // id, so no panel is drawn as the primary one.
    for (const BotPartSpec& part : blueprint.parts())
        if (part.role == BotPartRole::armor) return part.id;
    return std::nullopt;
}

} // namespace

Color MachineDrawing::partColor(BotKind kind, const BotPartSpec& part)
{
    // Tested before the role, so the cutting edge of a weapon keeps its bare metal colour even on
    // a machine with a weapon colour.
    if (part.material == BotPartMaterial::cuttingEdge) return Color::rgb(0.6, 0.65, 0.69);
    if (part.role == BotPartRole::weapon)
        if (auto weapon = weaponColor(kind)) return *weapon;
    switch (part.material) {
    case BotPartMaterial::steel:
        return Palette::steel();
    case BotPartMaterial::darkSteel:
        return Palette::barDark();
    case BotPartMaterial::titanium:
        return Palette::titanium();
    case BotPartMaterial::rubber:
        return Palette::tire();
    case BotPartMaterial::accent:
        // The index wraps around the three accents: a kind with index 4 takes accent 1.
        return accents[kind.index() % accents.size()];
    case BotPartMaterial::cuttingEdge:
        break;
    }
    return Color::rgb(0.6, 0.65, 0.69);
}

void MachineDrawing::drawBlueprint(const BotBlueprint& blueprint)
{
    for (const BotWheelSpec& wheel : blueprint.wheels())
        addBlueprintWheel(wheel);

    const std::optional<std::string> primary = primaryArmorPart(kind_, blueprint);
    for (const BotPartSpec& part : blueprint.parts()) {
        auto node = Node::make();
        node->setName(part.id);
        node->setZPosition(part.zPosition);
        const Color color = partColor(kind_, part);
        const MetalProfile profile = part.role == BotPartRole::hub ? MetalProfile::dome : MetalProfile::plate;
        const std::optional<FactoryArmor::Hardware> face = FactoryArmor::material(part);
        const bool armor = part.role == BotPartRole::armor;

        for (std::size_t g = 0; g < part.polygons.size(); ++g) {
            const std::string index = std::to_string(g);
            const Path path = scaled(ContactGeometry::path(part.polygons[g]));
            const Rect box = path.boundingBox();
            // Whatever `add` attaches is also listed under the part id and polygon number, so a
            // single polygon can be hidden while the rest of its part stays.
            std::vector<NodePtr>& drawnForPolygon = drawn_.polygonNodes[{part.id, int(g)}];
            auto add = [&](NodePtr child, double z) {
                child->setZPosition(z);
                node->addChild(child);
                drawnForPolygon.push_back(std::move(child));
            };

            auto material = ShapeNode::make(path);
            material->setName("part-material-" + index);
            material->setFillColor(color);
            material->setStrokeColor(Color::clear());
            add(material, 0);
            add(plate(path, color, Palette::brush(), MetalFace::BrushAxis::vertical, profile), 0.1);
            if (face) add(hardwareFace(*face, part.id + "-" + index, path), 0.3);
            if (!armor) continue;

            add(FactoryArmor::panel(kind_, edition_, part.id + "-" + index, path, primary == part.id), 0.4);
            // Bolts at the inset corners that lie on the plate, on plates big enough to carry them.
            const double inset = d(4);
            // Beyond 12 units a side, insets of 4 from both edges leave more than 4 units between
            // bolt centres.
            if (box.width() <= d(12) || box.height() <= d(12)) continue;
            for (double x : {box.minX() + inset, box.maxX() - inset})
                for (double y : {box.minY() + inset, box.maxY() - inset}) {
                    // A corner of the bounding box may lie outside a slanted polygon, where a bolt
                    // would float beside the plate.
                    if (!path.contains({x, y})) continue;
                    auto bolt = ShapeNode::make(Path::circle({x, y}, d(1.4)));
                    bolt->setFillColor(Color::grey(0.16));
                    bolt->setStrokeColor(Color::grey(0.66, 0.85));
                    bolt->setLineWidth(d(0.4));
                    add(bolt, 2.5);
                }
        }

        into_.addChild(node);
        drawn_.partNodes[part.id] = node;
        if (part.isDamaging) drawn_.damagingPartNodes[part.id] = node;
        drawn_.blueprintRigs.push_back({part, node});
    }

    // Every part at weapon angle 0, as the weapon cycle poses it later.
    for (const BlueprintRig& rig : drawn_.blueprintRigs) {
        // Only the position is a length and needs scaling; the rotation and the y scale hold at
        // any detail.
        const BotPartPose pose = rig.part.pose(0);
        rig.node->setPosition(scaled(pose.position));
        rig.node->setZRotation(pose.rotation);
        rig.node->setXScale(1);
        rig.node->setYScale(pose.yScale);
    }
}

} // namespace clanktide
