#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

namespace clanktide {

// Every machine's solid material in its local frame (+y to the nose): the hulls that collide, the
// occlusion hulls that cover its own weapon, and the weapon at a phase; placed in the arena by a
// pose. Tables are built on first use for all fifteen machines and never change.
namespace BotMaterial {

// Bounds used to size sweeps: how far any weapon point lies from the machine's centre, and how far a
// weapon point moves per unit of weapon phase.
struct WeaponBounds {
    double radius = 0;
    double phaseSpeed = 0;

    friend bool operator==(const WeaponBounds&, const WeaponBounds&) = default;
};

// Which of a machine's hull lists: the collision body, or the hulls that cover its own weapon.
enum class HullSet { body, occlusion };

const PolygonList& hulls(BotKind kind, HullSet set);
// Builds a hull list from the machine's data; `hulls` hands out the tables filled with it.
PolygonList makeHulls(BotKind kind, HullSet set);

// The weapon polygons at a weapon phase. Spun weapons turn about their pivot by the phase.
PolygonList weapon(BotKind kind, double phase);
// The same into a list kept by the caller, reusing its storage.
void weapon(BotKind kind, double phase, PolygonList& into);

// Local polygons placed in the arena by the pose; order is kept.
PolygonList world(const PolygonList& polygons, const WeaponPose& pose);
// The same into a list kept by the caller (which may be `polygons` itself), reusing its storage.
void world(const PolygonList& polygons, const WeaponPose& pose, PolygonList& into);

// The weapon material left uncovered, as counter-clockwise convex pieces. Without a cover list the
// machine's own occlusion hulls cover it; an empty list covers nothing, an empty cover polygon
// everything.
PolygonList exposedMaterial(const PolygonList& material, BotKind kind,
                            const PolygonList* occlusionHulls = nullptr);
// The same into a list kept by the caller (which may be `material` itself), reusing its storage.
void exposedMaterial(const PolygonList& material, BotKind kind, const PolygonList* occlusionHulls,
                     PolygonList& into);

// The largest distance of any hull point from the machine's centre.
double hullRadius(BotKind kind);
WeaponBounds weaponBounds(BotKind kind);

} // namespace BotMaterial

} // namespace clanktide
