#pragma once

#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace clanktide::hud_testing {

// Ten seconds of a match at 120 snapshots a second, as the scene publishes them: the countdown
// 3, 2, 1, then the fight with the clock running, boost draining and refilling, HP falling in
// steps, a call-out every 2 s, the player's flamethrower burning and recharging, and a knockout
// held on the result plate.
inline std::vector<HUDSnapshot> matchStream()
{
    constexpr int rate = 120, frames = 1200, fightStart = 3 * rate, knockout = 1130;
    std::vector<HUDSnapshot> out;
    out.reserve(frames);
    std::vector<HUDMechanicsEvent> events;
    double playerHP = 100, opponentHP = 100, fuel = 1, recharge = 0;
    std::uint64_t nextID = 1;
    for (int f = 0; f < frames; ++f) {
        double t = double(f) / rate;
        bool countdown = f < fightStart, over = f >= knockout;
        double fightTime = std::max(0.0, t - 3);
        HUDMatchPhase phase = countdown ? HUDMatchPhase::countdown
                              : over    ? HUDMatchPhase::result
                                        : HUDMatchPhase::fight;
        if (!countdown && !over) {
            // A hit every 0.75 s; the rival falls faster and is knocked out at the end.
            if (f % 90 == 0) playerHP -= 6;
            if (f % 90 == 45) opponentHP = std::max(0.0, opponentHP - 14);
            if (f % (2 * rate) == 0) {
                HUDMechanicsEvent e;
                e.roundID = 1;
                e.id = nextID++;
                e.slot = e.id % 2 ? HUDCombatantSlot::opponent : HUDCombatantSlot::player;
                e.kind = HUDMechanicsEventKind(e.id % 3);
                e.simulationTime = t;
                events.push_back(e);
            }
        }
        if (f == knockout) opponentHP = 0;
        bool firing = !countdown && !over && recharge <= 0 && std::fmod(fightTime, 3) < 1.6;
        if (firing) fuel = std::max(0.0, fuel - 0.6 / rate);
        if (fuel <= 0 && recharge <= 0) recharge = 2.5;
        if (recharge > 0) {
            recharge = std::max(0.0, recharge - 1.0 / rate);
            if (recharge == 0) fuel = 1;
        } else if (!firing) {
            fuel = std::min(1.0, fuel + 0.2 / rate);
        }
        double boost = 0.5 + 0.5 * std::cos(fightTime * 1.3);

        HUDSnapshot s("KILNJAW", "SLAGBAR", playerHP, opponentHP, 120 - fightTime, countdown ? 1 : boost, 0,
                      "WEAPON READY", false, over, 100, 100, 1, t, phase, countdown ? 3 - t : 0,
                      over ? std::optional(HUDMatchResult::winner(HUDCombatantSlot::player)) : std::nullopt,
                      over ? std::optional(HUDMatchFinishReason::knockout) : std::nullopt, {}, {}, events);
        HUDFlameState flame;
        flame.fuelFraction = fuel;
        flame.isFiring = firing;
        flame.isRecharging = recharge > 0;
        flame.rechargeSecondsRemaining = recharge;
        flame.isOperable = true;
        s.playerSystems.flame = flame;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace clanktide::hud_testing
