#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"
#include "ClanktideCore/Model/Damage/DamageMaterial.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace clanktide {

// The geometry weapons and hazards meet on a combatant in its current damage state. Detached
// components leave no targets and take their hulls with them; a tyre counts only where it sticks out
// from under the body. Everything is in the machine's local frame.
namespace ComponentMaterial {

using Zones = std::unordered_map<std::string, Polygon>;

// Every zone's outline by zone id, curves flattened and clips applied; built once per machine.
const Zones& zones(BotKind kind);
// The radius of a fresh machine's targets; built once per machine.
double freshRadius(BotKind kind);

// In order: the flame aperture, the zones of the primary, the wheels and the flame host, then the
// body hulls numbered over those still attached.
std::vector<DamageMaterial> targets(const CombatantSystemsState& state);
// The hulls the machine collides with.
PolygonList body(const CombatantSystemsState& state);
// The hulls that shield what lies under them.
PolygonList occlusion(const CombatantSystemsState& state);
// The nozzle rectangle from the mount point to the outlet.
Polygon nozzle(const BotFlamePort& port);
// The farthest any target point lies from the machine's centre; 0 without points.
double radius(std::span<const DamageMaterial> targets);

} // namespace ComponentMaterial

} // namespace clanktide
