/*
 * Decides a match from the two machines' hit points, words the result and shuts the fight down.
 * resolveMatch asks for a knockout title, and if there is one passes it to finish. That marks the
 * match over, lets the lifecycle record the winner, stops weapons, flames and bodies, and then
 * shows the banner and informs the host. Titles and lifecycle both read hit points through
 * decidingHP, so they agree on who won.
 */
#include "ClanktideCore/Match/MatchOutcome.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <cmath>

namespace clanktide {

namespace {

constexpr std::string_view rivalWins = "VORKA BOT WINS";
constexpr std::string_view draw = "DRAW";
const std::string resultHint = "Click to rematch    ·    R    ·    Ctrl+Q quits";

std::string playerWins(BotKind player) { return BotSelection{player}.displayName() + " WINS"; }

// A value that isn't finite prints as 0, since converting it to an integer would be undefined.
std::string roundedHP(double hp)
{
    return std::isfinite(hp) ? std::to_string((long long)(std::round(hp))) : "0";
}

} // namespace

// At time-up 40 to 25 is the player's win, 0 to 10 the rival's, and equal values, 0 to 0 included,
// are a draw.
std::string timeoutTitle(BotKind player, double playerHP, double opponentHP)
{
    double p = decidingHP(playerHP);
    double o = decidingHP(opponentHP);
    if (p <= 0) return std::string(o <= 0 ? draw : rivalWins);
    if (o <= 0 || p > o) return playerWins(player);
    return std::string(p < o ? rivalWins : draw);
}

std::optional<std::string> knockoutTitle(BotKind player, double playerHP, double opponentHP)
{
    double p = decidingHP(playerHP);
    double o = decidingHP(opponentHP);
    if (p <= 0) return std::string(o <= 0 ? draw : rivalWins);
    if (o <= 0) return playerWins(player);
    return std::nullopt;
}

std::string resultBody(BotKind player, double playerHP, double opponentHP)
{
    return BotSelection{player}.displayName() + " " + roundedHP(playerHP) + "    ·    VORKA BOT " +
           roundedHP(opponentHP);
}

void resolveMatch(Match& m)
{
    if (auto title = knockoutTitle(m.player().kind(), m.player().hp, m.opponent().hp)) finish(m, *title);
}

void stopAttacking(BotNode& bot)
{
    bot.attacking = false;
    bot.attackCharge = 0;
}

void finish(Match& m, const std::string& title)
{
    MatchState::Progress& match = m.state.match;
    if (match.matchOver) return;
    // Set before any callback runs, so a nested call to finish returns at the check above.
    match.matchOver = true;
    // Read once, so the recorded result and the banner show the same hit points.
    double playerHP = m.player().hp;
    double opponentHP = m.opponent().hp;
    match.lifecycle.finish(playerHP, opponentHP, title);

    // Stays neutral for a draw.
    StadiumTeam team = StadiumTeam::neutral;
    if (match.lifecycle.result && match.lifecycle.result->kind == HUDMatchResult::Kind::winner)
        team = match.lifecycle.result->slot == CombatantSlot::player ? StadiumTeam::player
                                                                     : StadiumTeam::opponent;
    platform::geometry::Size world = m.worldSize();
    m.nodes.backdrop->react(StadiumReaction::knockout, {world.width / 2, world.height / 2}, team);

    match.pausedMatch = false;
    stopAttacking(m.player());
    stopAttacking(m.opponent());
    MatchState::Input& input = m.state.input;
    input.keys.clear();
    input.aimArmed = false;
    input.pendingStrike = false;
    stopFlames(m);

    for (CombatantSystemsState& systems : m.state.combatants.systems)
        systems.clampRemaining = 0;
    // Stops the simulation as a whole; the freezes below also clear each body's velocity, so
    // nothing moves on if the speed is raised again.
    m.scene.physicsWorld().speed = 0;
    freeze(m, CombatantSlot::player);
    freeze(m, CombatantSlot::opponent);

    showBanner(m, title, resultBody(m.player().kind(), playerHP, opponentHP), resultHint);
    // The host is told last, when input, machines and banner already stand in their final state.
    m.engaged(false);
    m.publishHUD();
}

void freeze(Match& m, CombatantSlot slot)
{
    m.state.combatants.heldVelocities[slotIndex(slot)].reset();
    BotNode& bot = m.bot(slot);
    if (platform::scene::PhysicsBody* body = bot.physicsBody()) {
        body->velocity = {0, 0};
        body->angularVelocity = 0;
    }
    // Cleared even for a machine without a physics body.
    bot.driveAngularVelocity = 0;
}

} // namespace clanktide
