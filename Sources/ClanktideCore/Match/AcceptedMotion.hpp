#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

#include <optional>
#include <vector>

namespace clanktide {

// A contact with a wall or a piece of furniture: the normal points out of the obstacle into the
// machine, `point` lies on the obstacle and `bodyPoint` is the machine's point in contact.
struct StaticContact {
    platform::geometry::Vector normal;
    platform::geometry::Point point;
    platform::geometry::Point bodyPoint;

    friend bool operator==(const StaticContact&, const StaticContact&) = default;
};

// Motion the walls, the furniture and the other machine accept.
// Moves one machine for one slice.
void moveAccepted(Match& m, CombatantSlot slot, double dt);
// Moves and turns a machine whose turn was refused against a wall or furniture.
void moveStaticContact(Match& m, CombatantSlot slot, double dt);
// The machine's overlap with the walls, the other machine and the furniture; 0 when free. Only
// comparisons use it.
double penetration(const Match& m, CombatantSlot slot);
std::vector<StaticContact> staticContacts(const Match& m, CombatantSlot slot);
// Off, every move evaluates its overlaps the literal way: for tests and benchmarks that compare.
void setAcceptedMotionShortcuts(bool on);
// The furniture polygons close enough to the machine to touch it.
PolygonList nearbyFurniture(const Match& m, CombatantSlot slot);
// The first contact of world polygons with the machine's damage targets.
std::optional<WeaponContact> targetContact(const Match& m, const PolygonList& polygons, CombatantSlot slot);
// Separates both machines from the furniture and from each other.
void clampBots(Match& m);

// The side's combat geometry: targets, body and occlusion hulls as its systems state stands. A state
// changed without a refresh (a test, a self-check) is caught and worked out afresh.
const CombatantGeometry& combatGeometry(const Match& m, CombatantSlot slot);
// Works the side's combat geometry out again after its systems state changed.
void refreshCombatGeometry(Match& m, CombatantSlot slot);

// The machine's pose as the combat geometry sees it now.
WeaponPose currentPose(const BotNode& bot);
// The machine's reach radius: a circle about its centre enclosing every hull.
double reachRadius(const BotNode& bot);

// The two-body collision impulse at a contact: the normal points from B towards A.
struct CollisionBody {
    platform::geometry::Point position;
    platform::geometry::Vector velocity;
    double spin = 0;
    double mass = 1;
    double inertia = 1;
    double tractionRecoveryUntil = 0;
};
// Updates both bodies; nothing when they are not closing.
void collide(CollisionBody& a, CollisionBody& b, platform::geometry::Point contact,
             platform::geometry::Vector normal, double simTime);

} // namespace clanktide
