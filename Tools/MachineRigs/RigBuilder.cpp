#include "MachineRigs/RigBuilder.hpp"

#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"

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

float linear(double srgb) { return platform::render::linearFromSrgb(srgb); }

glm::vec3 linear(platform::graphics::Color c) { return {linear(c.red), linear(c.green), linear(c.blue)}; }

std::string underscored(const std::string& id) { return clanktide::ModelRig::componentNodeName(id); }

std::vector<glm::vec2> outline(const Polygon& polygon)
{
    std::vector<glm::vec2> out;
    for (const auto& p : polygon)
        out.emplace_back(float(p.x), float(p.y));
    return out;
}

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

// Heights of a part's slab: higher drawing layers lie higher, as in the 2-D drawing.
struct Slab {
    float bottom, top, bevel;
};

Slab slabFor(BotPartRole role, double zPosition)
{
    float top = 3.0f + 2.2f * float(zPosition);
    float thickness = 4.0f, bevel = 0.9f;
    switch (role) {
    case BotPartRole::armor:
        thickness = 5.0f;
        break;
    case BotPartRole::frame:
        thickness = 4.0f;
        break;
    case BotPartRole::weapon:
        thickness = 2.6f, bevel = 0.5f;
        break;
    case BotPartRole::hub:
        thickness = 2.0f, bevel = 0.6f;
        break;
    case BotPartRole::accent:
        thickness = 0.8f, bevel = 0.25f;
        break;
    }
    return {std::max(1.0f, top - thickness), top, bevel};
}

class Builder {
public:
    explicit Builder(BotKind kind) : kind_(kind)
    {
        model_.nodes.push_back({});
        material("paint", {linear(0.80), linear(0.81), linear(0.83)}, 0.35f, 0.48f);
        material("skirt", linear(platform::graphics::Color::rgb(0.22, 0.23, 0.25)), 0.5f, 0.6f);
        material("rubber", {linear(0.09), linear(0.09), linear(0.10)}, 0.0f, 0.85f);
        material("hub", {linear(0.55), linear(0.56), linear(0.58)}, 0.85f, 0.35f);
        material("cutting-edge", linear(platform::graphics::Color::rgb(0.60, 0.65, 0.69)), 0.95f, 0.22f);
        material("dark-steel", {linear(0.30), linear(0.31), linear(0.33)}, 0.7f, 0.45f);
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
    void material(const std::string& name, glm::vec3 color, float metallic, float roughness)
    {
        for (const RigMaterial& m : model_.materials)
            if (m.name == name) return;
        model_.materials.push_back({name, color, metallic, roughness});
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

    Surface& surface(int nodeIndex, const std::string& materialName)
    {
        return model_.nodes[nodeIndex].surfaces[materialName];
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

    std::string partMaterial(const BotPartSpec& part)
    {
        if (part.role == BotPartRole::armor) return "paint";
        if (part.material == BotPartMaterial::cuttingEdge) return "cutting-edge";
        std::string name;
        float metallic = 0.7f, roughness = 0.4f;
        switch (part.material) {
        case BotPartMaterial::steel:
            name = "steel";
            break;
        case BotPartMaterial::darkSteel:
            name = "dark-steel", roughness = 0.45f;
            break;
        case BotPartMaterial::titanium:
            name = "titanium", metallic = 0.8f, roughness = 0.3f;
            break;
        case BotPartMaterial::rubber:
            return "rubber";
        case BotPartMaterial::accent:
            name = "accent", metallic = 0.6f, roughness = 0.35f;
            break;
        case BotPartMaterial::cuttingEdge:
            return "cutting-edge";
        }
        if (part.role == BotPartRole::weapon) name = "weapon-" + name;
        material(name, linear(clanktide::MachineDrawing::partColor(kind_, part)), metallic, roughness);
        return name;
    }

    void slab(int nodeIndex, const std::string& materialName, const std::vector<glm::vec2>& points, Slab s)
    {
        extrude(surface(nodeIndex, materialName), points, s.bottom, s.top, s.bevel, groundFrame());
    }

    // A disc (or bar) turning about the machine's x axis, centred at `center` (3-D).
    void discAboutX(int nodeIndex, const std::string& materialName, glm::vec3 center, float radius,
                    float width, int segments)
    {
        extrude(surface(nodeIndex, materialName), circle({0, 0}, radius, segments), -width / 2, width / 2, 0,
                sideFrame(center));
    }

    void teethAboutX(int nodeIndex, glm::vec3 center, float radius, float width, int count, float length)
    {
        for (int k = 0; k < count; ++k) {
            float a = 2 * pi * float(k) / float(count);
            glm::vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
            std::vector<glm::vec2> tooth{
                dir * (radius - 0.5f) - side * 1.2f, dir * (radius + length) - side * 0.5f,
                dir * (radius + length) + side * 0.5f, dir * (radius - 0.5f) + side * 1.2f};
            extrude(surface(nodeIndex, "cutting-edge"), tooth, -width / 2 - 0.2f, width / 2 + 0.2f, 0,
                    sideFrame(center));
        }
    }

    void buildBlueprint(const BotBlueprint& blueprint)
    {
        const BotMechanism mechanism = blueprint.mechanism();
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
            const std::string weapon = partMaterial(blueprint.weaponParts().front());
            if (disc) {
                discAboutX(n, weapon, axle, radius - 1.0f, size.x, 24);
                discAboutX(n, "hub", axle + glm::vec3(size.x / 2 + 0.5f, 0, 0), radius * 0.35f, 1.0f, 12);
                teethAboutX(n, axle, radius - 1.0f, size.x * 0.6f, 3, 1.6f);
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
                discAboutX(n, "hub", axle, 2.2f, size.x + 3.0f, 12);
            }
        }

        for (const BotPartSpec& part : blueprint.parts()) {
            const BotPartMotion::Kind motion = part.motion.kind();
            const Slab s = slabFor(part.role, part.zPosition);
            const std::string materialName = partMaterial(part);
            if (vertical && part.role == BotPartRole::weapon) continue;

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
                    const glm::vec3 axle(center.x, radius + 1.0f, -center.y);
                    int blade = node(left ? "BladeXLeft" : "BladeXRight", *carriage, axle);
                    discAboutX(blade, materialName, axle, radius, 2.2f, 24);
                    teethAboutX(blade, axle, radius, 1.6f, 8, 1.8f);
                    discAboutX(blade, "hub", axle, radius * 0.3f, 3.2f, 12);
                    continue;
                }
            }
            for (std::size_t i = 0; i < polygons.size(); ++i) {
                int into = target >= 0 ? target : ownerNode(part.id, int(i));
                slab(into, materialName, outline(polygons[i]), s);
            }
        }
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

    void buildLegacy()
    {
        const PolygonList& hulls =
            clanktide::BotMaterial::hulls(kind_, clanktide::BotMaterial::HullSet::body);
        for (std::size_t i = 0; i < hulls.size(); ++i)
            slab(0, "paint", outline(hulls[i]), {1.5f, i == 0 ? 10.5f : 8.5f, 1.0f});
        const PolygonList weapon = clanktide::BotMaterial::weapon(kind_, 0);
        const std::string primary = clanktide::BotDamageGeometry::of(kind_).primary().id;
        switch (kind_) {
        case BotKind::kilnjaw: {
            Extent e;
            for (const Polygon& p : weapon)
                e.add(outline(p));
            const float radius = 4.0f;
            const glm::vec3 axle(0, 6.5f, -(e.lo.y - 1.5f));
            int drum = node("BladeDrum", primaryNode_, axle);
            material("weapon-dark-steel", {linear(0.30), linear(0.31), linear(0.33)}, 0.7f, 0.45f);
            discAboutX(drum, "dark-steel", axle, radius, 24.0f, 16);
            for (const Polygon& p : weapon) {
                Extent t;
                t.add(outline(p));
                glm::vec3 c(t.center().x, axle.y, axle.z);
                std::vector<glm::vec2> tooth{{-1.0f, -1.2f},
                                             {t.hi.y - e.lo.y + 1.5f, -0.6f},
                                             {t.hi.y - e.lo.y + 1.5f, 0.6f},
                                             {-1.0f, 1.2f}};
                extrude(surface(drum, "cutting-edge"), tooth, -t.size().x / 2, t.size().x / 2, 0,
                        sideFrame(c));
            }
            break;
        }
        case BotKind::slagbar:
        case BotKind::keel:
        case BotKind::dropforge: {
            glm::vec2 pivot = turnPivot().value_or(glm::vec2(0));
            const bool hammer = kind_ == BotKind::dropforge;
            int n = node(hammer ? "Hammer" : "BladeY", primaryNode_, {pivot.x, 0, -pivot.y});
            const float top = hammer ? 14.0f : 13.0f;
            for (std::size_t i = 0; i < weapon.size(); ++i) {
                bool edge = kind_ == BotKind::keel || i > 0;
                slab(n, edge ? "cutting-edge" : "dark-steel", outline(weapon[i]), {top - 3.0f, top, 0.5f});
            }
            const float hubRadius = kind_ == BotKind::slagbar ? 7.0f : 4.0f;
            slab(n, "hub", circle(pivot, hubRadius, 16), {top - 1.0f, top + 1.2f, 0.5f});
            break;
        }
        case BotKind::wedge: {
            int lip = node(underscored(primary), 0);
            for (const Polygon& p : weapon)
                slab(lip, "dark-steel", outline(p), {0.6f, 4.0f, 0.8f});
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
            const int lugs = 10;
            for (int j = 0; j < lugs * 4; ++j) {
                float a = 2 * pi * float(j) / float(lugs * 4);
                float radius = (j / 2) % 2 == 0 ? r : r - std::min(0.7f, r * 0.1f);
                profile.emplace_back(radius * std::cos(a), radius * std::sin(a));
            }
            extrude(surface(n, "rubber"), profile, -width / 2, width / 2, 0, sideFrame(axle));
            const float outer = wheel.center.x < 0 ? -1.0f : 1.0f;
            const float face = outer * width / 2;
            const float w0 = outer > 0 ? face - 0.2f : face - 0.9f,
                        w1 = outer > 0 ? face + 0.9f : face + 0.2f;
            extrude(surface(n, "hub"), circle({0, 0}, r * 0.5f, 12), w0, w1, 0, sideFrame(axle));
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
            extrude(surface(panels[k], "skirt"), strip, 0.5f, 3.4f, 0.3f, groundFrame(), false);
        }
    }

    BotKind kind_;
    RigModel model_;
    std::map<std::string, int> componentNodes_;
    std::map<std::string, std::string> owner_;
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
