#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/BotMechanism.hpp"
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "ClanktideCore/Model/Catalog/BotWheelSpec.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Size.hpp"

#include <optional>
#include <unordered_map>
#include <vector>

namespace clanktide {

// A machine described as data: chassis, wheels, posable parts and weapon mechanism. The bounds the
// contact search needs are worked out once, here.
class BotBlueprint {
public:
    // Without occlusion polygons the chassis hides what lies under the machine.
    BotBlueprint(PolygonList chassis, std::optional<PolygonList> occlusion, std::vector<BotWheelSpec> wheels,
                 std::vector<BotPartSpec> parts, BotMechanism mechanism, double touchReach,
                 platform::geometry::Size contactShadowSize, double mass);

    // The ten blueprint machines, built once.
    static const std::unordered_map<BotKind, BotBlueprint>& catalog();

    // Chassis polygons, then one octagon per wheel.
    const PolygonList& hulls() const { return hulls_; }
    const PolygonList& occlusionHulls() const { return occlusionHulls_; }
    const std::vector<BotWheelSpec>& wheels() const { return wheels_; }
    const std::vector<BotPartSpec>& parts() const { return parts_; }
    // The damaging parts, in part order.
    const std::vector<BotPartSpec>& weaponParts() const { return weaponParts_; }
    BotMechanism mechanism() const { return mechanism_; }
    double touchReach() const { return touchReach_; }
    platform::geometry::Size contactShadowSize() const { return contactShadowSize_; }
    double mass() const { return mass_; }

    double hullRadius() const { return hullRadius_; }
    double weaponSweepRadius() const { return weaponSweepRadius_; }
    double visualSweepRadius() const { return visualSweepRadius_; }
    double maxWeaponPointSpeedPerPhase() const { return maxWeaponPointSpeedPerPhase_; }

    // Every polygon of every weapon part posed at the phase, part by part.
    PolygonList weaponPolygons(double phase) const;
    // The same into a list kept by the caller, whose storage is reused from call to call.
    void weaponPolygons(double phase, PolygonList& into) const;

    // The armour parts, in part order.
    std::vector<BotPartSpec> armorParts() const;

private:
    PolygonList hulls_;
    PolygonList occlusionHulls_;
    std::vector<BotWheelSpec> wheels_;
    std::vector<BotPartSpec> parts_;
    std::vector<BotPartSpec> weaponParts_;
    BotMechanism mechanism_;
    double touchReach_;
    platform::geometry::Size contactShadowSize_;
    double mass_;
    double hullRadius_ = 0;
    double weaponSweepRadius_ = 0;
    double visualSweepRadius_ = 0;
    double maxWeaponPointSpeedPerPhase_ = 0;
    std::size_t weaponPolygonCount_ = 0;
};

} // namespace clanktide
