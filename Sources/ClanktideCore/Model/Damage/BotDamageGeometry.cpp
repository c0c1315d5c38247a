/*
 * Builds the damageable pieces of each machine kind and answers which hulls remain once some
 * pieces have come off. make() takes wheels from the drive geometry, the primary from primaryFor()
 * and, for flame machines, a host part with its port, then copies the blueprint's hull lists.
 * Components refer to hulls by index, so the active queries strike out the indices of detached
 * components and return the rest. catalog() runs make() once per kind, and of() reads from that
 * table.
 */
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"

#include <algorithm>
#include <numbers>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

// What turns a blueprint part into the flame's carrier. The single hullIndex serves both the body
// and the occlusion list, so the host's hull must hold the same position in both. supportLoss is
// matched by plain string, so its entries must equal the wheels' ids.
struct FlameHost {
    std::string_view id;
    BotDamagePartRef part;
    int hullIndex;
    std::vector<std::string> supportLoss;
    double halfAngleDegrees;
};

// For a machine without a flame this returns nothing, and make() then adds neither host nor port.
std::optional<FlameHost> flameHostFor(BotKind kind)
{
    switch (kind) {
    case BotKind::splitjaw:
        return FlameHost{"splitjaw.armor.cheek-right", {"wedge-cheeks", 1}, 2, {}, 16};
    case BotKind::rivet:
        return FlameHost{"rivet.structure.wedgelet-outer-right", {"wedgelets", 3}, 4, {}, 10};
    case BotKind::compass:
        // The left deck half carries the two left wheels.
        return FlameHost{
            "compass.armor.deck-left", {"split-deck", 0}, 0, {"compass.wheel.0", "compass.wheel.2"}, 6};
    default:
        return std::nullopt;
    }
}

const BotBlueprint& blueprintOf(BotKind kind)
{
    const BotBlueprint* blueprint = kind.blueprint();
    // missingMachine must not return, since the next line dereferences the pointer. make() by
    // contrast takes a null blueprint as normal.
    if (!blueprint) missingMachine("blueprint catalogue", kind);
    return *blueprint;
}

const BotPartSpec& blueprintPart(BotKind kind, std::string_view id)
{
    for (const BotPartSpec& part : blueprintOf(kind).parts())
        if (part.id == id) return part;
    modelFailure(std::string{kind.rawValue()} + " has no blueprint part \"" + std::string{id} + '"');
}

BotDamageZone zone(const std::string& primaryID, std::string_view name, BotDamageZoneKind kind,
                   BotDamageShape shape, std::optional<Polygon> clip = std::nullopt,
                   std::optional<BotDamagePartRef> source = std::nullopt)
{
    return {primaryID + "." + std::string{name}, kind, std::move(shape), std::move(clip), std::move(source)};
}

// A housing zone for each blueprint polygon, each owned by the primary.
void addPartHousings(BotKind kind, BotDamageComponent& primary, std::string_view partID, int count)
{
    // count has to match the part: one more than it has polygons fails in part(), and one less
    // leaves a polygon without a zone.
    for (int i = 0; i < count; ++i) {
        const BotDamagePartRef ref{std::string{partID}, i};
        primary.zones.push_back(
            zone(primary.id, std::string{partID} + "." + std::to_string(i), BotDamageZoneKind::housing,
                 BotDamageShape::polygon(BotDamageGeometry::part(kind, ref)), std::nullopt, ref));
        primary.ownedPartRefs.push_back(ref);
    }
}

// Each rail is held at its forward end by a square as wide as the rail.
void addRailSupports(BotKind kind, BotDamageComponent& primary)
{
    for (int i = 0; i < 2; ++i) {
        const BotDamagePartRef ref{"spine-rails", i};
        const Polygon rail = BotDamageGeometry::part(kind, ref);
        if (rail.empty()) modelFailure("rivet's spine rail has no points");
        double minX = rail[0].x, maxX = rail[0].x, maxY = rail[0].y;
        for (Point p : rail) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // The square reaches down from the highest y. A rail spanning x 4 to 7 and ending at y 30
        // has side 3, so its square covers y 27 to 30.
        const double side = maxX - minX;
        const double minY = maxY - side;
        Polygon square{{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
        primary.zones.push_back(zone(primary.id, "rail-support." + std::to_string(i),
                                     BotDamageZoneKind::support, BotDamageShape::polygon(std::move(square)),
                                     rail, ref));
    }
}

// Each jaw and striker bears on the deck in a circle as wide as its base, about its pivot.
void addJawSupports(BotKind kind, BotDamageComponent& primary)
{
    const BotDamagePartRef deckRef{"deck", 0};
    const Polygon deck = BotDamageGeometry::part(kind, deckRef);
    for (std::string_view id : {"left-jaw", "right-jaw", "left-striker", "right-striker"}) {
        const BotPartSpec& part = blueprintPart(kind, id);
        if (part.polygons.empty() || part.polygons[0].empty())
            modelFailure("mandible's " + std::string{id} + " has no points");
        const Polygon& outline = part.polygons[0];
        double lowest = outline[0].y;
        for (Point p : outline)
            lowest = std::min(lowest, p.y);
        double left = 0, right = 0;
        bool found = false;
        for (Point p : outline) {
            // The base is made of the points at exactly the lowest y, so its corners must share
            // that value to the last bit. Base points at x -2 and 3 give width 5, and the circle
            // then reaches 2.5 to each side of the pivot. A single lowest point gives width 0.
            if (p.y != lowest) continue;
            left = found ? std::min(left, p.x) : p.x;
            right = found ? std::max(right, p.x) : p.x;
            found = true;
        }
        const double width = right - left;
        const Rect square{part.pivot.x - width / 2, part.pivot.y - width / 2, width, width};
        primary.zones.push_back(zone(primary.id, std::string{id} + "-support", BotDamageZoneKind::support,
                                     BotDamageShape::ellipse(square), deck, deckRef));
    }
}

// A null blueprint gives a round tire of the rolling radius and no hull indices, so losing that
// wheel removes no hull. With a blueprint, index must mean the same wheel there as in the drive
// geometry, since the id comes from one and the outline from the other.
BotDamageComponent wheelComponent(const BotDriveWheel& wheel, const BotBlueprint* blueprint,
                                  std::size_t index)
{
    BotDamageComponent component{
        wheel.id, BotDamageRole::wheel, BotDamageDisposition::structural, {}, {}, {}, {}, {}};
    BotDamageShape tire;
    if (blueprint) {
        const std::size_t wheelCount = blueprint->wheels().size();
        tire = BotDamageShape::polygon(blueprint->wheels()[index].placedPolygon());
        // The hull lists end with one octagon per wheel, in wheel order.
        component.bodyHullIndices = {static_cast<int>(blueprint->hulls().size() - wheelCount + index)};
        // Each list is counted from its own end, as their lengths may differ. With 8 occlusion
        // hulls and 4 wheels, wheel 1 has hull 8 - 4 + 1 = 5.
        component.occlusionHullIndices = {
            static_cast<int>(blueprint->occlusionHulls().size() - wheelCount + index)};
    } else {
        const double r = wheel.rollingRadius;
        tire = BotDamageShape::ellipse({wheel.center.x - r, wheel.center.y - r, 2 * r, 2 * r});
    }
    component.zones.push_back(
        {wheel.id + ".tire", BotDamageZoneKind::tire, std::move(tire), std::nullopt, std::nullopt});
    return component;
}

// Serves both hull lists through the member pointer. An unset result means the machine keeps no
// list, while an empty one means no hull is left. With 5 hulls and a detached component holding
// hull 2, the answer is 0, 1, 3, 4.
std::optional<std::vector<int>> activeIndices(const std::optional<PolygonList>& hulls,
                                              const std::vector<BotDamageComponent>& components,
                                              const BotDamageGeometry::DetachedIDs& detached,
                                              std::vector<int> BotDamageComponent::*indices)
{
    if (!hulls) return std::nullopt;
    // Flags keep the numbering of the healthy list intact and let two components name the same
    // hull without harm.
    std::vector<bool> removed(hulls->size(), false);
    for (const BotDamageComponent& component : components) {
        if (!detached.contains(component.id)) continue;
        for (int index : component.*indices)
            if (index >= 0 && static_cast<std::size_t>(index) < removed.size()) removed[index] = true;
    }
    std::vector<int> active;
    for (std::size_t i = 0; i < removed.size(); ++i)
        if (!removed[i]) active.push_back(static_cast<int>(i));
    return active;
}

std::optional<PolygonList> hullsAt(const std::optional<PolygonList>& hulls,
                                   const std::optional<std::vector<int>>& indices)
{
    if (!hulls || !indices) return std::nullopt;
    PolygonList result;
    result.reserve(indices->size());
    for (int index : *indices)
        result.push_back((*hulls)[index]);
    return result;
}

} // namespace

// Returns a copy, because the list it is picked from is local. The polygon is sure to exist but
// may still have no points, which callers check for themselves.
Polygon BotDamageGeometry::part(BotKind kind, const BotDamagePartRef& ref)
{
    const PolygonList polygons = blueprintPart(kind, ref.partID).polygonsAt(0);
    if (ref.polygonIndex < 0 || static_cast<std::size_t>(ref.polygonIndex) >= polygons.size())
        modelFailure(std::string{kind.rawValue()} + "'s part \"" + ref.partID + "\" has no polygon " +
                     std::to_string(ref.polygonIndex));
    return polygons[ref.polygonIndex];
}

// Wedge returns early, as its lip has a role and shape of its own. For the others the switch adds
// zones to one prepared component, from fixed ellipses or from blueprint polygons. No hull indices
// are set, so the primary never removes a hull.
BotDamageComponent BotDamageGeometry::primaryFor(BotKind kind)
{
    if (kind == BotKind::wedge) {
        BotDamageComponent lip{"wedge.primary.passive-wedge",
                               BotDamageRole::passiveLip,
                               BotDamageDisposition::structural,
                               {},
                               {},
                               {},
                               {},
                               {}};
        lip.zones.push_back(
            zone(lip.id, "lip", BotDamageZoneKind::passiveLip, BotDamageShape::legacyWedgeLip()));
        return lip;
    }

    BotDamageComponent primary{std::string{kind.rawValue()} + ".actuator.primary",
                               BotDamageRole::primaryActuator,
                               BotDamageDisposition::structural,
                               {},
                               {},
                               {},
                               {},
                               {}};
    // The rectangle is low corner, then width and height: {-3, -37, 6, 6} is a circle of radius 3
    // about (0, -34).
    const auto housing = [&](std::string_view name, Rect rect) {
        primary.zones.push_back(
            zone(primary.id, name, BotDamageZoneKind::housing, BotDamageShape::ellipse(rect)));
    };
    switch (kind) {
    case BotKind::kilnjaw:
        housing("bearing-left", {-12.5, 35, 3, 18});
        housing("bearing-right", {9.5, 35, 3, 18});
        break;
    case BotKind::slagbar:
        housing("hub", {-4.8, -4.8, 9.6, 9.6});
        break;
    case BotKind::keel:
        housing("spindle", {-3, -37, 6, 6});
        break;
    case BotKind::dropforge:
        housing("hinge", {-3.5, 24.5, 7, 7});
        break;
    case BotKind::brasscap:
        addPartHousings(kind, primary, "center-bearing", 1);
        break;
    case BotKind::triarch:
    case BotKind::razorwake:
        addPartHousings(kind, primary, "bearing", 1);
        break;
    case BotKind::redshift:
    case BotKind::compass:
        addPartHousings(kind, primary, "hub", 1);
        break;
    case BotKind::splitjaw:
        addPartHousings(kind, primary, "bearing-caps", 2);
        break;
    case BotKind::rivet:
        addRailSupports(kind, primary);
        break;
    case BotKind::jackknife:
        addPartHousings(kind, primary, "actuator-bed", 1);
        addPartHousings(kind, primary, "hinge", 1);
        break;
    case BotKind::mandible:
        addJawSupports(kind, primary);
        break;
    case BotKind::sawbridge:
        addPartHousings(kind, primary, "hinge", 1);
        break;
    default:
        missingMachine("primary actuator table", kind);
    }
    return primary;
}

// Must not call of() or catalog(): the table is still being built while this runs, and entering
// its initialiser again is undefined behaviour.
BotDamageGeometry BotDamageGeometry::make(BotKind kind)
{
    const BotBlueprint* blueprint = kind.blueprint();
    const BotDriveGeometry& drive = BotDriveGeometry::of(kind);

    BotDamageGeometry geometry{kind};
    for (std::size_t i = 0; i < drive.wheels().size(); ++i)
        geometry.wheels_.push_back(wheelComponent(drive.wheels()[i], blueprint, i));
    geometry.primary_ = primaryFor(kind);
    // components_ takes copies, so wheels_ and primary_ have to be complete by now. A later change
    // to either would not reach component() or the hull queries.
    geometry.components_ = geometry.wheels_;
    geometry.components_.push_back(geometry.primary_);

    if (auto host = flameHostFor(kind)) {
        const Polygon outline = part(kind, host->part);
        if (outline.size() < 4)
            modelFailure(std::string{kind.rawValue()} + "'s flame host has under four points");
        const std::string hostID{host->id};
        geometry.components_.push_back({hostID,
                                        BotDamageRole::flameHost,
                                        BotDamageDisposition::structural,
                                        {{hostID + ".material", BotDamageZoneKind::host,
                                          BotDamageShape::polygon(outline), std::nullopt, host->part}},
                                        {host->part},
                                        {host->hullIndex},
                                        {host->hullIndex},
                                        host->supportLoss});
        // The port has no zones or hulls of its own. Its id lets it take doses and be lost along
        // with the host.
        const std::string portID = std::string{kind.rawValue()} + ".secondary.flame";
        geometry.components_.push_back(
            {portID, BotDamageRole::secondaryPort, BotDamageDisposition::structural, {}, {}, {}, {}, {}});
        // The nozzle sits on the middle of the host's front edge.
        const Point mount{(outline[2].x + outline[3].x) / 2, (outline[2].y + outline[3].y) / 2};
        // The outlet lies one unit ahead of the mount along the axis. A front edge from (14, 20)
        // to (10, 20) puts the mount at (12, 20) and the outlet at (12, 21). The table's angle is
        // in degrees, so 16 becomes about 0.279 radians.
        geometry.flamePort_ = BotFlamePort{portID,
                                           hostID,
                                           host->part,
                                           mount,
                                           {mount.x, mount.y + 1},
                                           {0, 1},
                                           1,
                                           host->halfAngleDegrees * std::numbers::pi / 180};
    }

    // Without a blueprint both lists stay unset, which makes the active queries return nothing for
    // that machine.
    if (blueprint) {
        geometry.healthyBodyHulls_ = blueprint->hulls();
        geometry.healthyOcclusionHulls_ = blueprint->occlusionHulls();
    }
    return geometry;
}

// Filled on the first call, while other threads wait for it to finish. References to entries then
// stay valid until the program exits.
const std::unordered_map<BotKind, BotDamageGeometry>& BotDamageGeometry::catalog()
{
    static const std::unordered_map<BotKind, BotDamageGeometry> table = [] {
        std::unordered_map<BotKind, BotDamageGeometry> built;
        for (BotKind kind : BotKind::allCases())
            built.emplace(kind, make(kind));
        return built;
    }();
    return table;
}

const BotDamageGeometry& BotDamageGeometry::of(BotKind kind)
{
    return machineEntry(catalog(), kind, "damage geometry catalogue");
}

// Gives null for an unknown id. The pointer leads into components_, so it must not outlive this
// geometry.
const BotDamageComponent* BotDamageGeometry::component(std::string_view id) const
{
    for (const BotDamageComponent& component : components_)
        if (component.id == id) return &component;
    return nullptr;
}

std::optional<std::vector<int>> BotDamageGeometry::activeBodyHullIndices(const DetachedIDs& detached) const
{
    return activeIndices(healthyBodyHulls_, components_, detached, &BotDamageComponent::bodyHullIndices);
}

std::optional<std::vector<int>>
BotDamageGeometry::activeOcclusionHullIndices(const DetachedIDs& detached) const
{
    return activeIndices(healthyOcclusionHulls_, components_, detached,
                         &BotDamageComponent::occlusionHullIndices);
}

std::optional<PolygonList> BotDamageGeometry::activeBodyHulls(const DetachedIDs& detached) const
{
    return hullsAt(healthyBodyHulls_, activeBodyHullIndices(detached));
}

std::optional<PolygonList> BotDamageGeometry::activeOcclusionHulls(const DetachedIDs& detached) const
{
    return hullsAt(healthyOcclusionHulls_, activeOcclusionHullIndices(detached));
}

} // namespace clanktide
