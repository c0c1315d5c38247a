/*
 * Puts a match into a chosen state and runs single steps of it through the game's own functions.
 * Placing machines also sets their attack flags, so a scenario that forces weapons must do it
 * after testPlace and before testStrike.
 */
#include "ClanktideCore/Match/SceneTestHooks.hpp"

#include "ClanktideCore/Match/DesktopPickups.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"

namespace clanktide {

namespace {

// The hammer's stroke position and arm angle inside and outside its strike window.
constexpr double hammerLivePhase = 0.24;
constexpr double hammerRestAngle = -0.9;

// Only the dropforge has a stroke and an arm to set; the other kinds are done after the flag and
// the charge.
void forceWeapon(BotNode& bot, bool live)
{
    bot.attacking = live;
    bot.attackCharge = live ? 1 : 0;
    if (bot.kind() != BotKind::dropforge) return;
    bot.hammerPhase = live ? hammerLivePhase : 0;
    bot.weaponAngle = live ? 0 : hammerRestAngle;
}

} // namespace

void testPlace(Match& m, platform::geometry::Point playerAt, platform::geometry::Point opponentAt,
               double playerHeading, double opponentHeading)
{
    BotNode& player = m.player();
    BotNode& opponent = m.opponent();
    player.setPosition(playerAt);
    opponent.setPosition(opponentAt);
    player.setZRotation(playerHeading);
    opponent.setZRotation(opponentHeading);
    player.attacking = true;
    player.attackCharge = 1;
    opponent.attacking = false;
    captureCombatPose(m, CombatantSlot::player);
    captureCombatPose(m, CombatantSlot::opponent);
}

void testForceWeapon(Match& m, bool playerLive, bool opponentLive)
{
    forceWeapon(m.player(), playerLive);
    forceWeapon(m.opponent(), opponentLive);
}

void testStrike(Match& m, double dt)
{
    const MatchState::Progress& match = m.state.match;
    if (!match.started || match.pausedMatch || match.matchOver) return;
    m.state.match.simTime += dt;
    // testForceWeapon takes no new pose, so the live flags are refreshed here, before the contacts
    // are resolved.
    for (CombatantSlot slot : bothSlots)
        m.bot(slot).pose.live = m.bot(slot).weaponIsLive();
    tickPrimary(m, CombatantSlot::player, dt);
    tickPrimary(m, CombatantSlot::opponent, dt);
    resolveAfterPhysics(m);
    resolveMatch(m);
}

// The skill node must exist. It is put on the player and marked uncollected before updatePickup
// runs, and the next cycle is set nine seconds ahead of the clock.
void testCollect(Match& m, DesktopPickup pickup)
{
    MatchState::Pickup& p = m.state.pickup;
    p.pickupIndex = int(pickup.index());
    SkillFile& skill = *m.nodes.skill;
    skill.setPosition(m.player().position());
    skill.collected = false;
    p.nextPickupCycle = m.state.match.simTime + 9;
    updatePickup(m);
}

} // namespace clanktide
