#pragma once

// The rig builder, shared by its three files: RigBuilder.cpp (nodes, materials, components, wheels and
// skirts), RigDetail.cpp (armour plates, bolts, posts and the hardware's marks) and RigMachines.cpp (the
// blueprint machines and the legacy five). Only they include it.

#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/KeelShape.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "FactoryAtlas/AtlasPainter.hpp"
#include "MachineRigs/RigBuilder.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace machinerigs::building {

using clanktide::BotBlueprint;
using clanktide::BotKind;
using clanktide::BotMechanism;
using clanktide::BotPartMaterial;
using clanktide::BotPartMotion;
using clanktide::BotPartRole;
using clanktide::BotPartSpec;
using clanktide::Polygon;
using clanktide::PolygonList;

inline constexpr float pi = 3.14159265358979f;

using platform::graphics::Color;
using Hardware = clanktide::FactoryArmor::Hardware;
using factoryatlas::Sheet;
namespace Palette = clanktide::Palette;

inline float linear(double srgb) { return platform::render::linearFromSrgb(srgb); }

inline glm::vec3 linear(Color c) { return {linear(c.red), linear(c.green), linear(c.blue)}; }

inline std::string underscored(const std::string& id) { return clanktide::ModelRig::componentNodeName(id); }

inline std::vector<glm::vec2> outline(const Polygon& polygon)
{
    std::vector<glm::vec2> out;
    for (const auto& p : polygon)
        out.emplace_back(float(p.x), float(p.y));
    return out;
}

inline std::vector<glm::vec2> box(glm::vec2 lo, glm::vec2 hi) { return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}; }

struct Extent {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    void add(const std::vector<glm::vec2>& points)
    {
        for (glm::vec2 p : points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    glm::vec2 size() const { return hi - lo; }
    glm::vec2 center() const { return (lo + hi) * 0.5f; }
};

inline Extent extentOf(const std::vector<glm::vec2>& points)
{
    Extent e;
    e.add(points);
    return e;
}

// Heights of a part's slab: higher drawing layers lie higher, as in the 2-D drawing.
struct Slab {
    float bottom, top, bevel;
};

inline Slab slabFor(BotPartRole role, double zPosition)
{
    float top = 3.0f + 2.2f * float(zPosition);
    float thickness = 4.0f, bevel = 1.0f;
    switch (role) {
    case BotPartRole::armor:
        thickness = 5.0f, bevel = 1.2f;
        break;
    case BotPartRole::frame:
        thickness = 4.0f;
        break;
    case BotPartRole::weapon:
        thickness = 2.6f, bevel = 0.7f;
        break;
    case BotPartRole::hub:
        thickness = 2.0f, bevel = 0.9f;
        break;
    case BotPartRole::accent:
        thickness = 0.8f, bevel = 0.3f;
        break;
    }
    return {std::max(1.0f, top - thickness), top, bevel};
}

// How the metal of a hardware face answers the light: painted faces are rougher and less metallic
// than bare steel.
struct Metal {
    float metallic, roughness;
};

inline Metal metalOf(Hardware face)
{
    switch (face) {
    case Hardware::bar:
    case Hardware::plate:
    case Hardware::jaw:
        return {0.05f, 0.45f};
    case Hardware::drum:
    case Hardware::flywheelEdge:
        return {0.9f, 0.32f};
    case Hardware::cuttingEdge:
        return {0.95f, 0.24f};
    case Hardware::saw:
        return {0.75f, 0.38f};
    case Hardware::hub:
        return {0.9f, 0.3f};
    case Hardware::actuator:
        return {0.6f, 0.38f};
    case Hardware::tire:
        return {0.0f, 0.85f};
    case Hardware::pod:
        return {0.3f, 0.42f};
    default:
        return {0.8f, 0.45f};
    }
}

class Builder {
public:
    explicit Builder(BotKind kind);
    RigModel build();

private:
    // A named material in an sRGB colour; the key files surfaces under it.
    std::string look(const std::string& key, const std::string& name, Color srgb, float metallic,
                     float roughness);
    std::string hardware(Hardware face);
    int node(const std::string& name, int parent, glm::vec3 translation = glm::vec3(0));
    Surface& surface(int nodeIndex, const std::string& materialKey);
    void components();
    int ownerNode(const std::string& partID, int polygonIndex) const;

    // What the drawing shows on a part: its armour panel, its hardware face or its flat colour.
    std::string partMaterial(const BotPartSpec& part, bool primaryArmor);
    void slab(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points, Slab s,
              bool bottom = true);
    void studAt(int nodeIndex, glm::vec2 at, float top, float radius = 1.2f);
    void stripe(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points,
                float top);

    // An armour plate as the factory builds it: riveted edge strips and centre panels split by
    // seams, each with its own chamfer, over a dark floor that shows in the seams.
    void armor(int n, const std::string& key, const std::vector<glm::vec2>& raw, Slab s);

    // Open wheels (not under a plate): their top-view box and the height that clears them.
    struct OpenWheel {
        glm::vec2 lo, hi;
        float top;
    };
    static float boxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi);

    // The height that clears every open wheel within `reach` of `center`.
    float clearance(float reach, glm::vec2 center) const;

    // The height that clears every open wheel a box overlaps by more than a sliver.
    float overWheel(const Extent& e) const;
    static float sweepOf(const BotPartSpec& part);

    // A round dark post from the deck up to what stands on it.
    void post(int n, glm::vec2 at, float from, float to, float radius);

    // The drawing's bolts at a plate's corners, 4 in from its box, where they lie on the plate.
    void cornerBolts(int n, const std::vector<glm::vec2>& raw, float top);
    static bool contains(const std::vector<glm::vec2>& convex, glm::vec2 p);

    // The hardware's own marks: bolts on bars and hubs, a chrome rod on actuators, pale tips on jaws.
    void hardwareDetail(int n, const BotPartSpec& part, const std::vector<glm::vec2>& shape, Slab s);

    // A disc (or bar) turning about the machine's x axis, centred at `center` (3-D).
    void discAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                    float width, int segments);
    void teethAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                     float width, int count, float length);

    // The part whose armour panel wears the machine's own texture in the drawing.
    static std::string primaryArmor(BotKind kind, const BotBlueprint& blueprint);
    void buildBlueprint(const BotBlueprint& blueprint);

    // How high a part's own layers reach in the drawing: an armour panel lies 0.4 above its part, a
    // hardware face 0.3, the lit plate 0.1.
    static double drawnTop(const BotPartSpec& part);

    // What of an inlay's or a frame's outline the drawing shows: the layers of a part just below
    // cover it wherever they reach (the armour over rails, a plate's face over its inlay).
    static std::vector<std::vector<glm::vec2>>
    uncovered(const BotBlueprint& blueprint, const BotPartSpec& part, const std::vector<glm::vec2>& shape);

    // A legacy weapon turning about one point: the point and direction from two phases.
    std::optional<glm::vec2> turnPivot();

    // A raised weld seam along a line of the drawing.
    void weld(glm::vec2 from, glm::vec2 to, float top);
    void buildLegacy();
    void wheels();
    void skirts();

    BotKind kind_;
    RigModel model_;
    std::map<std::string, int> componentNodes_;
    std::map<std::string, std::string> owner_;
    std::vector<OpenWheel> open_;
    int primaryNode_ = 0;
};

} // namespace machinerigs::building
