/*
 * Builds ready match data for the HUD tests: a full snapshot with steady defaults, a countdown
 * variant that starts from that same snapshot, and single mechanics events. An event is not
 * attached to anything here, so a test has to put it into a snapshot's event list itself.
 */
#pragma once

#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <string>

namespace clanktide::hud_testing {

// A fight snapshot of round 1 at `time`, full health, no events.
inline HUDSnapshot snapshot(double time = 0, HUDMatchPhase phase = HUDMatchPhase::fight,
                            std::uint64_t round = 1)
{
    return HUDSnapshot("KILNJAW", "SLAGBAR", 100, 100, 120, 1, 0, "WEAPON READY", false, false, 100, 100,
                       round, time, phase, 0, std::nullopt, std::nullopt, {}, {}, {});
}

inline HUDSnapshot countdown(double time, double remaining, std::uint64_t round = 1)
{
    HUDSnapshot s = snapshot(time, HUDMatchPhase::countdown, round);
    s.countdownSecondsRemaining = remaining;
    return s;
}

// With the defaults this is a flip of the player in round 1, the same round that snapshot()
// defaults to.
inline HUDMechanicsEvent event(std::uint64_t id, double time,
                               HUDCombatantSlot side = HUDCombatantSlot::player,
                               HUDMechanicsEventKind kind = HUDMechanicsEventKind::flipped,
                               std::uint64_t round = 1)
{
    HUDMechanicsEvent e;
    e.roundID = round;
    e.id = id;
    e.slot = side;
    e.kind = kind;
    e.simulationTime = time;
    return e;
}

} // namespace clanktide::hud_testing
