/*
 * Turns a machine's damage geometry and current damage state into the polygons that hits,
 * collisions and occlusion work with. Zone outlines and the healthy tyre cuts are held in tables
 * that are filled on first use and then shared by every combatant of that kind. The target list
 * combines them with the state's detached set, cutting tyres again only when their occluders
 * differ from the healthy ones. The tables depend on one another in one direction, fresh radius to
 * targets to healthy tyres to zones, and this must stay so: a static that re-enters its own
 * initialisation is undefined behaviour.
 */
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Geometry/Path.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace clanktide::ComponentMaterial {

namespace {

using platform::geometry::Path;
using platform::geometry::Point;

template <typename T> using PerMachine = std::array<T, BotKind::count>;

Polygon outline(const BotDamageShape& shape)
{
    switch (shape.kind) {
    case BotDamageShape::Kind::polygon:
        return shape.points;
    case BotDamageShape::Kind::ellipse:
        return ContactGeometry::vertices(Path::ellipse(shape.rect));
    case BotDamageShape::Kind::legacyWedgeLip:
        return BotDamageShape::legacyWedgeLipPolygon();
    }
    // Reached only when the kind holds none of the listed values; the empty outline then yields no
    // target.
    return {};
}

// Zones of all components share one table, so an id has to be unique across the whole machine, not
// just within its component.
Zones makeZones(BotKind kind)
{
    Zones zones;
    for (const BotDamageComponent& component : BotDamageGeometry::of(kind).components()) {
        for (const BotDamageZone& zone : component.zones) {
            Polygon polygon = outline(zone.shape);
            // A clip may leave two points or fewer. The entry is stored all the same, so lookups
            // by id succeed, and it is dropped later by `addZones` or `uncovered`.
            if (zone.clipPolygon) polygon = ContactGeometry::intersection(polygon, *zone.clipPolygon);
            if (!zones.emplace(zone.id, std::move(polygon)).second)
                modelFailure(std::string{kind.rawValue()} + " has two damage zones \"" + zone.id + '"');
        }
    }
    return zones;
}

// The dereference at the end relies on `modelFailure` not returning for an unknown id.
const Polygon& zonePolygon(BotKind kind, const std::string& id)
{
    const Zones& table = zones(kind);
    const auto found = table.find(id);
    if (found == table.end())
        modelFailure(std::string{kind.rawValue()} + " has no damage zone \"" + id + '"');
    return found->second;
}

// The occlusion hulls that hide tyres: those still attached, the wheels' own excepted. Indices
// into the healthy list; none for a legacy machine, whose whole occlusion set hides its tyres.
std::optional<std::vector<int>> tyreOccluderIndices(const BotDamageGeometry& geometry,
                                                    const BotDamageGeometry::DetachedIDs& detached)
{
    std::optional<std::vector<int>> active = geometry.activeOcclusionHullIndices(detached);
    if (!active) return active;
    // Runs over detached wheels too. If hulls 0–3 are healthy and a wheel owns 3, the result is 0,
    // 1, 2 both before and after that wheel is lost, so `targets` sees equal lists and keeps the
    // stored cut.
    for (const BotDamageComponent& wheel : geometry.wheels())
        for (int index : wheel.occlusionHullIndices)
            std::erase(*active, index);
    return active;
}

// The indices must refer to the healthy hull list, not to a list already reduced by damage, and
// that list must exist whenever indices do.
PolygonList tyreOccluders(const BotDamageGeometry& geometry, const std::optional<std::vector<int>>& indices)
{
    if (!indices) return BotMaterial::hulls(geometry.kind(), BotMaterial::HullSet::occlusion);
    PolygonList occluders;
    for (int index : *indices)
        occluders.push_back((*geometry.healthyOcclusionHulls())[index]);
    return occluders;
}

// Subtracts the occluders one after another, each from every piece the earlier ones left. An
// occluder across the middle of a tyre may leave two pieces, and the next one is then cut from
// both. A fully hidden tyre gives an empty list.
PolygonList uncovered(const Polygon& tyre, const PolygonList& occluders)
{
    PolygonList pieces{tyre};
    for (const Polygon& occluder : occluders) {
        PolygonList next;
        for (const Polygon& piece : pieces) {
            PolygonList cut = ContactGeometry::subtract(piece, occluder);
            next.insert(next.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
        }
        pieces = std::move(next);
        if (pieces.empty()) break;
    }
    // Fewer than three points enclose no area.
    std::erase_if(pieces, [](const Polygon& piece) { return piece.size() <= 2; });
    return pieces;
}

// Every tyre zone's uncovered pieces, by zone id, for a given set of occluders.
using TyrePieces = std::unordered_map<std::string, PolygonList>;

// Every wheel zone gets an entry, detached or fully hidden ones included, because `addTyres` looks
// them up with `at`, which throws on a missing id.
TyrePieces makeTyrePieces(const BotDamageGeometry& geometry, const std::optional<std::vector<int>>& indices)
{
    const PolygonList occluders = tyreOccluders(geometry, indices);
    TyrePieces pieces;
    for (const BotDamageComponent& wheel : geometry.wheels())
        for (const BotDamageZone& zone : wheel.zones)
            pieces[zone.id] = uncovered(zonePolygon(geometry.kind(), zone.id), occluders);
    return pieces;
}

// Cutting tyres is the costly part of the targets and, short of a lost flame host, the cut never
// changes: it is made once per machine for the whole body.
struct HealthyTyres {
    // What `targets` compares to decide whether the stored pieces still apply; two empty optionals
    // count as equal.
    std::optional<std::vector<int>> occluderIndices;
    TyrePieces pieces;
};

const HealthyTyres& healthyTyres(BotKind kind)
{
    static const PerMachine<HealthyTyres> table = [] {
        PerMachine<HealthyTyres> t;
        for (BotKind k : BotKind::allCases()) {
            const BotDamageGeometry& geometry = BotDamageGeometry::of(k);
            std::optional<std::vector<int>> indices = tyreOccluderIndices(geometry, {});
            // The pieces are cut before the indices are moved away. In the other order the cut
            // would see an empty list and treat each tyre as uncovered.
            t[k.index()].pieces = makeTyrePieces(geometry, indices);
            t[k.index()].occluderIndices = std::move(indices);
        }
        return t;
    }();
    return table[kind.index()];
}

void addZones(const BotDamageComponent& component, BotKind kind, std::vector<DamageMaterial>& into)
{
    for (const BotDamageZone& zone : component.zones) {
        const Polygon& polygon = zonePolygon(kind, zone.id);
        if (polygon.size() > 2) into.push_back({zone.id, component.id, polygon});
    }
}

// One zone can add several targets with the same id, one per visible piece, so a target id does
// not identify a single polygon.
void addTyres(const BotDamageComponent& wheel, const TyrePieces& tyres, std::vector<DamageMaterial>& into)
{
    for (const BotDamageZone& zone : wheel.zones)
        for (const Polygon& piece : tyres.at(zone.id))
            into.push_back({zone.id, wheel.id, piece});
}

} // namespace

// The first call builds the tables of all machines, so a duplicate zone id in one of them fails
// whichever kind was asked for.
const Zones& zones(BotKind kind)
{
    static const PerMachine<Zones> table = [] {
        PerMachine<Zones> t;
        for (BotKind k : BotKind::allCases())
            t[k.index()] = makeZones(k);
        return t;
    }();
    return table[kind.index()];
}

double freshRadius(BotKind kind)
{
    static const PerMachine<double> table = [] {
        // The array starts uninitialised; the loop has to reach every index.
        PerMachine<double> t;
        for (BotKind k : BotKind::allCases())
            t[k.index()] = radius(targets(CombatantSystemsState(k)));
        return t;
    }();
    return table[kind.index()];
}

std::vector<DamageMaterial> targets(const CombatantSystemsState& state)
{
    const BotDamageGeometry& geometry = BotDamageGeometry::of(state.kind);
    const BotDamageGeometry::DetachedIDs& detached = state.detachedComponentIDs;
    std::vector<DamageMaterial> result;
    if (state.portAttached() && geometry.flamePort()) {
        const BotFlamePort& port = *geometry.flamePort();
        result.push_back({port.id + ".aperture", port.id, nozzle(port)});
    }

    if (!detached.contains(geometry.primary().id)) addZones(geometry.primary(), state.kind, result);
    const HealthyTyres& healthy = healthyTyres(state.kind);
    const std::optional<std::vector<int>> occluders = tyreOccluderIndices(geometry, detached);
    std::optional<TyrePieces> recut;
    if (occluders != healthy.occluderIndices) recut = makeTyrePieces(geometry, occluders);
    // Binds to one of the two without copying, so `recut` must live as long as `tyres` is used.
    const TyrePieces& tyres = recut ? *recut : healthy.pieces;
    for (const BotDamageComponent& wheel : geometry.wheels())
        if (!detached.contains(wheel.id)) addTyres(wheel, tyres, result);
    for (const BotDamageComponent& component : geometry.components())
        if (component.role == BotDamageRole::flameHost && !detached.contains(component.id))
            addZones(component, state.kind, result);

    std::optional<PolygonList> active = geometry.activeBodyHulls(detached);
    if (!active) active = BotMaterial::hulls(state.kind, BotMaterial::HullSet::body);
    const std::string prefix = std::string{state.kind.rawValue()} + ".body.";
    // Numbers follow the current list: with one of four hulls gone the ids run from 0 to 2, so a
    // body id may name another hull after damage.
    for (std::size_t i = 0; i < active->size(); ++i)
        result.push_back({prefix + std::to_string(i), std::nullopt, std::move((*active)[i])});
    return result;
}

// Hulls reduced by damage come first; both fallbacks depend on the kind alone.
PolygonList body(const CombatantSystemsState& state)
{
    const BotDamageGeometry& geometry = BotDamageGeometry::of(state.kind);
    if (std::optional<PolygonList> active = geometry.activeBodyHulls(state.detachedComponentIDs))
        return std::move(*active);
    if (const BotBlueprint* blueprint = state.kind.blueprint()) return blueprint->hulls();
    // A legacy machine collides with its occlusion set.
    return BotMaterial::hulls(state.kind, BotMaterial::HullSet::occlusion);
}

PolygonList occlusion(const CombatantSystemsState& state)
{
    const BotDamageGeometry& geometry = BotDamageGeometry::of(state.kind);
    if (std::optional<PolygonList> active = geometry.activeOcclusionHulls(state.detachedComponentIDs))
        return std::move(*active);
    return BotMaterial::hulls(state.kind, BotMaterial::HullSet::occlusion);
}

// The width is centred on the mount point and only the outlet's y is read, which may lie on either
// side. Mount (0, 10), half width 2 and outlet y 16 give corners from (-2, 10) to (2, 16).
Polygon nozzle(const BotFlamePort& port)
{
    const double minX = port.mountPoint.x - port.halfWidth;
    const double maxX = port.mountPoint.x + port.halfWidth;
    const double minY = std::min(port.mountPoint.y, port.outlet.y);
    const double maxY = std::max(port.mountPoint.y, port.outlet.y);
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

// Checking vertices is enough, since no point of a polygon lies farther from the origin than its
// farthest vertex. A vertex at (3, 4) gives 5.
double radius(std::span<const DamageMaterial> targets)
{
    double farthest = 0;
    for (const DamageMaterial& target : targets)
        for (Point p : target.polygon)
            farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y));
    return farthest;
}

} // namespace clanktide::ComponentMaterial
