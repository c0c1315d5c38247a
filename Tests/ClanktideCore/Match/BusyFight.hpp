#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"

#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace clanktide::testing {

// The pairings the strike benchmarks and replays fight: player first.
inline const std::vector<std::pair<BotKind, BotKind>>& busyPairings()
{
    static const std::vector<std::pair<BotKind, BotKind>> pairings{
        {BotKind::kilnjaw, BotKind::slagbar},    {BotKind::triarch, BotKind::kilnjaw},
        {BotKind::razorwake, BotKind::compass},  {BotKind::wedge, BotKind::keel},
        {BotKind::mandible, BotKind::jackknife},
    };
    return pairings;
}

// A digest of what the fight has done to both machines so far, bit for bit.
struct Digest {
    std::uint64_t value = 1469598103934665603ull;

    void add(std::uint64_t bits)
    {
        for (int i = 0; i < 8; ++i) {
            value ^= (bits >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }

    void add(const Match& m)
    {
        for (CombatantSlot slot : bothSlots) {
            const BotNode& bot = m.bot(slot);
            add(bot.hp);
            add(bot.position().x);
            add(bot.position().y);
            add(bot.zRotation());
            add(bot.weaponAngle);
            add(bot.attackCharge);
            add(bot.lastWeaponTime);
            add(bot.driveAngularVelocity);
            add(bot.tractionRecoveryUntil);
            if (const auto* body = bot.physicsBody()) {
                add(body->velocity.dx);
                add(body->velocity.dy);
            }
            const CombatantSystemsState& systems = m.systems(slot);
            add(systems.primaryDose);
            for (double dose : systems.wheelDose)
                add(dose);
            add(systems.flight.height);
            add(systems.clampRemaining);
        }
        add(std::uint64_t(m.state.combat.componentTransitions.size()));
    }
};

// A seeded match that starts straight in the fight.
inline HeadlessMatch::Options seededFight(BotKind player, BotKind rival, std::uint64_t seed)
{
    HeadlessMatch::Options options;
    options.player = player;
    options.rival = rival;
    options.seed = seed;
    options.countdown = false;
    return options;
}

// A seeded busy fight: the chase pilot closing on the rival with the mouse on it and its weapon
// latched, the rival on its own rules, 1/120 s frames. `each` runs after every frame; the fight stops
// early when the match is decided.
inline void busyFight(BotKind player, BotKind rival, double seconds, std::uint64_t seed,
                      const std::function<void(HeadlessMatch&)>& each)
{
    HeadlessMatch run(seededFight(player, rival, seed));
    ChasePilot pilot(seed);
    const int frames = int(seconds * 120);
    run.frame(0);
    for (int i = 0; i < frames && !run.match().state.match.matchOver; ++i) {
        pilot.fly(run);
        run.frame(1.0 / 120);
        each(run);
    }
}

} // namespace clanktide::testing
