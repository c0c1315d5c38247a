/*
 * Builds a machine's rig in one pass over a single model: the constructor lays down the root node
 * and the fixed materials, and build() then adds the component nodes, the body, the wheels and the
 * skirts. The steps share state through the model and the owner maps, so their order matters.
 * node() and look() hand back an existing entry when its name or key is already taken, which lets
 * separate steps add to the same node or material.
 */
#include "MachineRigs/Builder.hpp"

namespace machinerigs {

glm::mat4 RigNode::local() const
{
    // Each glm call multiplies on the right, so a point is scaled first, then turned about z, then
    // about y, and moved last.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
    m = glm::rotate(m, rotationY, glm::vec3(0, 1, 0));
    m = glm::rotate(m, rotationZ, glm::vec3(0, 0, 1));
    return glm::scale(m, scale);
}

glm::mat4 RigModel::restWorld(int node) const
{
    glm::mat4 m(1.0f);
    // Climbs from the node to the root, putting each parent's matrix on the left. The root's
    // parent of -1 ends the walk, and a negative node gives the identity.
    for (int n = node; n >= 0; n = nodes[n].parent)
        m = nodes[n].local() * m;
    return m;
}

std::size_t RigModel::triangleCount() const
{
    std::size_t count = 0;
    for (const RigNode& node : nodes)
        for (const auto& [name, surface] : node.surfaces)
            count += surface.triangleCount();
    return count;
}

namespace building {

Builder::Builder(BotKind kind) : kind_(kind)
{
    // The root must be node 0: later steps pass 0 as the parent, and ownerNode() falls back to it.
    model_.nodes.push_back({});
    // The machine's own armour tone, as its atlas cell paints it, and the generic panels' tone.
    // Dark plates are glossier, so the gantry's lamps show their form as the drawing's sheen does.
    const Color tone = factoryatlas::baseColor(Sheet::armor, int(kind.index()));
    // A plain sum of the three channels: 0.1, 0.2 and 0.2 make 0.5 and count as dark, while three
    // of 0.3 make 0.9 and do not.
    const bool dark = tone.red + tone.green + tone.blue < 0.6;
    look("paint", "paint", tone, dark ? 0.45f : 0.15f, dark ? 0.28f : 0.45f);
    look("paint-panel", "paint", factoryatlas::baseColor(Sheet::armor, 15), 0.15f, 0.45f);
    look("seam", "seam", Color::grey(0.06), 0.2f, 0.8f);
    look("worn-edge", "worn-edge", Palette::steel().blended(0.4, Palette::brush()), 0.85f, 0.4f);
    // Bolt heads darker than light paint and lighter than dark paint, so they read on both.
    look("bolt", "bolt", Palette::steel().blended(0.5, Palette::barDark()), 0.7f, 0.35f);
    look("skirt", "skirt", Color::rgb(0.22, 0.23, 0.25), 0.5f, 0.6f);
    look("rubber", "rubber", Palette::tire().blended(0.35, Palette::tireArc()), 0.0f, 0.85f);
    look("hub", "hub", Palette::steel().blended(0.25, Palette::brush()), 0.85f, 0.35f);
    look("bore", "bore", Palette::barDark(), 0.5f, 0.6f);
    look("cutting-edge", "cutting-edge", Color::rgb(0.6, 0.65, 0.69), 0.95f, 0.22f);
    look("dark-steel", "dark-steel", Palette::barDark().blended(0.2, Palette::steel()), 0.7f, 0.45f);
}

RigModel Builder::build()
{
    // Runs first because ownerNode() reads the maps filled here. The model is moved out at the
    // end, so a builder serves for one build.
    components();
    if (const BotBlueprint* blueprint = kind_.blueprint())
        buildBlueprint(*blueprint);
    else
        buildLegacy();
    wheels();
    skirts();
    return std::move(model_);
}

// A named material in an sRGB colour; the key files surfaces under it.
std::string Builder::look(const std::string& key, const std::string& name, Color srgb, float metallic,
                          float roughness)
{
    // The first registration of a key wins: a later call with another colour or metal value
    // changes nothing and gets the old key back.
    for (const RigMaterial& m : model_.materials)
        if (m.key == key) return m.key;
    model_.materials.push_back({key, name, linear(srgb), metallic, roughness});
    return model_.materials.back().key;
}

std::string Builder::hardware(Hardware face)
{
    // Indexed by the face's enum value, which also picks the atlas cell, so the entries must stay
    // in enum order.
    static constexpr const char* names[clanktide::FactoryArmor::hardwareCount] = {
        "saw",          "weapon-steel", "weapon-red",    "weapon-red", "copper",
        "die",          "hub",          "actuator",      "rubber",     "paint",
        "cutting-edge", "forks",        "weapon-yellow", "brass",      "rotor-steel"};
    const int cell = int(face);
    if (face == Hardware::pod) return "paint";
    if (face == Hardware::tire) return "rubber";
    const Metal m = metalOf(face);
    // Faces that share a name share one material, so the first "weapon-red" face asked for sets
    // the colour for both. "hub" and "cutting-edge" already exist from the constructor and keep
    // its values.
    return look(names[cell], names[cell], factoryatlas::baseColor(Sheet::hardware, cell), m.metallic,
                m.roughness);
}

// An existing name returns that node and ignores the parent and translation given. An empty name
// skips the search and makes a new node.
int Builder::node(const std::string& name, int parent, glm::vec3 translation)
{
    if (!name.empty())
        for (std::size_t i = 0; i < model_.nodes.size(); ++i)
            if (model_.nodes[i].name == name) return int(i);
    RigNode n;
    n.name = name;
    n.parent = parent;
    n.translation = translation;
    model_.nodes.push_back(std::move(n));
    return int(model_.nodes.size() - 1);
}

// Creates an empty surface on first use. Adding another material to the same node leaves the
// reference valid, but do not hold it across node(), which can reallocate the node list.
Surface& Builder::surface(int nodeIndex, const std::string& materialKey)
{
    return model_.nodes[nodeIndex].surfaces[materialKey];
}

void Builder::components()
{
    for (const auto& component : clanktide::BotDamageGeometry::of(kind_).components()) {
        if (component.role == clanktide::BotDamageRole::wheel) continue; // made with the wheels
        componentNodes_[component.id] = node(underscored(component.id), 0);
        for (const auto& ref : component.ownedPartRefs)
            owner_[ref.partID + "#" + std::to_string(ref.polygonIndex)] = component.id;
    }
    // Usually finds the node made in the loop above; it adds one only if that name is not there
    // yet.
    primaryNode_ = node(underscored(clanktide::BotDamageGeometry::of(kind_).primary().id), 0);
}

int Builder::ownerNode(const std::string& partID, int polygonIndex) const
{
    // Polygons that no listed component owns, including those of the skipped wheel components, go
    // to the root. The at() cannot miss, since components() fills both maps for the same id.
    auto found = owner_.find(partID + "#" + std::to_string(polygonIndex));
    return found == owner_.end() ? 0 : componentNodes_.at(found->second);
}

// What the drawing shows on a part: its armour panel, its hardware face or its flat colour.
std::string Builder::partMaterial(const BotPartSpec& part, bool primaryArmor)
{
    // The order decides: armour goes before any hardware face, and the flat material is used only
    // when neither applies.
    if (part.role == BotPartRole::armor) return primaryArmor ? "paint" : "paint-panel";
    if (auto face = clanktide::FactoryArmor::material(part)) return hardware(*face);
    std::string key;
    float metallic = 0.7f, roughness = 0.4f;
    switch (part.material) {
    case BotPartMaterial::steel:
        key = "steel";
        break;
    case BotPartMaterial::darkSteel:
        // Kept apart from the constructor's "dark-steel"; under that key look() would return the
        // fixed colour instead of the part's own.
        key = "frame-dark-steel", roughness = 0.45f;
        break;
    case BotPartMaterial::titanium:
        key = "titanium", metallic = 0.8f, roughness = 0.3f;
        break;
    case BotPartMaterial::rubber:
        return "rubber";
    case BotPartMaterial::accent:
        key = "accent", metallic = 0.6f, roughness = 0.35f;
        break;
    case BotPartMaterial::cuttingEdge:
        return "cutting-edge";
    }
    return look(key, key, clanktide::MachineDrawing::partColor(kind_, part), metallic, roughness);
}

void Builder::wheels()
{
    const BotBlueprint* blueprint = kind_.blueprint();
    for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels()) {
        const float r = float(wheel.rollingRadius);
        // Radius 5 gives 5.5, raised to 6; radius 8 gives 8.8; radius 12 gives 13.2, cut to 12. A
        // blueprint wheel centred within half a unit on both axes replaces this guess.
        float width = std::clamp(1.1f * r, 6.0f, 12.0f);
        if (blueprint)
            for (const auto& spec : blueprint->wheels())
                if (std::abs(spec.center.x - wheel.center.x) < 0.5 &&
                    std::abs(spec.center.y - wheel.center.y) < 0.5)
                    width = float(spec.size.width);
        // The drawing's y becomes -z, and an axle one radius up makes the tread touch the ground
        // at y = 0.
        const glm::vec3 axle(float(wheel.center.x), r, float(-wheel.center.y));
        int n = node(underscored(wheel.id), 0, axle);
        std::vector<glm::vec2> profile;
        const int lugs = r < 7 ? 6 : r < 9 ? 8 : 10;
        // Four points per lug, two on the tread and two in the groove. Radius 8 has 8 lugs, so 32
        // points, with grooves 0.8 deep. Grooves stay within a tenth of the radius, so extrude()
        // still takes the profile as round and shades it smoothly.
        for (int j = 0; j < lugs * 4; ++j) {
            float a = 2 * pi * float(j) / float(lugs * 4);
            float radius = (j / 2) % 2 == 0 ? r : r - std::min(0.8f, r * 0.1f);
            profile.emplace_back(radius * std::cos(a), radius * std::sin(a));
        }
        extrude(surface(n, "rubber"), profile, -width / 2, width / 2, 0, sideFrame(axle));
        const float outer = wheel.center.x < 0 ? -1.0f : 1.0f;
        const float face = outer * width / 2;
        // w runs along +x on both sides, so the range is mirrored to keep w0 below w1. For width 8
        // it is 3.8 to 4.9 on the right and -4.9 to -3.8 on the left.
        const float w0 = outer > 0 ? face - 0.2f : face - 0.9f, w1 = outer > 0 ? face + 0.9f : face + 0.2f;
        extrude(surface(n, "hub"), circle({0, 0}, r * 0.5f, 10), w0, w1, 0, sideFrame(axle), false);
        // The hub's bore on its outer face.
        const float at = outer > 0 ? w1 + 0.03f : w0 - 0.03f;
        Frame outward = sideFrame(axle);
        // Only the facing changes, not the mapping of points: decal() winds its triangles by this
        // axis.
        outward.axisW = glm::vec3(outer, 0, 0);
        decal(surface(n, "bore"), circle({0, 0}, r * 0.16f, 6), at, outward);
    }
}

void Builder::skirts()
{
    const PolygonList& hulls =
        kind_.blueprint() ? kind_.blueprint()->hulls()
                          : clanktide::BotMaterial::hulls(kind_, clanktide::BotMaterial::HullSet::body);
    if (hulls.empty()) return;
    std::vector<glm::vec2> hull = counterClockwise(outline(hulls.front()));
    // Start at the front-most point, so the first panels to go are the ones hits reach first.
    std::size_t start = 0;
    for (std::size_t i = 0; i < hull.size(); ++i)
        if (hull[i].y > hull[start].y) start = i;
    std::rotate(hull.begin(), hull.begin() + long(start), hull.end());
    float perimeter = 0;
    for (std::size_t i = 0; i < hull.size(); ++i)
        perimeter += glm::distance(hull[i], hull[(i + 1) % hull.size()]);
    std::array<int, 5> panels{};
    // All five nodes are made even if no hull edge lands on one of them.
    for (int k = 0; k < 5; ++k)
        panels[k] = node("Skirt" + std::to_string(k), 0);
    float walked = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        glm::vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        float length = glm::distance(a, b);
        // An edge goes whole to the panel that holds its midpoint: with a perimeter of 100, an
        // edge from 30 to 50 has its middle at 40 and lands on panel 2. The cap at 4 guards the
        // end of the walk against rounding.
        int k = std::min(4, int((walked + length / 2) / perimeter * 5));
        // Counted before the short-edge skip, so the edges after it keep their true place on the
        // perimeter.
        walked += length;
        if (length < 0.5f) continue;
        // The hull is counter-clockwise, so turning the edge this way points outward. The strip
        // stands 0.4 to 1.5 outside the hull and stops 0.3 short of each corner.
        glm::vec2 e = (b - a) / length, out{e.y, -e.x};
        glm::vec2 a0 = a + out * 0.4f + e * 0.3f, b0 = b + out * 0.4f - e * 0.3f;
        std::vector<glm::vec2> strip{a0, b0, b0 + out * 1.1f, a0 + out * 1.1f};
        extrude(surface(panels[k], "skirt"), strip, 0.5f, 3.4f, 0, groundFrame(), false);
    }
}

} // namespace building

RigModel buildRig(clanktide::BotKind kind) { return building::Builder(kind).build(); }

std::vector<std::string> movingNodeNames(clanktide::BotKind kind)
{
    std::vector<std::string> names;
    // The range is a member of the temporary rig, which therefore lives until the loop ends.
    // "Blade" matches as a prefix, so numbered blades count too; the other names must match
    // exactly.
    for (const RigNode& n : buildRig(kind).nodes)
        if (n.name.rfind("Blade", 0) == 0 || n.name == "Hammer" || n.name == "Flip" || n.name == "Carriage" ||
            n.name == "JawLeft" || n.name == "JawRight")
            names.push_back(n.name);
    return names;
}

} // namespace machinerigs
