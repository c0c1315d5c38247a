#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/WeaponKind.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>

// The physical answer to a landed strike, over plain values: the push on both machines, the change of
// their turn rates, their loss of grip, the toss and how well the strike landed.
namespace clanktide::ImpactImpulse {

// What a machine's strike does besides the push.
enum class Throw { none, drum, flip };

struct Response {
    // The largest sideways spin kick the weapon gives.
    double sideSpinLimit = 0;
    // How much of its charge a spinner spends per landed strike; none for machines whose strength
    // does not follow the charge.
    std::optional<double> chargeDrain;
    WeaponKind sparks = WeaponKind::disk;
    // Whether the strike also shoves the defender along the line between the machines.
    bool tossesAlongLine = false;
    Throw vertical = Throw::none;
};
const Response& response(BotKind kind);

struct Input {
    // The attacker's pose at the contact.
    WeaponPose attacker;
    // Where the machines stand now, and where the defender stood at the contact.
    platform::geometry::Point attackerPosition;
    platform::geometry::Point defenderPosition;
    platform::geometry::Point defenderAtContact;
    // The motions weapon resolution measured for the step.
    platform::geometry::Vector av, dv;
    double attackerMass = 1, defenderMass = 1;
    double attackerInertia = 1, defenderInertia = 1;
    double attackerTurnRate = 0, defenderTurnRate = 0;
    double attackerTractionUntil = 0, defenderTractionUntil = 0;
    double simTime = 0;
    platform::geometry::Point contact;
    // Unit, into the defender.
    platform::geometry::Vector normal;
    double phaseVelocity = 0;
    double attackCharge = 0;
    // The wedge's drive: its last throttle and whether any drive wheel still turns.
    double throttle = 0;
    bool workingDriveWheel = true;
    bool jawGrip = false;
};

struct Result {
    // Taken from the attacker, given to the defender.
    platform::geometry::Vector impulse;
    double attackerTurnChange = 0, defenderTurnChange = 0;
    double attackerTractionUntil = 0, defenderTractionUntil = 0;
    // Toss strength, 0…1.
    double toss = 0;
    double landing = 0;
    // What the attacker's charge is multiplied by.
    double chargeFactor = 1;
};

// None when a wedge barely closes without drive: no impact at all. Masses below 0.01 count as 0.01.
std::optional<Result> impulse(const Input& input);

} // namespace clanktide::ImpactImpulse
