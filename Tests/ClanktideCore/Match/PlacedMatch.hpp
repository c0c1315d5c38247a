/*
 * Puts two machines at chosen spots in a running fight, so that a single system function can be
 * called on a known layout. Construction starts the recorded match first, then places each slot
 * and captures its pose. Tests can call place again later to move a machine.
 */
#pragma once

#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "MatchFixture.hpp"

namespace clanktide::testing {

// A fight with both machines placed by hand and their poses captured: the small fixture for one
// system function at a time.
struct Placed : RecordedMatch {
    struct Machine {
        platform::geometry::Point at;
        double heading = 0;
        platform::geometry::Vector velocity{};
        // Weapon on and fully charged, as after a long spin-up.
        bool armed = false;
    };

    // Static, because the constructor needs it to build the base class before this object exists.
    static HeadlessMatch::Options options(BotKind player, BotKind rival)
    {
        HeadlessMatch::Options o = fightOptions();
        o.player = player;
        o.rival = rival;
        return o;
    }

    Placed(platform::geometry::Point player, platform::geometry::Point rival, double playerHeading = 0,
           double rivalHeading = 0)
    {
        place(CombatantSlot::player, {player, playerHeading});
        place(CombatantSlot::opponent, {rival, rivalHeading});
    }
    Placed(BotKind playerKind, Machine player, BotKind rivalKind, Machine rival)
        : RecordedMatch(options(playerKind, rivalKind))
    {
        place(CombatantSlot::player, player);
        place(CombatantSlot::opponent, rival);
    }

    // Goes through the full version with default values, so placing a machine this way also stops
    // it and switches its weapon off.
    void place(CombatantSlot slot, platform::geometry::Point at, double heading)
    {
        place(slot, Machine{at, heading});
    }
    // Writes position, heading and motion first and captures the pose last; combat code reading
    // the pose would otherwise see the old place.
    void place(CombatantSlot slot, const Machine& machine)
    {
        BotNode& bot = match().bot(slot);
        bot.setPosition(machine.at);
        bot.setZRotation(machine.heading);
        bot.physicsBody()->velocity = machine.velocity;
        bot.driveAngularVelocity = 0;
        bot.attacking = machine.armed;
        // The charge is raised for an armed machine only. Placing an unarmed one leaves the charge
        // it already had.
        if (machine.armed) bot.attackCharge = 1;
        captureCombatPose(match(), slot);
    }
    BotNode& player() { return match().player(); }
    BotNode& rival() { return match().opponent(); }
};

} // namespace clanktide::testing
