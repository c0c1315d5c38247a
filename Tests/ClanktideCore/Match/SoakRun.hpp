/*
 * Plays one whole match from a seed and reports how it went. run draws the machines, the pilot and
 * the frame rhythm from one generator, then steps the match until a result, a failed frame check
 * or the frame bound. The order of the draws is part of what a seed means: a draw added or moved
 * gives the later choices other values. describe turns the outcome into a label for a failure
 * message.
 */
#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace clanktide::soak {

// One seeded match of the soak: a random pairing (or the given player), a pilot, frame intervals
// drawn for the match, every frame checked.
struct Outcome {
    BotKind player = BotKind::kilnjaw;
    BotKind rival = BotKind::slagbar;
    bool monkey = false;
    // Stays unset until the match reports a result.
    std::optional<std::string> title;
    int frames = 0;
    // Empty when the match ran clean.
    std::string failure;
};

inline bool finite(platform::geometry::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Returns the first problem found, or an empty string for a good frame.
inline std::string checkFrame(Match& m)
{
    HUDSnapshot hud = m.hud();
    for (double v : {hud.playerHP, hud.opponentHP, hud.secondsRemaining, hud.boostFraction,
                     hud.shieldSecondsRemaining, hud.matchSimulationTime, hud.countdownSecondsRemaining})
        if (!std::isfinite(v)) return "HUD value not finite";
    MechanicsPresentationSnapshot mechanics = mechanicsPresentationSnapshot(m);
    for (const auto& event : mechanics.events)
        if (!finite(event.point)) return "mechanics event point not finite";
    platform::geometry::Size world = m.worldSize();
    for (CombatantSlot slot : bothSlots) {
        const BotNode& bot = m.bot(slot);
        if (!finite(bot.position()) || !std::isfinite(bot.zRotation())) return "machine pose not finite";
        if (const auto* body = bot.physicsBody())
            if (!std::isfinite(body->velocity.dx) || !std::isfinite(body->velocity.dy))
                return "machine velocity not finite";
        // Written as a negated range so that NaN fails too; hp < 0 || hp > 100 would let it
        // through.
        if (!(bot.hp >= 0 && bot.hp <= 100)) return "hit points outside 0 … 100";
        platform::geometry::Point p = bot.position();
        if (p.x < 0 || p.y < 0 || p.x > world.width || p.y > world.height) return "machine outside the world";
    }
    return {};
}

inline Outcome run(std::uint64_t seed, std::optional<BotKind> player = std::nullopt)
{
    SplitMix64 random{seed};
    auto pick = [&] { return BotKind::allCases()[random.next() % BotKind::count]; };
    Outcome outcome;
    // Drawn even when the caller names the player, so the rival, pilot and cadence of a seed stay
    // the same either way.
    BotKind drawn = pick();
    outcome.player = player.value_or(drawn);
    outcome.rival = pick();
    outcome.monkey = random.next() % 2 == 1;

    HeadlessMatch::Options options;
    options.seed = seed;
    options.player = outcome.player;
    options.rival = outcome.rival;
    HeadlessMatch match(options);
    std::unique_ptr<Pilot> pilot;
    if (outcome.monkey)
        pilot = std::make_unique<MonkeyPilot>(seed);
    else
        pilot = std::make_unique<ChasePilot>(seed);

    // 1/60, 1/120, 1/144, or jittered 1/50 … 1/240; now and then a 0.25 s stall.
    int cadence = int(random.next() % 4);
    const double fixed[] = {1.0 / 60, 1.0 / 120, 1.0 / 144};
    auto interval = [&] {
        if (random.next() % 2000 == 0) return 0.25;
        if (cadence < 3) return fixed[cadence];
        // Reached with cadence 3: a unit draw of 0.5 gives about 0.0121 s, halfway between 1/240
        // and 1/50.
        return 1.0 / 240 + random.nextUnit() * (1.0 / 50 - 1.0 / 240);
    };

    bool reported = false;
    // The callback writes to locals of this function, so it must not be called after run returns.
    match.scene().onResult = [&](const std::string& title) {
        reported = true;
        outcome.title = title;
    };
    // Generous: the monkey pauses, swaps and rematches.
    constexpr int frameBound = 400000;
    // At 1/144 s a frame the bound is about 46 minutes of play. The frame that reports the result
    // is still checked before the loop ends.
    while (!reported && outcome.frames < frameBound) {
        pilot->fly(match);
        match.frame(interval());
        ++outcome.frames;
        // A failure ends the run at once, and frames counts from 1. If the reporting frame fails,
        // title and failure are both set.
        if (std::string problem = checkFrame(match.match()); !problem.empty()) {
            outcome.failure = problem + " at frame " + std::to_string(outcome.frames);
            return outcome;
        }
    }
    if (!reported) outcome.failure = "no result within " + std::to_string(frameBound) + " frames";
    return outcome;
}

inline std::string describe(std::uint64_t seed, const Outcome& o)
{
    // The seed alone does not repeat a match whose player was given by the caller, so the pairing
    // is named as well.
    std::ostringstream text;
    text << "seed " << seed << " " << o.player.rawValue() << " vs " << o.rival.rawValue() << " ("
         << (o.monkey ? "monkey" : "chase") << ")";
    return text.str();
}

} // namespace clanktide::soak
