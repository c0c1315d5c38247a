/*
 * Checks the generated machine models and the lighting map as the renderer would receive them.
 * Most tests build a rig in memory, encode it as GLB and decode it with the engine's loader, then
 * walk the node tree to check names, positions, size and face direction. The repeatability test
 * instead runs the generator program twice and compares its files. Expected positions come from
 * the same drive and damage geometry the game model uses, so a change there must be matched by the
 * rigs.
 */
#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "MachineRigs/GantryEnvironment.hpp"
#include "MachineRigs/GlbWriter.hpp"
#include "MachineRigs/RigBuilder.hpp"
#include "Platform/Render3D/EnvironmentMap.hpp"
#include "Platform/Render3D/GltfLoader.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace clanktide;
using platform::render::Node3D;

namespace {

// Goes through the encoder and the loader instead of inspecting the built rig, so a name or
// transform lost in either one fails the tests.
platform::render::Model3D load(BotKind kind)
{
    const auto bytes = machinerigs::encodeGlb(machinerigs::buildRig(kind));
    return platform::render::GltfLoader::decode(bytes.data(), bytes.size(),
                                                std::string(kind.rawValue()) + ".glb");
}

// Indexes nodes by name. The pointers lead into the model, which must outlive the map; unnamed
// nodes are skipped, and of two nodes with one name the later visited wins.
std::map<std::string, const Node3D*> named(const platform::render::Model3D& model)
{
    std::map<std::string, const Node3D*> out;
    std::as_const(*model.root).forEachDescendant([&](const Node3D& n) {
        if (!n.name.empty()) out[n.name] = &n;
    });
    return out;
}

// Takes the name from ModelRig instead of spelling the rule out again, so the tests follow the
// game's own mapping.
std::string underscored(const std::string& id) { return ModelRig::componentNodeName(id); }

// The moving nodes each machine's weapon is given, by mechanism and for the legacy five.
const std::map<std::string, std::set<std::string>> movingTable{
    {"kilnjaw", {"BladeDrum"}},
    {"slagbar", {"BladeY"}},
    {"keel", {"BladeY"}},
    {"dropforge", {"Hammer"}},
    {"wedge", {}},
    {"brasscap", {"BladeY"}},
    {"triarch", {"BladeY"}},
    {"redshift", {"BladeY"}},
    {"splitjaw", {"BladeDisc"}},
    {"rivet", {"BladeBeater"}},
    {"jackknife", {"Flip"}},
    {"mandible", {"JawLeft", "JawRight"}},
    {"sawbridge", {"Carriage", "BladeXLeft", "BladeXRight"}},
    {"compass", {"BladeY"}},
    {"razorwake", {"BladeY"}},
};

std::vector<char> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(MachineRigs, EveryMachinesRigKeepsTheNamingContract)
{
    for (BotKind kind : BotKind::allCases()) {
        const std::string id(kind.rawValue());
        SCOPED_TRACE(id);
        const auto model = load(kind);
        const auto nodes = named(model);

        for (const auto& wheel : BotDriveGeometry::of(kind).wheels()) {
            const std::string name = underscored(wheel.id);
            ASSERT_TRUE(nodes.count(name)) << name;
            EXPECT_NE(name.find("_wheel_"), std::string::npos);
            // The plan's y axis becomes -z in the model, and height is y. A wheel centred at (10,
            // 20) with rolling radius 8 must sit at (10, 8, -20), so that it touches the ground at
            // y = 0.
            EXPECT_NEAR(nodes.at(name)->position.x, wheel.center.x, 1e-4);
            EXPECT_NEAR(nodes.at(name)->position.z, -wheel.center.y, 1e-4);
            EXPECT_NEAR(nodes.at(name)->position.y, wheel.rollingRadius, 1e-4);
        }
        for (const auto& component : BotDamageGeometry::of(kind).components())
            EXPECT_TRUE(nodes.count(underscored(component.id))) << component.id;

        std::set<std::string> moving;
        // rfind with position 0 is a prefix test: it matches names that begin with "Blade", not
        // those that merely contain it.
        for (const auto& [name, node] : nodes)
            if (name.rfind("Blade", 0) == 0 || name == "Hammer" || name == "Flip" || name == "Carriage" ||
                name == "JawLeft" || name == "JawRight")
                moving.insert(name);
        // Equality of sets catches an extra moving node as well as an absent one. A machine
        // without a row in the table makes at() throw, which fails the test, so a new machine
        // needs a row.
        EXPECT_EQ(moving, movingTable.at(id));

        EXPECT_TRUE(std::any_of(model.materials.begin(), model.materials.end(),
                                [](auto& m) { return m->name == "paint"; }));
        // Exactly Skirt0 to Skirt4: the numbering must have no gap and stop there.
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(nodes.count("Skirt" + std::to_string(k))) << k;
        EXPECT_FALSE(nodes.count("Skirt5"));

        // The camera shows 156 units across: every point stays inside at every heading.
        float reach = 0;
        std::size_t triangles = 0;
        std::as_const(*model.root).forEachDescendant([&](const Node3D& n) {
            if (!n.mesh) return;
            triangles += n.mesh->triangleCount();
            for (const auto& v : n.mesh->vertices()) {
                glm::vec3 p = n.convertToScene(v.position);
                // Distance from the vertical axis, which turning the machine about that axis
                // doesn't change. Half of 156 is 78, so the limit of 70 leaves 8 units to spare.
                reach = std::max(reach, std::hypot(p.x, p.z));
            }
        });
        EXPECT_LT(reach, 70.0f);
        // The limit is for the whole machine, with the triangles of all its meshes added up.
        EXPECT_LE(triangles, 3000u);
    }
}

// Sawbridge's saws lie flat as drawn: their mounts stand the blades' x axes upright, so the turn
// about x the rig gives them spins each saw in its plane.
TEST(MachineRigs, SweepingSawsSpinInTheirPlane)
{
    const auto model = load(BotKind::sawbridge);
    const auto nodes = named(model);
    for (const char* name : {"BladeXLeft", "BladeXRight"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(nodes.count(name));
        // Column 0 of the world matrix is where the node's x axis points in the scene. Normalising
        // takes out any scale, and the sign is dropped below because up and down both stand
        // upright.
        const glm::vec3 axis = glm::vec3(nodes.at(name)->worldTransform()[0]);
        EXPECT_NEAR(std::abs(glm::normalize(axis).y), 1.0f, 1e-4f);
        // Thin along that axis: a flat blade.
        const auto& bounds = nodes.at(name)->mesh->bounds();
        EXPECT_LT(bounds.max.x - bounds.min.x, 4.0f);
    }
}

// Back faces are not drawn, so every triangle must turn its front the way its normals point, in its
// node's own frame (a mirrored node's frame turns the winding round, and the renderer with it).
TEST(MachineRigs, EveryFaceTurnsItsFrontOutwards)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        const auto model = load(kind);
        int wrong = 0, faces = 0;
        std::as_const(*model.root).forEachDescendant([&](const Node3D& n) {
            if (!n.mesh) return;
            const auto& v = n.mesh->vertices();
            const auto& index = n.mesh->indices();
            for (std::size_t k = 0; k + 2 < index.size(); k += 3) {
                const auto &a = v[index[k]], &b = v[index[k + 1]], &c = v[index[k + 2]];
                // The cross product points to the side from which a, b, c run counter-clockwise.
                // For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1); with normals along +z the dot
                // product is 3, and swapping b and c makes it -3.
                const glm::vec3 turn = glm::cross(b.position - a.position, c.position - a.position);
                // The length is twice the area; a sliver this small has no dependable direction.
                if (glm::length(turn) < 1e-6f) continue;
                ++faces;
                // Adds one for a failed face. A zero product counts as wrong too, since the
                // normals then favour neither side.
                wrong += glm::dot(turn, a.normal + b.normal + c.normal) <= 0;
            }
        });
        // Without this a model with no usable faces would pass, having none wrong.
        EXPECT_GT(faces, 0);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MachineRigs, TwoRunsWriteIdenticalBytes)
{
    const auto base = std::filesystem::temp_directory_path() / ("rigs-" + std::to_string(::getpid()));
    for (const char* run : {"a", "b"}) {
        // Each run is a process of its own, so output that depends on memory addresses or other
        // per-process state would differ. The tool takes the output folder as its argument.
        const std::string command = std::string(CLANKTIDE_RIGS_TOOL) + " " + (base / run).string();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::vector<std::string> names{"gantry.hdr"};
    for (BotKind kind : BotKind::allCases())
        names.push_back("Rigs/" + std::string(kind.rawValue()) + ".glb");
    for (const std::string& name : names) {
        const auto a = readFile(base / "a" / name), b = readFile(base / "b" / name);
        // A file that can't be opened reads as empty, and two empty results would compare equal.
        EXPECT_FALSE(a.empty()) << name;
        // Compared inside EXPECT_TRUE so that a mismatch reports the file name and not the
        // contents of both files.
        EXPECT_TRUE(a == b) << name;
    }
    std::filesystem::remove_all(base);
}

TEST(MachineRigs, GantryLightsMostFromTheKeyLight)
{
    const auto bytes = machinerigs::encodeGantry();
    const auto map = platform::render::EnvironmentMap::decode(bytes.data(), bytes.size(), "gantry.hdr");
    // Directions to sample, not positions. The key comes from above, the floor sample looks
    // straight down, and the fill lies opposite the key in x and z.
    const glm::vec3 key = map->diffuse(glm::vec3(-70, 130, 100));
    const glm::vec3 floor = map->diffuse(glm::vec3(0, -1, 0));
    const glm::vec3 fill = map->diffuse(glm::vec3(55, 55, -85));
    EXPECT_GT(key.g, fill.g);
    EXPECT_GT(fill.g, floor.g);
    // Blue over red leaves brightness out, so the dimmer fill can still be compared for tint: blue
    // 0.6 over red 0.5 is 1.2, cooler than 1.8 over 2.0, which is 0.9.
    EXPECT_GT(fill.b / fill.r, key.b / key.r) << "the fill panel is the cooler one";
}
