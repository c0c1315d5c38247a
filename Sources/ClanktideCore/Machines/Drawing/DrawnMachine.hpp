#pragma once

#include "ClanktideCore/Machines/Drawing/TreadRig.hpp"
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "ClanktideCore/Model/Damage/BotDamageComponent.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace clanktide {

// A blueprint part with the node that shows it; posing the node poses everything drawn for it.
struct BlueprintRig {
    BotPartSpec part;
    platform::scene::NodePtr node;
};

// The handles a machine drawing leaves behind: everything the weapon cycle moves and the damage
// presentation hides, so nothing needs to be looked up by name again.
struct DrawnMachine {
    // One per drawn wheel, in the drive geometry's wheel order.
    std::vector<TreadRig> treadRigs;
    // Nodes kept upright on screen while the machine turns (legacy wheels' light hosts).
    std::vector<platform::scene::NodePtr> screenHosts;
    // The legacy weapon carrier, its shadow and its motion trail.
    platform::scene::NodePtr weaponSpin;
    platform::scene::NodePtr weaponShadow;
    platform::scene::NodePtr weaponTrail;
    // A legacy spinner's rate at full charge, radians per second; 0 for everything else.
    double spinRadians = 0;
    // Kilnjaw's three drum highlight bands.
    std::vector<std::shared_ptr<platform::scene::SpriteNode>> drumBands;

    // Blueprint parts by id, the damaging ones again, and the nodes drawn for each polygon.
    std::unordered_map<std::string, platform::scene::NodePtr> partNodes;
    std::unordered_map<std::string, platform::scene::NodePtr> damagingPartNodes;
    std::unordered_map<BotDamagePartRef, std::vector<platform::scene::NodePtr>> polygonNodes;
    // Every part, in blueprint order.
    std::vector<BlueprintRig> blueprintRigs;
};

} // namespace clanktide
