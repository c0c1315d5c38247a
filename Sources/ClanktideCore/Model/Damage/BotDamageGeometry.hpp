#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Damage/BotDamageComponent.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace clanktide {

// The flamethrower outlet of a flame machine, on the front edge of the part that carries it.
struct BotFlamePort {
    std::string id;
    std::string hostID;
    BotDamagePartRef hostPart;
    platform::geometry::Point mountPoint;
    platform::geometry::Point outlet;
    platform::geometry::Vector axis{0, 1};
    double halfWidth = 1;
    // Half the flame's opening angle, in radians.
    double halfAngle = 0;
};

// What of a machine can be damaged piece by piece: drive wheels, the weapon's actuator and, on
// flame machines, the flamethrower with the part carrying it.
class BotDamageGeometry {
public:
    // All fifteen machines, built once.
    static const std::unordered_map<BotKind, BotDamageGeometry>& catalog();
    static const BotDamageGeometry& of(BotKind kind);

    static BotDamageGeometry make(BotKind kind);
    // The component carrying the main weapon (wedge: its passive lip).
    static BotDamageComponent primaryFor(BotKind kind);
    // One polygon of a blueprint part at weapon phase 0; stops the program when there is none.
    static Polygon part(BotKind kind, const BotDamagePartRef& ref);

    BotKind kind() const { return kind_; }
    const std::vector<BotDamageComponent>& wheels() const { return wheels_; }
    const BotDamageComponent& primary() const { return primary_; }
    // Wheels, primary, then the flame host and port of a flame machine.
    const std::vector<BotDamageComponent>& components() const { return components_; }
    const std::optional<BotFlamePort>& flamePort() const { return flamePort_; }
    // The blueprint's hulls; none for the legacy machines, whose collision material stands in.
    const std::optional<PolygonList>& healthyBodyHulls() const { return healthyBodyHulls_; }
    const std::optional<PolygonList>& healthyOcclusionHulls() const { return healthyOcclusionHulls_; }

    const BotDamageComponent* component(std::string_view id) const;

    using DetachedIDs = std::unordered_set<std::string>;
    // The healthy hulls still there once the given components have come off, in ascending order;
    // none when the machine keeps no hull lists.
    std::optional<std::vector<int>> activeBodyHullIndices(const DetachedIDs& detached) const;
    std::optional<std::vector<int>> activeOcclusionHullIndices(const DetachedIDs& detached) const;
    std::optional<PolygonList> activeBodyHulls(const DetachedIDs& detached) const;
    std::optional<PolygonList> activeOcclusionHulls(const DetachedIDs& detached) const;

private:
    explicit BotDamageGeometry(BotKind kind) : kind_(kind) {}

    BotKind kind_;
    std::vector<BotDamageComponent> wheels_;
    BotDamageComponent primary_;
    std::vector<BotDamageComponent> components_;
    std::optional<BotFlamePort> flamePort_;
    std::optional<PolygonList> healthyBodyHulls_;
    std::optional<PolygonList> healthyOcclusionHulls_;
};

} // namespace clanktide
