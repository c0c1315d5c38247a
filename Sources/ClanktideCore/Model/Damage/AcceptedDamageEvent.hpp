#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <string>

namespace clanktide {

// One accepted hit as the match scene's damage routine logs it.
struct AcceptedDamageEvent {
    // What dealt the hit; the attacker's kind travels with primary and flame hits only.
    struct Source {
        enum class Kind : std::uint8_t { primary, flame, hammer, rail, wallSaw, floorSaw };

        Kind kind = Kind::hammer;
        BotKind attacker;

        static constexpr Source primary(BotKind attacker) { return {Kind::primary, attacker}; }
        static constexpr Source flame(BotKind attacker) { return {Kind::flame, attacker}; }
        static constexpr Source hammer() { return {Kind::hammer, {}}; }
        static constexpr Source rail() { return {Kind::rail, {}}; }
        static constexpr Source wallSaw() { return {Kind::wallSaw, {}}; }
        static constexpr Source floorSaw() { return {Kind::floorSaw, {}}; }

        constexpr bool hasAttacker() const { return kind == Kind::primary || kind == Kind::flame; }
        friend constexpr bool operator==(const Source& a, const Source& b)
        {
            return a.kind == b.kind && (!a.hasAttacker() || a.attacker == b.attacker);
        }
    };

    Source source;
    std::string materialID = "body"; // the damage material hit
    std::optional<std::string> componentID;
    double fraction = 0;                  // of the simulation step, when the contact happened
    WeaponPose defenderPose;              // the contact's own pose, else the defender's current one
    platform::geometry::Point point;      // world space
    platform::geometry::Point localPoint; // in the defender's frame: unrotated and unscaled from the pose
    platform::geometry::Vector normal;
    double rawSeverity = 0;   // halved while the defender's shield is up
    double hpLoss = 0;        // hit points actually removed
    double componentDose = 0; // the loss asked for, after shield halving, before clamping at 0 HP

    friend bool operator==(const AcceptedDamageEvent&, const AcceptedDamageEvent&) = default;
};

} // namespace clanktide
