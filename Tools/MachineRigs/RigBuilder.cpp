#include "MachineRigs/RigBuilder.hpp"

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

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace machinerigs {

using clanktide::BotBlueprint;
using clanktide::BotKind;
using clanktide::BotMechanism;
using clanktide::BotPartMaterial;
using clanktide::BotPartMotion;
using clanktide::BotPartRole;
using clanktide::BotPartSpec;
using clanktide::Polygon;
using clanktide::PolygonList;

glm::mat4 RigNode::local() const
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
    m = glm::rotate(m, rotationY, glm::vec3(0, 1, 0));
    m = glm::rotate(m, rotationZ, glm::vec3(0, 0, 1));
    return glm::scale(m, scale);
}

glm::mat4 RigModel::restWorld(int node) const
{
    glm::mat4 m(1.0f);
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

namespace {

constexpr float pi = 3.14159265358979f;

using platform::graphics::Color;
using Hardware = clanktide::FactoryArmor::Hardware;
using factoryatlas::Sheet;
namespace Palette = clanktide::Palette;

float linear(double srgb) { return platform::render::linearFromSrgb(srgb); }

glm::vec3 linear(Color c) { return {linear(c.red), linear(c.green), linear(c.blue)}; }

std::string underscored(const std::string& id) { return clanktide::ModelRig::componentNodeName(id); }

std::vector<glm::vec2> outline(const Polygon& polygon)
{
    std::vector<glm::vec2> out;
    for (const auto& p : polygon)
        out.emplace_back(float(p.x), float(p.y));
    return out;
}

std::vector<glm::vec2> box(glm::vec2 lo, glm::vec2 hi) { return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}; }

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

Extent extentOf(const std::vector<glm::vec2>& points)
{
    Extent e;
    e.add(points);
    return e;
}

// Heights of a part's slab: higher drawing layers lie higher, as in the 2-D drawing.
struct Slab {
    float bottom, top, bevel;
};

Slab slabFor(BotPartRole role, double zPosition)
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

Metal metalOf(Hardware face)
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
    explicit Builder(BotKind kind) : kind_(kind)
    {
        model_.nodes.push_back({});
        // The machine's own armour tone, as its atlas cell paints it, and the generic panels' tone.
        // Dark plates are glossier, so the gantry's lamps show their form as the drawing's sheen does.
        const Color tone = factoryatlas::baseColor(Sheet::armor, int(kind.index()));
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

    RigModel build()
    {
        components();
        if (const BotBlueprint* blueprint = kind_.blueprint())
            buildBlueprint(*blueprint);
        else
            buildLegacy();
        wheels();
        skirts();
        return std::move(model_);
    }

private:
    // A named material in an sRGB colour; the key files surfaces under it.
    std::string look(const std::string& key, const std::string& name, Color srgb, float metallic,
                     float roughness)
    {
        for (const RigMaterial& m : model_.materials)
            if (m.key == key) return m.key;
        model_.materials.push_back({key, name, linear(srgb), metallic, roughness});
        return model_.materials.back().key;
    }

    std::string hardware(Hardware face)
    {
        static constexpr const char* names[clanktide::FactoryArmor::hardwareCount] = {
            "saw",          "weapon-steel", "weapon-red",    "weapon-red", "copper",
            "die",          "hub",          "actuator",      "rubber",     "paint",
            "cutting-edge", "forks",        "weapon-yellow", "brass",      "rotor-steel"};
        const int cell = int(face);
        if (face == Hardware::pod) return "paint";
        if (face == Hardware::tire) return "rubber";
        const Metal m = metalOf(face);
        return look(names[cell], names[cell], factoryatlas::baseColor(Sheet::hardware, cell), m.metallic,
                    m.roughness);
    }

    int node(const std::string& name, int parent, glm::vec3 translation = glm::vec3(0))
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

    Surface& surface(int nodeIndex, const std::string& materialKey)
    {
        return model_.nodes[nodeIndex].surfaces[materialKey];
    }

    void components()
    {
        for (const auto& component : clanktide::BotDamageGeometry::of(kind_).components()) {
            if (component.role == clanktide::BotDamageRole::wheel) continue; // made with the wheels
            componentNodes_[component.id] = node(underscored(component.id), 0);
            for (const auto& ref : component.ownedPartRefs)
                owner_[ref.partID + "#" + std::to_string(ref.polygonIndex)] = component.id;
        }
        primaryNode_ = node(underscored(clanktide::BotDamageGeometry::of(kind_).primary().id), 0);
    }

    int ownerNode(const std::string& partID, int polygonIndex) const
    {
        auto found = owner_.find(partID + "#" + std::to_string(polygonIndex));
        return found == owner_.end() ? 0 : componentNodes_.at(found->second);
    }

    // What the drawing shows on a part: its armour panel, its hardware face or its flat colour.
    std::string partMaterial(const BotPartSpec& part, bool primaryArmor)
    {
        if (part.role == BotPartRole::armor) return primaryArmor ? "paint" : "paint-panel";
        if (auto face = clanktide::FactoryArmor::material(part)) return hardware(*face);
        std::string key;
        float metallic = 0.7f, roughness = 0.4f;
        switch (part.material) {
        case BotPartMaterial::steel:
            key = "steel";
            break;
        case BotPartMaterial::darkSteel:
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

    void slab(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points, Slab s,
              bool bottom = true)
    {
        extrude(surface(nodeIndex, materialKey), points, s.bottom, s.top, s.bevel, groundFrame(), bottom);
    }

    void studAt(int nodeIndex, glm::vec2 at, float top, float radius = 1.2f)
    {
        stud(surface(nodeIndex, "bolt"), at, radius, top - 0.05f, 0.75f, groundFrame());
    }

    void stripe(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points,
                float top)
    {
        decal(surface(nodeIndex, materialKey), points, top + 0.03f, groundFrame());
    }

    // An armour plate as the factory builds it: riveted edge strips and centre panels split by
    // seams, each with its own chamfer, over a dark floor that shows in the seams.
    void armor(int n, const std::string& key, const std::vector<glm::vec2>& raw, Slab s)
    {
        const std::vector<glm::vec2> shape = counterClockwise(raw);
        const Extent e = extentOf(shape);
        const glm::vec2 size = e.size();
        if (shape.size() < 3 || size.x < 16 || size.y < 16) {
            slab(n, key, shape, s);
            return;
        }
        constexpr float seam = 0.45f, depth = 0.8f;
        // Dark paint wears through to bare steel along the plate edges, as the drawing's dark plates do.
        const RigMaterial& paint = *std::find_if(model_.materials.begin(), model_.materials.end(),
                                                 [&](const RigMaterial& m) { return m.key == key; });
        const bool worn = glm::dot(paint.baseColor, glm::vec3(0.2126f, 0.7152f, 0.0722f)) < 0.05f;
        // The plate's walls in its own paint; its floor, dark, shows only in the seams.
        extrude(surface(n, key), shape, s.bottom, s.top - depth, 0, groundFrame(), false,
                &surface(n, "seam"));

        std::vector<std::pair<glm::vec2, glm::vec2>> cells, strips;
        if (isRound(shape)) {
            // Two half shells across the middle, rivets round the rim.
            const float cy = e.center().y;
            cells = {{e.lo, {e.hi.x, cy}}, {{e.lo.x, cy}, e.hi}};
        } else {
            const float strip = size.x >= 34 ? std::clamp(size.x * 0.17f, 6.0f, 10.0f) : 0.0f;
            const float x0 = e.lo.x + strip, x1 = e.hi.x - strip;
            if (strip > 0) {
                strips = {{e.lo, {x0, e.hi.y}}, {{x1, e.lo.y}, e.hi}};
                cells = strips;
            }
            const int rows = std::clamp(int(size.y / 22 + 0.5f), 1, 3);
            for (int r = 0; r < rows; ++r)
                cells.push_back({{x0, e.lo.y + size.y * float(r) / float(rows)},
                                 {x1, e.lo.y + size.y * float(r + 1) / float(rows)}});
        }
        for (const auto& [lo, hi] : cells) {
            std::vector<glm::vec2> panel = clipToBox(shape, lo, hi);
            if (panel.size() < 3) continue;
            panel = counterClockwise(panel);
            if (panel.size() < 3) continue;
            const Extent pe = extentOf(panel);
            if (pe.size().x < 2 * seam + 1 || pe.size().y < 2 * seam + 1) continue;
            const std::vector<glm::vec2> face = inset(panel, seam);
            if (!insetHolds(panel, face)) continue; // a sliver: the floor shows there
            extrude(surface(n, key), face, s.top - depth - 1.6f, s.top, s.bevel, groundFrame(), false,
                    nullptr, worn ? &surface(n, "worn-edge") : nullptr);
        }
        if (isRound(shape)) {
            const float r = std::min(size.x, size.y) / 2 - 3.2f;
            for (int k = 0; k < 8; ++k) {
                const float a = 2 * pi * (float(k) + 0.5f) / 8;
                studAt(n, e.center() + r * glm::vec2(std::cos(a), std::sin(a)), s.top);
            }
        }
        for (const auto& [lo, hi] : strips) {
            const float x = (lo.x + hi.x) / 2, length = hi.y - lo.y - 7;
            const int count = std::max(2, int(length / 7.5f) + 1);
            const std::vector<glm::vec2> within = inset(shape, 2.4f);
            for (int k = 0; k < count; ++k) {
                const glm::vec2 at{x, lo.y + 3.5f + length * float(k) / float(count - 1)};
                if (contains(within, at)) studAt(n, at, s.top);
            }
        }
    }

    // Open wheels (not under a plate): their top-view box and the height that clears them.
    struct OpenWheel {
        glm::vec2 lo, hi;
        float top;
    };

    static float boxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi)
    {
        return glm::length(glm::max(glm::max(lo - p, p - hi), glm::vec2(0)));
    }

    // The height that clears every open wheel within `reach` of `center`.
    float clearance(float reach, glm::vec2 center) const
    {
        float need = 0;
        for (const OpenWheel& w : open_)
            if (boxDistance(center, w.lo, w.hi) < reach) need = std::max(need, w.top);
        return need;
    }

    // The height that clears every open wheel a box overlaps by more than a sliver.
    float overWheel(const Extent& e) const
    {
        float need = 0;
        for (const OpenWheel& w : open_) {
            const glm::vec2 overlap = glm::min(e.hi, w.hi) - glm::max(e.lo, w.lo);
            if (overlap.x > 1 && overlap.y > 1) need = std::max(need, w.top);
        }
        return need;
    }

    static float sweepOf(const BotPartSpec& part)
    {
        float reach = 0;
        for (const Polygon& p : part.polygons)
            for (const auto& q : p)
                reach = std::max(reach, float(std::hypot(q.x, q.y)));
        return reach;
    }

    // A round dark post from the deck up to what stands on it.
    void post(int n, glm::vec2 at, float from, float to, float radius)
    {
        if (to - from < 0.5f) return;
        slab(n, "dark-steel", circle(at, radius, 10), {from - 0.5f, to, 0}, false);
    }

    // The drawing's bolts at a plate's corners, 4 in from its box, where they lie on the plate.
    void cornerBolts(int n, const std::vector<glm::vec2>& raw, float top)
    {
        const std::vector<glm::vec2> shape = counterClockwise(raw);
        const Extent e = extentOf(shape);
        if (e.size().x <= 12 || e.size().y <= 12) return;
        for (float x : {e.lo.x + 4, e.hi.x - 4})
            for (float y : {e.lo.y + 4, e.hi.y - 4})
                if (contains(shape, {x, y})) studAt(n, {x, y}, top, 1.4f);
    }

    static bool contains(const std::vector<glm::vec2>& convex, glm::vec2 p)
    {
        for (std::size_t i = 0; i < convex.size(); ++i) {
            const glm::vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
            if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
        }
        return true;
    }

    // The hardware's own marks: bolts on bars and hubs, a chrome rod on actuators, pale tips on jaws.
    void hardwareDetail(int n, const BotPartSpec& part, const std::vector<glm::vec2>& shape, Slab s)
    {
        const auto face = clanktide::FactoryArmor::material(part);
        if (!face) return;
        const Extent e = extentOf(shape);
        const glm::vec2 c = e.center(), size = e.size();
        const bool alongX = size.x >= size.y;
        switch (*face) {
        case Hardware::bar:
            for (float t : {-0.3f, 0.3f})
                studAt(n, c + (alongX ? glm::vec2(t * size.x, 0) : glm::vec2(0, t * size.y)), s.top, 1.3f);
            break;
        case Hardware::hub: {
            const float r = std::min(size.x, size.y) / 2;
            stripe(n, "bore", circle(c, std::max(r * 0.3f, 1.0f), 8), s.top);
            if (r >= 5)
                for (int k = 0; k < 5; ++k) {
                    const float a = 2 * pi * float(k) / 5 + 0.3f;
                    studAt(n, c + r * 0.62f * glm::vec2(std::cos(a), std::sin(a)), s.top,
                           std::min(1.1f, r * 0.16f));
                }
            break;
        }
        case Hardware::actuator: {
            const float half = std::min(size.x, size.y) * 0.16f;
            const glm::vec2 lo =
                alongX ? glm::vec2(e.lo.x + 1, c.y - half) : glm::vec2(c.x - half, e.lo.y + 1);
            const glm::vec2 hi =
                alongX ? glm::vec2(e.hi.x - 1, c.y + half) : glm::vec2(c.x + half, e.hi.y - 1);
            const std::vector<glm::vec2> rod = clipToBox(counterClockwise(shape), lo, hi);
            if (rod.size() >= 3)
                slab(n, look("chrome", "chrome", Palette::toothStreak(), 1.0f, 0.15f), rod,
                     {s.top - 0.5f, s.top + 0.6f, 0.4f}, false);
            break;
        }
        case Hardware::jaw: {
            // The outer quarter of the jaw, away from its pivot.
            const glm::vec2 pivot(float(part.pivot.x), float(part.pivot.y));
            glm::vec2 tip = shape[0];
            for (glm::vec2 p : shape)
                if (glm::distance(p, pivot) > glm::distance(tip, pivot)) tip = p;
            const glm::vec2 along = glm::normalize(tip - pivot);
            const float reach = glm::distance(tip, pivot);
            const auto edge = clipHalfPlane(counterClockwise(shape), pivot + along * reach * 0.72f, -along);
            if (edge.size() >= 3) slab(n, "cutting-edge", edge, {s.top - 0.4f, s.top + 0.35f, 0.5f}, false);
            break;
        }
        default:
            break;
        }
    }

    // A disc (or bar) turning about the machine's x axis, centred at `center` (3-D).
    void discAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                    float width, int segments)
    {
        extrude(surface(nodeIndex, materialKey), circle({0, 0}, radius, segments), -width / 2, width / 2, 0,
                sideFrame(center));
    }

    void teethAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                     float width, int count, float length)
    {
        for (int k = 0; k < count; ++k) {
            float a = 2 * pi * float(k) / float(count);
            glm::vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
            std::vector<glm::vec2> tooth{
                dir * (radius - 0.5f) - side * 1.2f, dir * (radius + length) - side * 0.5f,
                dir * (radius + length) + side * 0.5f, dir * (radius - 0.5f) + side * 1.2f};
            extrude(surface(nodeIndex, materialKey), tooth, -width / 2 - 0.2f, width / 2 + 0.2f, 0,
                    sideFrame(center));
        }
    }

    // The part whose armour panel wears the machine's own texture in the drawing.
    static std::string primaryArmor(BotKind kind, const BotBlueprint& blueprint)
    {
        if (kind == BotKind::brasscap) return "cap";
        for (const BotPartSpec& part : blueprint.parts())
            if (part.role == BotPartRole::armor) return part.id;
        return {};
    }

    void buildBlueprint(const BotBlueprint& blueprint)
    {
        const BotMechanism mechanism = blueprint.mechanism();
        const std::string primary = primaryArmor(kind_, blueprint);
        std::optional<int> bladeY, carriage, jawLeft, jawRight, flip;
        const bool vertical =
            mechanism == BotMechanism::verticalFlywheel || mechanism == BotMechanism::verticalBeater;

        // The vertical spinner: one disc or beater about x, shaped from its weapon outlines.
        if (vertical) {
            Extent extent;
            float top = 0;
            for (const BotPartSpec& part : blueprint.parts())
                if (part.role == BotPartRole::weapon) {
                    for (const Polygon& p : part.polygonsAt(0))
                        extent.add(outline(p));
                    top = std::max(top, slabFor(part.role, part.zPosition).top);
                }
            const glm::vec2 c = extent.center();
            const glm::vec2 size = extent.size();
            const bool disc = mechanism == BotMechanism::verticalFlywheel;
            const float radius = size.y / 2;
            const glm::vec3 axle(c.x, std::max(radius + 0.8f, top - radius), -c.y);
            const int n = node(disc ? "BladeDisc" : "BladeBeater", primaryNode_, axle);
            // The disc or beater in its own metal; its inserts are the cutting edges.
            std::string weapon = "cutting-edge";
            for (const BotPartSpec& part : blueprint.parts())
                if (part.role == BotPartRole::weapon && part.material != BotPartMaterial::cuttingEdge) {
                    weapon = partMaterial(part, false);
                    break;
                }
            if (disc) {
                discAboutX(n, weapon, axle, radius - 1.0f, size.x, 24);
                for (float side : {-1.0f, 1.0f})
                    discAboutX(n, "hub", axle + glm::vec3(side * (size.x / 2 + 0.5f), 0, 0), radius * 0.35f,
                               1.0f, 10);
                teethAboutX(n, "cutting-edge", axle, radius - 1.0f, size.x * 0.6f, 3, 1.6f);
            } else {
                std::vector<glm::vec2> bar{
                    {-radius, -1.8f}, {radius, -1.8f}, {radius, 1.8f}, {-radius, 1.8f}};
                extrude(surface(n, weapon), bar, -size.x / 2, size.x / 2, 0, sideFrame(axle));
                for (float end : {-1.0f, 1.0f}) {
                    std::vector<glm::vec2> insert{{end * radius - 1.6f, -2.3f},
                                                  {end * radius + 1.6f, -2.3f},
                                                  {end * radius + 1.6f, 2.3f},
                                                  {end * radius - 1.6f, 2.3f}};
                    extrude(surface(n, "cutting-edge"), insert, -size.x / 2 - 0.3f, size.x / 2 + 0.3f, 0,
                            sideFrame(axle));
                }
                discAboutX(n, "hub", axle, 2.2f, size.x + 3.0f, 10);
            }
        }

        // Wheels the drawing lays under the armour (covered ones, and those whose axle lies under a
        // plate) stay under it: the whole stack stands over them.
        float armorTop = 1e9f, lift = 0;
        std::vector<std::vector<glm::vec2>> plates;
        open_.clear();
        auto& open = open_;
        for (const BotPartSpec& part : blueprint.parts())
            if (part.role == BotPartRole::armor) {
                armorTop = std::min(armorTop, slabFor(part.role, part.zPosition).top);
                for (const Polygon& p : part.polygonsAt(0))
                    plates.push_back(inset(counterClockwise(outline(p)), -0.5f));
            }
        for (const auto& wheel : blueprint.wheels()) {
            const glm::vec2 c(float(wheel.center.x), float(wheel.center.y));
            const bool under =
                wheel.style == clanktide::BotWheelStyle::covered ||
                std::any_of(plates.begin(), plates.end(), [&](auto& p) { return contains(p, c); });
            if (under)
                lift = std::max(lift, float(wheel.size.height) + 1.2f - armorTop);
            else
                open.push_back({c - glm::vec2(wheel.size.width, wheel.size.height) * 0.5f,
                                c + glm::vec2(wheel.size.width, wheel.size.height) * 0.5f,
                                float(wheel.size.height) + 0.6f});
        }
        // The spinner sweeps over the open wheels it reaches at a height that clears them, as the
        // drawing shows it above them; its fixed hub rises with it.
        float spinLift = 0, spinZ = 1e9f;
        glm::vec2 spinPivot(0);
        for (const BotPartSpec& part : blueprint.parts())
            if (part.motion.kind() == BotPartMotion::Kind::spin) {
                spinPivot = {float(part.pivot.x), float(part.pivot.y)};
                spinZ = std::min(spinZ, float(part.zPosition));
                const float bottom = slabFor(part.role, part.zPosition).bottom + lift;
                spinLift = std::max(spinLift, clearance(sweepOf(part), spinPivot) - bottom);
            }

        if (spinLift > 1)
            post(primaryNode_, spinPivot, armorTop + lift,
                 slabFor(BotPartRole::weapon, spinZ).bottom + lift + spinLift, 3.2f);

        for (const BotPartSpec& part : blueprint.parts()) {
            const BotPartMotion::Kind motion = part.motion.kind();
            Slab s = slabFor(part.role, part.zPosition);
            s.top += lift;
            if (part.role != BotPartRole::armor) s.bottom += lift;
            if (vertical && part.role == BotPartRole::weapon) continue;
            const bool withSpinner =
                motion == BotPartMotion::Kind::spin ||
                (part.role == BotPartRole::hub && part.zPosition >= spinZ &&
                 float(part.pivot.x) == spinPivot.x && float(part.pivot.y) == spinPivot.y);
            float raise = withSpinner ? spinLift : 0;
            bool onPost = false;
            // Only what the drawing shows of the part: a part its armour hides needs no post.
            const PolygonList atRest = part.polygonsAt(0);
            const bool shown = std::any_of(atRest.begin(), atRest.end(), [&](const Polygon& p) {
                return !uncovered(blueprint, part, outline(p)).empty();
            });
            glm::vec2 postAt(0);
            if ((motion == BotPartMotion::Kind::fixed || motion == BotPartMotion::Kind::swing) &&
                part.role != BotPartRole::armor && !withSpinner && shown) {
                // A part the drawing lays over an open wheel stands on a post above it.
                Extent e;
                for (const Polygon& p : part.polygonsAt(0))
                    e.add(outline(p));
                raise = std::max(raise, overWheel(e) - s.bottom);
                onPost = raise > 1;
                // The post stands under the part's own outline: at its pivot when that lies on it.
                postAt = {float(part.pivot.x), float(part.pivot.y)};
                if (!(e.lo.x - 1 <= postAt.x && postAt.x <= e.hi.x + 1 && e.lo.y - 1 <= postAt.y &&
                      postAt.y <= e.hi.y + 1))
                    postAt = e.center();
            }
            const float postFoot = armorTop + lift;
            if (raise > 0) s.top += raise, s.bottom += raise;
            const std::string materialKey = partMaterial(part, part.id == primary);

            int target = -1;
            PolygonList polygons = part.polygonsAt(0);
            const glm::vec3 pivot3(float(part.pivot.x), 0, float(-part.pivot.y));
            if (motion == BotPartMotion::Kind::spin) {
                if (!bladeY) bladeY = node("BladeY", primaryNode_, pivot3);
                target = *bladeY;
            } else if (motion == BotPartMotion::Kind::lift && mechanism == BotMechanism::liftingPlate) {
                if (!flip) {
                    // Hinged at the plate's rear edge; the hinge frame faces backwards so the
                    // flipper's negative tilt lifts the front.
                    Extent e;
                    for (const Polygon& p : polygons)
                        e.add(outline(p));
                    int hinge = node("__hinge", primaryNode_, {e.center().x, s.bottom, -e.lo.y});
                    model_.nodes[hinge].rotationY = pi;
                    flip = node("Flip", hinge);
                }
                target = *flip;
            } else if (motion == BotPartMotion::Kind::swing && mechanism == BotMechanism::closingJaws) {
                std::optional<int>& jaw = part.pivot.x < 0 ? jawLeft : jawRight;
                if (!jaw) {
                    // Mirrored, so the contract's turn closes the jaw as the 2-D drawing does.
                    int mount = node(part.pivot.x < 0 ? "__jaw-left" : "__jaw-right", primaryNode_, pivot3);
                    model_.nodes[mount].scale = {-1, 1, 1};
                    jaw = node(part.pivot.x < 0 ? "JawLeft" : "JawRight", mount);
                }
                target = *jaw;
            } else if (mechanism == BotMechanism::sweepingSaws &&
                       (motion == BotPartMotion::Kind::swing || motion == BotPartMotion::Kind::orbit)) {
                if (!carriage) carriage = node("Carriage", primaryNode_, pivot3);
                if (motion == BotPartMotion::Kind::swing) {
                    // The carriage's own angle includes the rest angle: built unturned.
                    polygons.clear();
                    for (const Polygon& p : part.polygons) {
                        Polygon placed;
                        for (const auto& q : p)
                            placed.push_back({q.x + part.pivot.x, q.y + part.pivot.y});
                        polygons.push_back(placed);
                    }
                    target = *carriage;
                } else {
                    const auto& orbit = std::get<BotPartMotion::Orbit>(part.motion.value);
                    const bool left = orbit.offset.x < 0;
                    const glm::vec2 center(float(part.pivot.x + orbit.offset.x),
                                           float(part.pivot.y + orbit.offset.y));
                    if (part.role == BotPartRole::weapon && part.isDamaging)
                        continue; // teeth: made with the disc
                    float radius = 0;
                    for (const Polygon& p : part.polygons)
                        for (const auto& q : p)
                            radius = std::max(radius, float(std::hypot(q.x, q.y)));
                    // The saw lies flat, as the drawing shows it, and spins in its plane: its
                    // mount turns the blade's x axis upright, so the blade's turn about x is a turn
                    // about the vertical.
                    const glm::vec3 at(center.x, 0, -center.y);
                    const int mount = node(left ? "__saw-left" : "__saw-right", *carriage, at - pivot3);
                    model_.nodes[mount].rotationZ = pi / 2;
                    const int blade = node(left ? "BladeXLeft" : "BladeXRight", mount);
                    const Slab disc{s.top - 1.6f, s.top, 0.5f};
                    slab(blade, materialKey, circle(center, radius, 24), disc);
                    for (const BotPartSpec& teeth : blueprint.parts())
                        if (teeth.isDamaging && teeth.motion.kind() == BotPartMotion::Kind::orbit &&
                            (std::get<BotPartMotion::Orbit>(teeth.motion.value).offset.x < 0) == left)
                            for (const Polygon& p : teeth.polygons) {
                                std::vector<glm::vec2> tooth = outline(p);
                                for (glm::vec2& q : tooth)
                                    q += center;
                                slab(blade, "cutting-edge", tooth,
                                     {disc.bottom + 0.2f, disc.top - 0.2f, 0.3f});
                            }
                    slab(blade, "hub", circle(center, radius * 0.32f, 10),
                         {disc.top - 0.5f, disc.top + 1.0f, 0.5f});
                    for (int k = 0; k < 4; ++k) {
                        const float a = pi / 2 * float(k) + pi / 4;
                        studAt(blade, center + radius * 0.62f * glm::vec2(std::cos(a), std::sin(a)), disc.top,
                               0.9f);
                    }
                    continue;
                }
            }
            if (onPost) post(target >= 0 ? target : ownerNode(part.id, 0), postAt, postFoot, s.bottom, 1.8f);
            for (std::size_t i = 0; i < polygons.size(); ++i) {
                const int into = target >= 0 ? target : ownerNode(part.id, int(i));
                const std::vector<glm::vec2> shape = outline(polygons[i]);
                if (part.role == BotPartRole::armor) {
                    armor(into, materialKey, shape, s);
                    cornerBolts(into, shape, s.top);
                } else {
                    for (const auto& piece : uncovered(blueprint, part, shape))
                        slab(into, materialKey, piece, s, target >= 0);
                }
                hardwareDetail(into, part, shape, s);
            }
        }
    }

    // How high a part's own layers reach in the drawing: an armour panel lies 0.4 above its part, a
    // hardware face 0.3, the lit plate 0.1.
    static double drawnTop(const BotPartSpec& part)
    {
        if (part.role == BotPartRole::armor) return part.zPosition + 0.4;
        return part.zPosition + (clanktide::FactoryArmor::material(part) ? 0.3 : 0.1);
    }

    // What of an inlay's or a frame's outline the drawing shows: the layers of a part just below
    // cover it wherever they reach (the armour over rails, a plate's face over its inlay).
    static std::vector<std::vector<glm::vec2>>
    uncovered(const BotBlueprint& blueprint, const BotPartSpec& part, const std::vector<glm::vec2>& shape)
    {
        std::vector<std::vector<glm::vec2>> pieces{counterClockwise(shape)};
        if (part.role != BotPartRole::accent && part.role != BotPartRole::frame) return pieces;
        for (const BotPartSpec& cover : blueprint.parts()) {
            // Only a part that moves with it covers it for good.
            if (&cover == &part || drawnTop(cover) <= drawnTop(part) || cover.role == BotPartRole::hub ||
                cover.motion.kind() != part.motion.kind() || cover.pivot.x != part.pivot.x ||
                cover.pivot.y != part.pivot.y)
                continue;
            for (const Polygon& p : cover.polygonsAt(0)) {
                const std::vector<glm::vec2> c = counterClockwise(outline(p));
                std::vector<std::vector<glm::vec2>> left;
                for (const auto& piece : pieces) {
                    // The piece outside the convex cover: outside edge i, inside every edge before it.
                    std::vector<glm::vec2> rest = piece;
                    for (std::size_t k = 0; k < c.size() && rest.size() >= 3; ++k) {
                        const glm::vec2 a = c[k], b = c[(k + 1) % c.size()];
                        const glm::vec2 outward{b.y - a.y, a.x - b.x};
                        const auto outside = clipHalfPlane(rest, a, -outward);
                        if (outside.size() >= 3) left.push_back(outside);
                        rest = clipHalfPlane(rest, a, outward);
                    }
                }
                pieces = std::move(left);
            }
        }
        return pieces;
    }

    // A legacy weapon turning about one point: the point and direction from two phases.
    std::optional<glm::vec2> turnPivot()
    {
        const PolygonList a = clanktide::BotMaterial::weapon(kind_, 0),
                          b = clanktide::BotMaterial::weapon(kind_, 0.5);
        if (a.empty() || b.empty() || a[0].size() < 2) return std::nullopt;
        glm::dvec2 p0(a[0][0].x, a[0][0].y), p1(a[0][1].x, a[0][1].y);
        glm::dvec2 q0(b[0][0].x, b[0][0].y), q1(b[0][1].x, b[0][1].y);
        double angle = std::atan2(q1.y - q0.y, q1.x - q0.x) - std::atan2(p1.y - p0.y, p1.x - p0.x);
        if (std::abs(std::remainder(angle, 2 * 3.141592653589793)) < 1e-3) return std::nullopt;
        // (I − R) c = q0 − R p0
        double cs = std::cos(angle), sn = std::sin(angle);
        glm::dvec2 rhs(q0.x - (cs * p0.x - sn * p0.y), q0.y - (sn * p0.x + cs * p0.y));
        double m00 = 1 - cs, m01 = sn, m10 = -sn, m11 = 1 - cs;
        double det = m00 * m11 - m01 * m10;
        if (std::abs(det) < 1e-9) return std::nullopt;
        return glm::vec2(float((rhs.x * m11 - m01 * rhs.y) / det), float((m00 * rhs.y - m10 * rhs.x) / det));
    }

    // A raised weld seam along a line of the drawing.
    void weld(glm::vec2 from, glm::vec2 to, float top)
    {
        const glm::vec2 along = glm::normalize(to - from), side{-along.y * 0.8f, along.x * 0.8f};
        slab(0, look("weld", "weld", Color::rgb8(152, 138, 119), 0.6f, 0.55f),
             {from - side, to - side, to + side, from + side}, {top - 0.4f, top + 0.5f, 0.4f}, false);
    }

    void buildLegacy()
    {
        // Wedge's body stops where its lip begins.
        const PolygonList& hulls = clanktide::BotMaterial::hulls(
            kind_, kind_ == BotKind::wedge ? clanktide::BotMaterial::HullSet::occlusion
                                           : clanktide::BotMaterial::HullSet::body);
        const std::string tooth =
            look("tooth", "cutting-edge", Palette::tooth().darkened(0.82), 0.95f, 0.25f);
        const std::string lipSteel = look("lip", "steel", Palette::tooth().darkened(0.9), 0.5f, 0.4f);
        // The hull stands over the wheels it covers in the drawing.
        const std::vector<glm::vec2> hull = counterClockwise(outline(hulls[0]));
        float lift = 0;
        for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels())
            if (contains(hull, {float(wheel.center.x), float(wheel.center.y)}))
                lift = std::max(lift, 2 * float(wheel.rollingRadius) + 1.2f - 10.5f);
        const Slab body{1.5f, 10.5f + lift, 1.2f};
        armor(0, "paint", hull, body);
        const PolygonList weapon = clanktide::BotMaterial::weapon(kind_, 0);
        const std::string primary = clanktide::BotDamageGeometry::of(kind_).primary().id;
        switch (kind_) {
        case BotKind::kilnjaw: {
            weld({0, -28}, {0, 8}, body.top);
            for (glm::vec2 at : {glm::vec2(-10, -8), glm::vec2(10, -18), glm::vec2(-8, 6)})
                studAt(0, at, body.top, 1.7f);
            // The side pods stand above the hull, vented across.
            for (std::size_t i = 1; i < hulls.size(); ++i) {
                const std::vector<glm::vec2> pod = outline(hulls[i]);
                const Slab high{1.5f, body.top + 2, 1.2f};
                armor(0, "paint", pod, high);
                const Extent e = extentOf(pod);
                for (int k = 0; k < 6; ++k) {
                    const float y = e.lo.y + e.size().y * (0.3f + 0.08f * float(k));
                    stripe(0, "bore", box({e.lo.x + 4, y}, {e.hi.x - 4, y + 1.3f}), high.top);
                }
            }
            // The drum: a copper barrel about x between the pods, its teeth on the front.
            Extent teeth;
            for (const Polygon& p : weapon)
                teeth.add(outline(p));
            const float radius = 8.0f, centerY = 44.0f;
            const glm::vec3 axle(0, radius + 0.6f + lift * 0.5f, -centerY);
            const int drum = node("BladeDrum", primaryNode_, axle);
            discAboutX(drum, hardware(Hardware::drum), axle, radius, 23.0f, 16);
            for (float x : {-6.4f, 5.6f})
                discAboutX(drum, "dark-steel", axle + glm::vec3(x + 0.4f, 0, 0), radius + 0.25f, 0.9f, 16);
            for (float x : {-11.8f, 11.8f})
                discAboutX(drum, "hub", axle + glm::vec3(x, 0, 0), radius - 0.6f, 1.0f, 12);
            for (const Polygon& p : weapon) {
                const Extent t = extentOf(outline(p));
                const glm::vec3 c(t.center().x, axle.y, axle.z);
                const float reach = t.hi.y - centerY;
                std::vector<glm::vec2> profile{
                    {-1.2f, radius - 1}, {1.2f, radius - 1}, {0.6f, reach}, {-0.6f, reach}};
                // Side-frame u runs along −z: the tooth stands on the drum's front, level with the axle.
                for (glm::vec2& q : profile)
                    q = {q.y, q.x};
                extrude(surface(drum, tooth), profile, -t.size().x / 2, t.size().x / 2, 0.3f, sideFrame(c));
            }
            break;
        }
        case BotKind::slagbar:
        case BotKind::keel:
        case BotKind::dropforge: {
            const glm::vec2 pivot = turnPivot().value_or(glm::vec2(0));
            const bool hammer = kind_ == BotKind::dropforge;
            const int n = node(hammer ? "Hammer" : "BladeY", primaryNode_, {pivot.x, 0, -pivot.y});
            if (kind_ == BotKind::slagbar) {
                weld({-14, 8}, {-14, 23}, body.top);
                for (glm::vec2 at :
                     {glm::vec2(-10, 16), glm::vec2(12, 16), glm::vec2(-10, -18), glm::vec2(12, -18)})
                    studAt(0, at, body.top, 1.7f);
                // The bar sweeps over the wheels: it turns on a mast above them.
                float reach = 0;
                for (const Polygon& p : weapon)
                    for (const auto& q : p)
                        reach = std::max(reach, glm::distance(glm::vec2(float(q.x), float(q.y)), pivot));
                float clear = 0;
                for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels()) {
                    const glm::vec2 c(float(wheel.center.x), float(wheel.center.y));
                    const float r = float(wheel.rollingRadius);
                    if (boxDistance(pivot, c - glm::vec2(r), c + glm::vec2(r)) < reach)
                        clear = std::max(clear, 2 * r + 0.6f);
                }
                const float up = std::max(0.0f, clear - 10.0f - lift);
                post(primaryNode_, pivot, body.top, 10.0f + lift + up, 3.2f);
                const Slab bar{10.0f + lift + up, 13.0f + lift + up, 0.8f};
                slab(n, hardware(Hardware::bar), outline(weapon[0]), bar);
                for (float x : {-20.0f, 20.0f})
                    studAt(n, {x, 0}, bar.top, 1.4f);
                for (std::size_t i = 1; i < weapon.size(); ++i)
                    slab(n, tooth, outline(weapon[i]), {bar.bottom + 0.4f, bar.top - 0.4f, 0.6f});
                slab(n, "hub", circle(pivot, 4.8f, 16), {bar.top - 1.0f, bar.top + 1.2f, 0.6f});
                stripe(n, "bore", circle(pivot, 1.8f, 8), bar.top + 1.2f);
            } else if (kind_ == BotKind::keel) {
                const glm::vec2 disk(float(clanktide::KeelShape::diskCenter.x),
                                     float(clanktide::KeelShape::diskCenter.y));
                slab(n, hardware(Hardware::saw), circle(disk, 14, 24), {10.0f + lift, 11.6f + lift, 0.5f});
                for (const Polygon& p : weapon)
                    slab(n, "cutting-edge", outline(p), {10.2f + lift, 12.0f + lift, 0.4f});
                slab(n, "dark-steel", circle(disk, 3, 10), {11.6f + lift, 13.0f + lift, 0.5f});
            } else {
                // The hammer: the ram from its pivot, the die on its end with a hazard stripe.
                const Slab die{11.0f + lift, 14.0f + lift, 0.8f};
                slab(n, hardware(Hardware::actuator), box({-3, 28}, {3, 44}),
                     {die.bottom - 0.5f, die.top - 1.2f, 0.5f});
                slab(n, hardware(Hardware::die), outline(weapon[0]), die);
                stripe(n, look("hazard", "hazard", Palette::hazardYellow(), 0.1f, 0.5f),
                       box({-6, 42}, {-4, 54}), die.top);
                slab(n, "hub", circle({0, 28}, 3.5f, 12), {die.top - 2.0f, die.top + 0.6f, 0.7f});
            }
            break;
        }
        case BotKind::wedge: {
            const int lip = node(underscored(primary), 0);
            // The lip slopes from the body's front edge down to the ground.
            const float rear = 7.0f, front = 1.0f;
            auto height = [&](glm::vec2 p) { return front + (rear - front) * (30 - p.y) / 14; };
            for (const Polygon& p : weapon)
                ramp(surface(lip, lipSteel), outline(p), height);
            const std::string hazard = look("hazard", "hazard", Palette::hazardYellow(), 0.1f, 0.5f);
            for (float x : {-22.0f, 22.0f}) {
                std::vector<glm::vec2> mark = box({x - 4, 26}, {x + 4, 28});
                ramp(
                    surface(lip, hazard), mark, [&](glm::vec2 p) { return height(p) + 0.06f; }, false);
            }
            break;
        }
        default:
            break;
        }
    }

    void wheels()
    {
        const BotBlueprint* blueprint = kind_.blueprint();
        for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels()) {
            const float r = float(wheel.rollingRadius);
            float width = std::clamp(1.1f * r, 6.0f, 12.0f);
            if (blueprint)
                for (const auto& spec : blueprint->wheels())
                    if (std::abs(spec.center.x - wheel.center.x) < 0.5 &&
                        std::abs(spec.center.y - wheel.center.y) < 0.5)
                        width = float(spec.size.width);
            const glm::vec3 axle(float(wheel.center.x), r, float(-wheel.center.y));
            int n = node(underscored(wheel.id), 0, axle);
            std::vector<glm::vec2> profile;
            const int lugs = r < 7 ? 6 : r < 9 ? 8 : 10;
            for (int j = 0; j < lugs * 4; ++j) {
                float a = 2 * pi * float(j) / float(lugs * 4);
                float radius = (j / 2) % 2 == 0 ? r : r - std::min(0.8f, r * 0.1f);
                profile.emplace_back(radius * std::cos(a), radius * std::sin(a));
            }
            extrude(surface(n, "rubber"), profile, -width / 2, width / 2, 0, sideFrame(axle));
            const float outer = wheel.center.x < 0 ? -1.0f : 1.0f;
            const float face = outer * width / 2;
            const float w0 = outer > 0 ? face - 0.2f : face - 0.9f,
                        w1 = outer > 0 ? face + 0.9f : face + 0.2f;
            extrude(surface(n, "hub"), circle({0, 0}, r * 0.5f, 10), w0, w1, 0, sideFrame(axle), false);
            // The hub's bore on its outer face.
            const float at = outer > 0 ? w1 + 0.03f : w0 - 0.03f;
            Frame outward = sideFrame(axle);
            outward.axisW = glm::vec3(outer, 0, 0);
            decal(surface(n, "bore"), circle({0, 0}, r * 0.16f, 6), at, outward);
        }
    }

    void skirts()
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
        for (int k = 0; k < 5; ++k)
            panels[k] = node("Skirt" + std::to_string(k), 0);
        float walked = 0;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            glm::vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
            float length = glm::distance(a, b);
            int k = std::min(4, int((walked + length / 2) / perimeter * 5));
            walked += length;
            if (length < 0.5f) continue;
            glm::vec2 e = (b - a) / length, out{e.y, -e.x};
            glm::vec2 a0 = a + out * 0.4f + e * 0.3f, b0 = b + out * 0.4f - e * 0.3f;
            std::vector<glm::vec2> strip{a0, b0, b0 + out * 1.1f, a0 + out * 1.1f};
            extrude(surface(panels[k], "skirt"), strip, 0.5f, 3.4f, 0, groundFrame(), false);
        }
    }

    BotKind kind_;
    RigModel model_;
    std::map<std::string, int> componentNodes_;
    std::map<std::string, std::string> owner_;
    std::vector<OpenWheel> open_;
    int primaryNode_ = 0;
};

} // namespace

RigModel buildRig(BotKind kind) { return Builder(kind).build(); }

std::vector<std::string> movingNodeNames(BotKind kind)
{
    std::vector<std::string> names;
    for (const RigNode& n : buildRig(kind).nodes)
        if (n.name.rfind("Blade", 0) == 0 || n.name == "Hammer" || n.name == "Flip" || n.name == "Carriage" ||
            n.name == "JawLeft" || n.name == "JawRight")
            names.push_back(n.name);
    return names;
}

} // namespace machinerigs
