/*
 * Carries the primary weapons through a fight step: it advances their phases, sweeps them for
 * contact, and turns contacts into impulses and damage. The state that ties this together is each
 * machine's saved pose: contact is swept from that pose to the current one, and the pose is
 * captured again only after the strikes are resolved. Capturing it earlier would shrink the sweep
 * to nothing and lose hits. A failed primary or a running shutdown timer keeps a weapon out of
 * both the phase advance and the contact search, with the wedge exempt from failure.
 */
#include "ClanktideCore/Match/WeaponCycle.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Match/ImpactResponse.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/MatchSchedules.hpp"
#include "ClanktideCore/Match/StrikeBroadPhase.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotMechanism.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace clanktide {

using platform::geometry::Vector;

namespace {

constexpr double worn = 0.85;
constexpr double wornDose = 36;
constexpr double continuousSpinnerRate = 2.2;
constexpr double slowWeapon = 0.5;

// Two separate timers can stop the weapon; it stays off until the later one has passed.
bool shutDown(const Match& m, CombatantSlot slot)
{
    const ArenaCondition& condition = m.condition(slot);
    return m.state.match.simTime < std::max(condition.off, condition.reeled);
}

bool primaryOut(const Match& m, CombatantSlot slot)
{
    return m.systems(slot).primaryFailed && m.bot(slot).kind() != BotKind::wedge;
}

// Stroke weapons whose phase starts over at each new stroke.
bool restartsStroke(BotKind kind)
{
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) return false;
    const BotMechanism mechanism = blueprint->mechanism();
    return mechanism == BotMechanism::liftingPlate || mechanism == BotMechanism::closingJaws ||
           mechanism == BotMechanism::sweepingSaws;
}

// The share of a strike's severity taken straight off the hit points.
constexpr double directShare = 0.32;

Vector bodyVelocity(const BotNode& bot)
{
    const platform::scene::PhysicsBody* body = bot.physicsBody();
    return body ? body->velocity : Vector{};
}

double distance(platform::geometry::Point a, platform::geometry::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

double wearRate(const Match& m, CombatantSlot slot)
{
    const double hp = m.bot(slot).hp;
    double rate = hp <= 30 ? 0.48 : hp <= 60 ? 0.74 : 1;
    if (m.state.match.simTime < m.condition(slot).xp) rate *= slowWeapon;
    return rate;
}

// Clearing the saved pose's live flag matters as much as ending the attack: weaponContact lets a
// committed weapon strike on that flag alone.
void enforcePrimaryGate(Match& m, CombatantSlot slot)
{
    if (!primaryOut(m, slot)) return;
    BotNode& bot = m.bot(slot);
    bot.attacking = false;
    bot.attackCharge = 0;
    bot.pose.live = false;
}

void tickPrimary(Match& m, CombatantSlot slot, double dt)
{
    BotNode& bot = m.bot(slot);
    const double phase0 = bot.weaponAngle;
    enforcePrimaryGate(m, slot);
    const bool isWedge = bot.kind() == BotKind::wedge;
    const CombatantSystemsState& systems = m.systems(slot);
    // A worn but working primary runs at 0.85 of its rate from a dose of 36.
    const double damage = !isWedge && systems.primaryDose >= wornDose ? worn : 1;
    const bool enabled = (!systems.primaryFailed || isWedge) && !shutDown(m, slot);
    const double spinner = bot.kind().continuousSpinner() ? continuousSpinnerRate : 1;
    bot.tickAttack(dt, enabled, damage * wearRate(m, slot) * spinner);
    const double phase1 = bot.weaponAngle;
    double velocity = 0;
    // A phase going from 1.0 to 1.2 in 0.02 s gives 10. A stroke weapon dropping from 1.4 to 0.1
    // has begun a new stroke, so it reports 0 and not a fast backward motion.
    if (dt > 0 && !(restartsStroke(bot.kind()) && phase1 < phase0)) velocity = (phase1 - phase0) / dt;
    m.state.combatants.phaseVelocity[slotIndex(slot)] = velocity;
    // A phase that fell back or rests at 0 marks the end of a stroke, which frees the latch for
    // the next one.
    if (bot.kind() == BotKind::jackknife && (phase1 < phase0 || phase1 == 0))
        m.systems(slot).launchLatched = false;
}

void applyBotMechanics(Match& m)
{
    for (CombatantSlot slot : bothSlots)
        m.bot(slot).applyMechanics(m.systems(slot).snapshot(slot), m.state.match.mechanicsRoundID);
}

// Both phases and the mechanics are brought up to date before either machine advances.
void spinBots(Match& m, double dt)
{
    tickPrimary(m, CombatantSlot::player, dt);
    tickPrimary(m, CombatantSlot::opponent, dt);
    applyBotMechanics(m);
    for (CombatantSlot slot : bothSlots) {
        BotNode& bot = m.bot(slot);
        const platform::scene::PhysicsBody* body = bot.physicsBody();
        bot.advance(dt, body ? std::hypot(body->velocity.dx, body->velocity.dy) : 0);
    }
}

void captureCombatPose(Match& m, CombatantSlot slot)
{
    BotNode& bot = m.bot(slot);
    bot.pose = currentPose(bot);
    // The pose is rebuilt from the machine, so a failed primary has to be marked dead again here.
    if (primaryOut(m, slot)) bot.pose.live = false;
}

// Tests run from cheap to costly: state gates, strike interval, a distance check, the broad phase,
// and only then the exact sweep. Empty when any of them rules a hit out.
std::optional<WeaponContact> weaponContact(Match& m, CombatantSlot attackerSlot)
{
    const CombatantSlot defenderSlot = otherSlot(attackerSlot);
    BotNode& attacker = m.bot(attackerSlot);
    const BotNode& defender = m.bot(defenderSlot);
    if (shutDown(m, attackerSlot) || primaryOut(m, attackerSlot)) {
        enforcePrimaryGate(m, attackerSlot);
        return std::nullopt;
    }
    const WeaponPose& from = attacker.pose;
    // A pose saved for another kind of weapon has no phase this one could be swept from.
    if (from.kind != attacker.kind()) return std::nullopt;
    const bool liveNow = attacker.weaponIsLive();
    if (WeaponHit::committed(attacker.kind())) {
        // A committed weapon may have gone dead during the step and still hit on the way, so being
        // live at either end is enough. A phase below the saved one has started over, and there is
        // no forward path to sweep.
        if (attacker.weaponAngle < from.spin || !(liveNow || from.live)) return std::nullopt;
    } else if (!liveNow) {
        return std::nullopt;
    }
    const double now = m.state.match.simTime;
    if (now - attacker.lastWeaponTime < strikeInterval(attacker.kind())) return std::nullopt;
    if (const auto& ready = m.state.combatants.selectionWeaponReadyAt[slotIndex(attackerSlot)];
        ready && now < *ready)
        return std::nullopt;
    const CombatantGeometry& targets = combatGeometry(m, defenderSlot);
    // Both radii plus how far each machine has moved since its saved pose. With radii 40 and 30
    // and moves of 5 and 3, centres more than 78 apart cannot have touched.
    const double reach = attacker.detail() * BotMaterial::weaponBounds(attacker.kind()).radius +
                         targets.targetRadius * defender.detail() +
                         distance(attacker.position(), from.origin) +
                         distance(defender.position(), defender.pose.origin);
    if (distance(attacker.position(), defender.position()) > reach) return std::nullopt;
    const CombatantGeometry& own = combatGeometry(m, attackerSlot);
    const WeaponPose to = currentPose(attacker);
    const WeaponPose defenderTo = currentPose(defender);
    // The broad phase refuses only steps that cannot touch, so it saves the sweep without changing
    // its result.
    if (!StrikeBroadPhase::mayStrike(from, to, defender.pose, defenderTo, own, targets)) return std::nullopt;
    return WeaponHit::sweepContact(from, to, defender.pose, defenderTo, &targets.targets, &own.occlusion);
}

// The impact is applied here, before any damage. A landing that isn't above zero gives no strike
// and leaves lastWeaponTime alone, so the strike interval does not start again.
std::optional<Strike> weaponStrike(Match& m, CombatantSlot attacker, Vector attackerMotion,
                                   Vector defenderMotion)
{
    const std::optional<WeaponContact> contact = weaponContact(m, attacker);
    if (!contact) return std::nullopt;
    const double landing = applyImpact(m, attacker, *contact, attackerMotion, defenderMotion);
    if (!(landing > 0)) return std::nullopt;
    BotNode& bot = m.bot(attacker);
    bot.lastWeaponTime = m.state.match.simTime;
    return Strike{landing * weaponRhythm(bot.kind()).severity, *contact};
}

void resolveWeapons(Match& m)
{
    // Both velocities are read before either impact, so the opponent's strike is worked out from
    // the same starting motion as the player's. The braces evaluate the player's strike first, and
    // the lookup by slotIndex below relies on that order.
    const Vector vP = bodyVelocity(m.player());
    const Vector vR = bodyVelocity(m.opponent());
    // Both are found before any damage, so mutual hits in one check both count; the player's impact
    // already moved both machines when the rival's is worked out.
    const std::optional<Strike> strikes[] = {
        weaponStrike(m, CombatantSlot::player, vP, vR),
        weaponStrike(m, CombatantSlot::opponent, vR, vP),
    };
    bool struck = false;
    for (CombatantSlot attacker : bothSlots) {
        const std::optional<Strike>& strike = strikes[slotIndex(attacker)];
        if (!strike) continue;
        struck = true;
        // A severity of 50 sends 16 straight to the hit points; a negative one sends 0.
        applyDamage(m, otherSlot(attacker), strike->severity, strike->contact.point, strike->contact.normal,
                    AcceptedDamageEvent::Source::primary(m.bot(attacker).kind()), strike->contact, true,
                    directShare * std::max(strike->severity, 0.0));
    }
    if (!struck) return;
    // The match is resolved once, after both strikes and the component damage are in, so neither
    // side's hit is decided ahead of the other's.
    flushComponentDamage(m);
    resolveMatch(m);
}

// Each thread has its own counters, so timing has to be switched on in the thread that runs the
// match.
StrikeTiming& strikeTiming()
{
    thread_local StrikeTiming timing;
    return timing;
}

void resolveAfterPhysics(Match& m)
{
    const MatchState::Progress& match = m.state.match;
    // Outside a running fight the saved poses stay as they are too.
    if (!match.started || match.pausedMatch || match.matchOver ||
        match.lifecycle.phase != HUDMatchPhase::fight)
        return;
    StrikeTiming& timing = strikeTiming();
    if (timing.timed) {
        const auto began = std::chrono::steady_clock::now();
        resolveWeapons(m);
        timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        ++timing.checks;
    } else {
        resolveWeapons(m);
    }
    // Runs whether or not anything struck, and after the impacts, so the next sweep starts from
    // where they left the machines.
    captureCombatPose(m, CombatantSlot::player);
    captureCombatPose(m, CombatantSlot::opponent);
}

} // namespace clanktide
