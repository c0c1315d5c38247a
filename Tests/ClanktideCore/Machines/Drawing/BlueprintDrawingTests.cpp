/*
 * Checks how MachineDrawing turns a blueprint, a list of parts made of polygons, into scene nodes.
 * Some tests build small blueprints with part and blueprintOf, draw them through drawBlueprint and
 * inspect the DrawnMachine record; bolts adds a filter on top of that. Others run
 * MachineDrawing::draw over the catalogue's kinds that have a blueprint, to confirm that the real
 * data obeys the same rules. Nodes are told apart by name, type and z position, so a change to
 * those values in the drawing code has to be matched here.
 */
#include "ClanktideCore/Machines/Drawing/DrawingTestSupport.hpp"
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace clanktide;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

namespace {

// Kinds without a blueprint are left out, so callers may dereference blueprint() unchecked. The
// list is built on the first call and shared afterwards.
const std::vector<BotKind>& blueprintKinds()
{
    static const std::vector<BotKind> kinds = [] {
        std::vector<BotKind> found;
        for (BotKind kind : BotKind::allCases())
            if (kind.blueprint()) found.push_back(kind);
        return found;
    }();
    return kinds;
}

// Wraps the given parts in fixed surroundings with a 40 × 40 outline, so a test varies nothing but
// its parts.
BotBlueprint blueprintOf(std::vector<BotPartSpec> parts)
{
    return BotBlueprint({{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}}, std::nullopt, {}, std::move(parts),
                        BotMechanism::shellSpinner, 30, {60, 60}, 1);
}

// Sets the fields these tests need and leaves the others, such as material and isDamaging, at the
// defaults of BotPartSpec; a test that depends on them sets them itself.
BotPartSpec part(std::string id, BotPartRole role, PolygonList polygons,
                 BotPartMotion motion = BotPartMotion::fixed(), Point pivot = {0, 0})
{
    BotPartSpec spec;
    spec.id = std::move(id);
    spec.role = role;
    spec.polygons = std::move(polygons);
    spec.pivot = pivot;
    spec.motion = motion;
    spec.zPosition = 3;
    return spec;
}

// Keeps the root together with the record, so the tree stays alive while a test searches it by
// name or follows parent pointers.
struct Drawn {
    std::shared_ptr<Node> root = Node::make();
    DrawnMachine machine;
};

Drawn drawBlueprint(BotKind kind, const BotBlueprint& blueprint, double detail = 1)
{
    Drawn drawn;
    MachineDrawing drawing(*drawn.root, kind, detail, std::nullopt);
    drawing.drawBlueprint(blueprint);
    // Taken last, since it hands over the record that the drawing filled.
    drawn.machine = drawing.take();
    return drawn;
}

// The bolt centres drawn for polygon 0 of part "plate".
std::vector<Point> bolts(const Polygon& polygon, double detail = 1)
{
    Drawn drawn =
        drawBlueprint(BotKind::triarch, blueprintOf({part("plate", BotPartRole::armor, {polygon})}), detail);
    std::vector<Point> centres;
    for (const NodePtr& node : drawn.machine.polygonNodes[{"plate", 0}])
        if (node->zPosition() == 2.5) centres.push_back(node->as<ShapeNode>()->path().boundingBox().center());
    return centres;
}

// Corners run from the minimum corner along x first, then up and back.
Polygon rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

void expectColor(Color got, Color want)
{
    EXPECT_NEAR(got.red, want.red, 1e-12);
    EXPECT_NEAR(got.green, want.green, 1e-12);
    EXPECT_NEAR(got.blue, want.blue, 1e-12);
}

} // namespace

TEST(BlueprintDrawing, PartColours)
{
    struct Row {
        BotPartMaterial material;
        Color colour; // for a machine of accent index 0 and no weapon colour
    };
    const Row rows[] = {{BotPartMaterial::steel, Palette::steel()},
                        {BotPartMaterial::darkSteel, Palette::barDark()},
                        {BotPartMaterial::titanium, Palette::titanium()},
                        {BotPartMaterial::rubber, Palette::tire()},
                        {BotPartMaterial::cuttingEdge, Color::rgb(0.6, 0.65, 0.69)}};
    for (const Row& row : rows) {
        // The part needs no polygons, because the colour follows from the kind and the part's own
        // fields.
        BotPartSpec frame = part("x", BotPartRole::frame, {});
        frame.material = row.material;
        expectColor(MachineDrawing::partColor(BotKind::triarch, frame), row.colour);
    }
    // The accent by roster position mod 3: triarch 6, redshift 7, brasscap 5.
    BotPartSpec accent = part("x", BotPartRole::accent, {});
    accent.material = BotPartMaterial::accent;
    expectColor(MachineDrawing::partColor(BotKind::triarch, accent), Color::rgb(0.29, 0.48, 0.52));
    expectColor(MachineDrawing::partColor(BotKind::redshift, accent), Color::rgb(0.62, 0.35, 0.19));
    expectColor(MachineDrawing::partColor(BotKind::brasscap, accent), Color::rgb(0.52, 0.47, 0.26));

    BotPartSpec weapon = part("crossbar", BotPartRole::weapon, {});
    // The weapon colour of redshift replaces the material's colour. Triarch has none, so its
    // weapon falls back to steel, and a cutting edge keeps its own colour even on redshift.
    expectColor(MachineDrawing::partColor(BotKind::redshift, weapon), Color::rgb8(195, 38, 29));
    expectColor(MachineDrawing::partColor(BotKind::triarch, weapon), Palette::steel());
    weapon.material = BotPartMaterial::cuttingEdge;
    expectColor(MachineDrawing::partColor(BotKind::redshift, weapon), Color::rgb(0.6, 0.65, 0.69));

    // The weapon-coloured parts of the catalogue.
    struct Coloured {
        BotKind kind;
        std::set<std::string> parts;
        Color colour;
    };
    const Coloured coloured[] = {{BotKind::redshift, {"crossbar"}, Color::rgb8(195, 38, 29)},
                                 {BotKind::splitjaw, {"flywheel-edge"}, Color::rgb8(179, 133, 66)},
                                 {BotKind::rivet, {"beater-edge"}, Color::rgb8(179, 133, 66)},
                                 {BotKind::jackknife, {"plate"}, Color::rgb8(195, 38, 29)},
                                 {BotKind::mandible, {"left-jaw", "right-jaw"}, Color::rgb8(222, 166, 38)},
                                 {BotKind::sawbridge, {"left-saw", "right-saw"}, Color::rgb8(165, 80, 39)}};
    for (BotKind kind : blueprintKinds()) {
        std::set<std::string> inWeaponColour;
        const Coloured* row = nullptr;
        for (const Coloured& c : coloured)
            if (c.kind == kind) row = &c;
        for (const BotPartSpec& p : kind.blueprint()->parts())
            if (row && MachineDrawing::partColor(kind, p) == row->colour) inWeaponColour.insert(p.id);
        // For a machine in the table the sets must be equal, so the check fails both when a listed
        // part loses the weapon colour and when another part gains it.
        EXPECT_EQ(inWeaponColour, row ? row->parts : std::set<std::string>{}) << kind.rawValue();
    }
}

TEST(BlueprintDrawing, PrimaryPanelIsCapOrTheFirstArmourPart)
{
    for (BotKind kind : blueprintKinds()) {
        auto root = Node::make();
        MachineDrawing::draw(*root, kind, 1.5, std::nullopt);
        std::string primary;
        for (const BotPartSpec& p : kind.blueprint()->parts())
            if (primary.empty() && p.role == BotPartRole::armor) primary = p.id;
        if (kind == BotKind::brasscap) primary = "cap";
        for (const BotPartSpec& p : kind.blueprint()->parts()) {
            for (std::size_t g = 0; g < p.polygons.size(); ++g) {
                const std::string key = p.id + "-" + std::to_string(g);
                // The panel hangs below its part's node and not directly below the root, hence the
                // search through the whole tree.
                auto panel = root->childNode("//factory-armor-" + key);
                ASSERT_EQ(panel != nullptr, p.role == BotPartRole::armor) << key;
                if (!panel) continue;
                // The ablative piece is expected on each polygon of the primary part, not just on
                // its first.
                EXPECT_EQ(panel->childNode("ablative-" + key + "-1") != nullptr, p.id == primary)
                    << kind.rawValue() << " " << key;
            }
        }
    }
}

TEST(BlueprintDrawing, BoltsSitAtInsetCornersInsideBigPlates)
{
    // Bolts are inset by 4 from the sides of the bounding box and listed by x, then by y. On the
    // 40 × 40 plate at detail 1.5 the far ones sit at (40 - 4) × 1.5 = 54.
    EXPECT_EQ(bolts(rectangle(0, 0, 20, 20)), (std::vector<Point>{{4, 4}, {4, 16}, {16, 4}, {16, 16}}));
    EXPECT_EQ(bolts(rectangle(0, 0, 40, 40), 1.5), (std::vector<Point>{{6, 6}, {6, 54}, {54, 6}, {54, 54}}));
    // A side of 12 is too short for bolts, however long the other one is.
    EXPECT_TRUE(bolts(rectangle(0, 0, 12, 40)).empty());
    EXPECT_TRUE(bolts(rectangle(0, 0, 40, 12)).empty());
    // An L: the inset corner at the notch lies outside.
    const Polygon ell{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
    // The fourth candidate (26, 26) is dropped on its own, as both arms are only 10 wide; the
    // other three remain.
    EXPECT_EQ(bolts(ell), (std::vector<Point>{{4, 4}, {4, 26}, {26, 4}}));
    // The box is big enough, but its inset corners (±21, ±21) are about 29.7 from the centre,
    // outside the radius of 25.
    EXPECT_TRUE(bolts(ContactGeometry::circle({0, 0}, 25, 32)).empty());
}

TEST(BlueprintDrawing, PolygonNodesInDrawingOrder)
{
    // Two polygons under one part show that nodes are recorded per polygon: the big one gets
    // bolts, the 8 × 6 one is too small for them.
    BotPartSpec plate =
        part("deck", BotPartRole::armor, {rectangle(-20, -20, 40, 40), rectangle(-4, 22, 8, 6)});
    BotPartSpec hub = part("hub", BotPartRole::hub, {rectangle(-3, -3, 6, 6)});
    BotPartSpec frame = part("frame", BotPartRole::frame, {rectangle(-30, -30, 60, 60)});
    frame.material = BotPartMaterial::titanium;
    // A part without polygons still gets a node, a rig and, being damaging, an entry among the
    // damaging parts, but no polygon entry.
    BotPartSpec empty = part("ghost", BotPartRole::armor, {});
    empty.isDamaging = true;
    Drawn drawn = drawBlueprint(BotKind::triarch, blueprintOf({plate, hub, frame, empty}));
    auto& nodes = drawn.machine.polygonNodes;

    // Turns the nodes into readable labels so that order and content are compared in one go. Names
    // and type are tested before z positions, and anything unknown becomes "?", which makes the
    // comparison fail.
    auto names = [](const std::vector<NodePtr>& list) {
        std::vector<std::string> kinds;
        for (const NodePtr& n : list) {
            if (n->name().starts_with("part-material-"))
                kinds.push_back(n->name());
            else if (n->is<WorldLitPlate>())
                kinds.push_back("plate");
            else if (n->name().starts_with("factory-armor-"))
                kinds.push_back(n->name());
            else if (n->zPosition() == 0.3)
                kinds.push_back("face");
            else if (n->zPosition() == 2.5)
                kinds.push_back("bolt");
            else
                kinds.push_back("?");
        }
        return kinds;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(nodes[{"deck", 0}]),
              (Names{"part-material-0", "plate", "factory-armor-deck-0", "bolt", "bolt", "bolt", "bolt"}));
    EXPECT_EQ(names(nodes[{"deck", 1}]), (Names{"part-material-1", "plate", "factory-armor-deck-1"}));
    // The hub gets a face in place of an armour panel, and the frame below gets neither.
    EXPECT_EQ(names(nodes[{"hub", 0}]), (Names{"part-material-0", "plate", "face"}));
    EXPECT_EQ(names(nodes[{"frame", 0}]), (Names{"part-material-0", "plate"}));
    EXPECT_EQ(nodes.count({"ghost", 0}), 0u);
    // Two entries for the deck and one each for hub and frame.
    EXPECT_EQ(nodes.size(), 4u);

    // Polygon nodes must be direct children of their part's node, so that moving or turning the
    // part carries them along.
    for (const auto& [ref, list] : nodes)
        for (const NodePtr& n : list)
            EXPECT_EQ(n->parent(), drawn.machine.partNodes.at(ref.partID).get());
    ASSERT_EQ(drawn.machine.blueprintRigs.size(), 4u);
    // Rigs follow the order of the blueprint's parts, so the fourth one is the empty part.
    EXPECT_EQ(drawn.machine.blueprintRigs[3].part.id, "ghost");
    EXPECT_EQ(drawn.machine.blueprintRigs[3].node, drawn.machine.partNodes.at("ghost"));
    EXPECT_TRUE(drawn.machine.partNodes.at("ghost")->children().empty());
    EXPECT_EQ(drawn.machine.damagingPartNodes.size(), 1u);
    EXPECT_EQ(drawn.machine.damagingPartNodes.count("ghost"), 1u);
    EXPECT_EQ(drawn.root->childNode("//factory-armor-frame-0"), nullptr);
    // The colour shape is the part colour, unstroked.
    auto material = drawn.machine.partNodes.at("frame")->childNodeAs<ShapeNode>("part-material-0");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->fillColor(), Palette::titanium());
    EXPECT_FALSE(material->isStroked());
}

TEST(BlueprintDrawing, PartsArePosedAtWeaponAngleZero)
{
    const double d = 1.5;
    const Polygon square = rectangle(-2, -2, 4, 4);
    struct Case {
        BotPartMotion motion;
        Point position; // design units
        double rotation;
        double yScale;
    };
    // Away from the origin, so a pose that forgot the pivot would show; at detail 1.5 it lands at
    // (4.5, 12).
    const Point pivot{3, 8};
    // Spin and swing start turned by their rest angle, lift and fixed stay unturned. The axle
    // moves the part by 5 × cos 1 ≈ 2.70 along y, giving y ≈ 16.05 when scaled. The orbit turns
    // the arm (0, 10) by 0.5 about the pivot, giving (-1.79, 16.78), or (-2.69, 25.16) when
    // scaled, and turns the part by the same angle.
    const Case cases[] = {
        {BotPartMotion::spin(2, 0.5), pivot, 0.5, 1},
        {BotPartMotion::swing(0.3, -0.6), pivot, 0.3, 1},
        {BotPartMotion::lift(0.4), pivot, 0, 1},
        {BotPartMotion::fixed(), pivot, 0, 1},
        {BotPartMotion::axle(5, 1.0), {3, 8 + 5 * std::cos(1.0)}, 0, 1},
        {BotPartMotion::orbit({0, 10}, 0.5, 1.5, 1),
         {3 - 10 * std::sin(0.5), 8 + 10 * std::cos(0.5)},
         0.5,
         1},
    };
    for (const Case& c : cases) {
        Drawn drawn = drawBlueprint(
            BotKind::triarch, blueprintOf({part("arm", BotPartRole::weapon, {square}, c.motion, pivot)}), d);
        const NodePtr& node = drawn.machine.partNodes.at("arm");
        EXPECT_NEAR(node->position().x, c.position.x * d, 1e-12) << int(c.motion.kind());
        EXPECT_NEAR(node->position().y, c.position.y * d, 1e-12) << int(c.motion.kind());
        EXPECT_NEAR(node->zRotation(), c.rotation, 1e-12);
        EXPECT_EQ(node->xScale(), 1);
        EXPECT_NEAR(node->yScale(), c.yScale, 1e-12);
    }
}

TEST(BlueprintDrawing, TheTenMachines)
{
    // The z positions a part's children may have. Not each part uses all of them, so membership is
    // checked and not equality.
    const std::set<double> childZ{0, 0.1, 0.3, 0.4, 2.5};
    for (BotKind kind : blueprintKinds()) {
        const BotBlueprint& blueprint = *kind.blueprint();
        // Data the drawing relies on: unique ids, and as many wheels as the drive geometry.
        std::set<std::string> ids;
        for (const BotPartSpec& p : blueprint.parts())
            EXPECT_TRUE(ids.insert(p.id).second) << kind.rawValue() << " " << p.id;
        EXPECT_EQ(blueprint.wheels().size(), BotDriveGeometry::of(kind).wheels().size()) << kind.rawValue();

        auto root = Node::make();
        DrawnMachine drawn = MachineDrawing::draw(*root, kind, 1.5, std::nullopt);
        // A blueprint machine moves through its part rigs, so the separate weapon nodes stay null
        // and no spin is reported.
        EXPECT_EQ(drawn.spinRadians, 0);
        EXPECT_FALSE(drawn.weaponSpin || drawn.weaponShadow || drawn.weaponTrail);
        ASSERT_EQ(drawn.blueprintRigs.size(), blueprint.parts().size());
        for (std::size_t i = 0; i < blueprint.parts().size(); ++i) {
            const BotPartSpec& p = blueprint.parts()[i];
            // Rig i belongs to blueprint part i, and the map by id must lead to the very same
            // node.
            const NodePtr& node = drawn.blueprintRigs[i].node;
            EXPECT_EQ(node->name(), p.id);
            EXPECT_EQ(node->parent(), root.get());
            EXPECT_EQ(node->zPosition(), p.zPosition);
            EXPECT_EQ(drawn.partNodes.at(p.id), node);
            EXPECT_EQ(drawn.damagingPartNodes.count(p.id), p.isDamaging ? 1u : 0u);
            for (const NodePtr& child : node->children())
                EXPECT_EQ(childZ.count(child->zPosition()), 1u) << p.id << " " << child->zPosition();
        }
        std::size_t wheels = 0;
        for (const NodePtr& child : root->children())
            wheels += child->name() == "blueprint-wheel" && child->zPosition() == 0.5;
        EXPECT_EQ(wheels, blueprint.wheels().size());
    }
}
