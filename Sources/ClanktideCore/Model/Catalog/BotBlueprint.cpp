/*
 * Turns a machine's raw description into the lists and radii that contact checks read, and poses
 * its weapon for a given phase. The constructor does the searching once; afterwards nothing in the
 * object changes, so weaponPolygons() can rely on the polygon count taken there. Legacy machines
 * have no blueprint, and callers must handle the null pointer they get.
 */
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"

#include "ClanktideCore/Model/Catalog/ModelError.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace clanktide {

using platform::geometry::Point;

BotBlueprint::BotBlueprint(PolygonList chassis, std::optional<PolygonList> occlusion,
                           std::vector<BotWheelSpec> wheels, std::vector<BotPartSpec> parts,
                           BotMechanism mechanism, double touchReach,
                           platform::geometry::Size contactShadowSize, double mass)
    : wheels_(std::move(wheels)), parts_(std::move(parts)), mechanism_(mechanism), touchReach_(touchReach),
      contactShadowSize_(contactShadowSize), mass_(mass)
{
    PolygonList octagons;
    for (const BotWheelSpec& wheel : wheels_)
        octagons.push_back(wheel.placedPolygon());

    // The fallback copies the chassis, so this has to come before the next line moves it away.
    occlusionHulls_ = occlusion ? std::move(*occlusion) : chassis;
    hulls_ = std::move(chassis);
    hulls_.insert(hulls_.end(), octagons.begin(), octagons.end());
    occlusionHulls_.insert(occlusionHulls_.end(), octagons.begin(), octagons.end());

    for (const Polygon& hull : hulls_)
        for (Point p : hull)
            hullRadius_ = std::max(hullRadius_, std::hypot(p.x, p.y));

    double partSweep = 0;
    for (const BotPartSpec& part : parts_) {
        const double sweep = part.sweepRadius();
        partSweep = std::max(partSweep, sweep);
        // Harmless parts still widen the visual radius above, but stay out of the weapon list and
        // its bounds, whatever their role.
        if (!part.isDamaging) continue;
        weaponParts_.push_back(part);
        weaponSweepRadius_ = std::max(weaponSweepRadius_, sweep);
        maxWeaponPointSpeedPerPhase_ = std::max(maxWeaponPointSpeedPerPhase_, part.maxPointSpeedPerPhase());
        weaponPolygonCount_ += part.polygons.size();
    }
    visualSweepRadius_ = std::max(hullRadius_, partSweep);
}

PolygonList BotBlueprint::weaponPolygons(double phase) const
{
    PolygonList result;
    weaponPolygons(phase, result);
    return result;
}

void BotBlueprint::weaponPolygons(double phase, PolygonList& into) const
{
    // The size is the sum over the weapon parts, so the spans cut below use up the list exactly.
    // With parts of 1 and 2 polygons, the first takes slot 0 and the second slots 1 and 2.
    into.resize(weaponPolygonCount_);
    const double stroke = BotPartSpec::stroke(phase);
    std::span<Polygon> rest{into};
    for (const BotPartSpec& part : weaponParts_) {
        part.posePolygons(part.pose(phase, stroke), rest.first(part.polygons.size()));
        rest = rest.subspan(part.polygons.size());
    }
}

std::vector<BotPartSpec> BotBlueprint::armorParts() const
{
    std::vector<BotPartSpec> armor;
    for (const BotPartSpec& part : parts_)
        if (part.role == BotPartRole::armor) armor.push_back(part);
    return armor;
}

} // namespace clanktide

const clanktide::BotBlueprint* clanktide::BotKind::blueprint() const
{
    if (isLegacy()) return nullptr;
    return &machineEntry(BotBlueprint::catalog(), *this, "blueprint catalogue");
}
