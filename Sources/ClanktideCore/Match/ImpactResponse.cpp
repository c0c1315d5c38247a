/*
 * Carries out a landed strike on the match. applyImpact() gathers both machines' state into plain
 * input, has ImpactImpulse::impulse() solve it, and writes the answer back to velocities, turn
 * rates, grip, flight, charge and sparks. When both jaws touch, it also starts a timed hold in the
 * attacker's systems state, which updateClamps() spends step by step while jawsContact() still
 * agrees. clamp() stands apart from this: it only shifts a machine back inside the field.
 */
#include "ClanktideCore/Match/ImpactResponse.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/ImpactImpulse.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/CombatResponse.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"

#include <algorithm>
#include <limits>

namespace clanktide {

using platform::geometry::Vector;

namespace {

constexpr double minimumMass = 0.01;
constexpr double drumLaunchToss = 0.55;
constexpr double drumTipRisePerToss = 2.5;
constexpr double jawHold = 0.18;
constexpr double clampStiffness = 14;
constexpr double clampForceCap = 650;

// One wheel that is neither jammed nor detached is enough; a machine without wheels has none
// working.
bool workingDriveWheel(const CombatantSystemsState& systems)
{
    const auto wheels = systems.wheels();
    return std::any_of(wheels.begin(), wheels.end(), [](const WheelDamageSnapshot& wheel) {
        return wheel.condition != WheelCondition::jammed && wheel.condition != WheelCondition::detached;
    });
}

// A machine at floor level that is already rising does not count as grounded.
bool grounded(const ScalarFlight& flight) { return flight.height <= 0 && flight.verticalVelocity <= 0; }

// The blueprint part of that name, when exactly one has it.
const BotPartSpec* onlyPart(const BotBlueprint& blueprint, std::string_view id)
{
    const BotPartSpec* found = nullptr;
    for (const BotPartSpec& part : blueprint.parts())
        if (part.id == id) {
            if (found) return nullptr;
            found = &part;
        }
    return found;
}

} // namespace

bool jawsContact(const Match& m, CombatantSlot attackerSlot)
{
    const BotNode& attacker = m.bot(attackerSlot);
    const CombatantSystemsState& systems = m.systems(attackerSlot);
    if (attacker.kind() != BotKind::mandible || systems.primaryFailed || !attacker.weaponIsLive())
        return false;
    const BotBlueprint* blueprint = attacker.blueprint();
    if (!blueprint) return false;
    const BotPartSpec* jaws[] = {onlyPart(*blueprint, "left-jaw"), onlyPart(*blueprint, "right-jaw")};
    // A jaw that is absent, or whose name occurs twice, rules out a grip.
    if (!jaws[0] || !jaws[1]) return false;
    const CombatantSlot defenderSlot = otherSlot(attackerSlot);
    const std::vector<DamageMaterial>& targets = combatGeometry(m, defenderSlot).targets;
    const PolygonList& occlusion = combatGeometry(m, attackerSlot).occlusion;
    const WeaponPose attackerPose = currentPose(attacker);
    const WeaponPose defenderPose = currentPose(m.bot(defenderSlot));
    PolygonList material;
    for (const BotPartSpec* jaw : jaws) {
        // The jaw is set to the weapon's present angle, reduced using the attacker's own occlusion
        // outlines and then moved into the world, with one buffer reused for each step. The first
        // jaw that misses settles the answer, because a grip needs both.
        material = jaw->polygonsAt(attacker.weaponAngle);
        BotMaterial::exposedMaterial(material, attacker.kind(), &occlusion, material);
        BotMaterial::world(material, attackerPose, material);
        if (!WeaponHit::contact(material, targets, defenderPose, 1)) return false;
    }
    return true;
}

double applyImpact(Match& m, CombatantSlot attackerSlot, const WeaponContact& contact, Vector av, Vector dv)
{
    const CombatantSlot defenderSlot = otherSlot(attackerSlot);
    BotNode& attacker = m.bot(attackerSlot);
    BotNode& defender = m.bot(defenderSlot);
    platform::scene::PhysicsBody* attackerBody = attacker.physicsBody();
    platform::scene::PhysicsBody* defenderBody = defender.physicsBody();
    // Leaves before anything is changed, so a machine without a body gets no half-applied strike.
    if (!attackerBody || !defenderBody) return 0;
    const double simTime = m.state.match.simTime;

    ImpactImpulse::Input in;
    // The weapon is taken where it was at the contact, by blending the stored pose with the
    // current one. The positions below are the present ones, and the solver measures its lever
    // arms from them.
    in.attacker = WeaponHit::interpolate(attacker.pose, currentPose(attacker), contact.fraction);
    in.attackerPosition = attacker.position();
    in.defenderPosition = defender.position();
    in.defenderAtContact = contact.defenderPose ? contact.defenderPose->origin : defender.position();
    in.av = av;
    in.dv = dv;
    in.attackerMass = attackerBody->mass;
    in.defenderMass = defenderBody->mass;
    in.attackerInertia = WheelDrive::momentOfInertia(attacker.kind(), attacker.detail(), attackerBody->mass);
    in.defenderInertia = WheelDrive::momentOfInertia(defender.kind(), defender.detail(), defenderBody->mass);
    in.attackerTurnRate = attacker.driveAngularVelocity;
    in.defenderTurnRate = defender.driveAngularVelocity;
    in.attackerTractionUntil = attacker.tractionRecoveryUntil;
    in.defenderTractionUntil = defender.tractionRecoveryUntil;
    in.simTime = simTime;
    in.contact = contact.point;
    in.normal = contact.normal;
    in.phaseVelocity = m.state.combatants.phaseVelocity[slotIndex(attackerSlot)];
    in.attackCharge = attacker.attackCharge;
    in.throttle = m.state.combatants.throttle[slotIndex(attackerSlot)];
    // Only the wedge's strength depends on its wheels, so other kinds keep the default.
    if (attacker.kind() == BotKind::wedge) in.workingDriveWheel = workingDriveWheel(m.systems(attackerSlot));
    // Must be known before solving: a grip swaps the alignment boost for a small fixed one and
    // leaves both machines' traction times as they were.
    in.jawGrip = attacker.kind() == BotKind::mandible && jawsContact(m, attackerSlot);

    const std::optional<ImpactImpulse::Result> out = ImpactImpulse::impulse(in);
    // Nothing has been written yet, so a wedge contact too weak to count leaves the match as it
    // was.
    if (!out) return 0;

    // The same floor as in the solver, so the push is divided by the masses it was worked out for.
    const double ma = std::max(attackerBody->mass, minimumMass);
    const double md = std::max(defenderBody->mass, minimumMass);
    // Equal and opposite pushes: an impulse of 100 on masses of 2 and 4 changes their speeds by 50
    // and 25. The turn changes already carry their signs, so both are added.
    attackerBody->velocity = attackerBody->velocity - out->impulse / ma;
    attacker.driveAngularVelocity = attacker.driveAngularVelocity + out->attackerTurnChange;
    defenderBody->velocity = defenderBody->velocity + out->impulse / md;
    defender.driveAngularVelocity = defender.driveAngularVelocity + out->defenderTurnChange;
    attacker.tractionRecoveryUntil = out->attackerTractionUntil;
    defender.tractionRecoveryUntil = out->defenderTractionUntil;

    const ImpactImpulse::Response& response = ImpactImpulse::response(attacker.kind());
    CombatantSystemsState& attackerSystems = m.systems(attackerSlot);
    ScalarFlight& flight = m.systems(defenderSlot).flight;
    const double phase = in.attacker.spin;
    switch (response.vertical) {
    case ImpactImpulse::Throw::drum:
        // Weaker tosses still shove the defender but don't lift it. A toss of 0.8 launches with a
        // tip rise of 2.
        if (out->toss > drumLaunchToss) flight.launch(drumTipRisePerToss * out->toss, defender.detail());
        break;
    case ImpactImpulse::Throw::flip:
        // The flipper lifts only in the first half of its phase, while moving forward, and only a
        // defender that is on the ground. The latch keeps later contacts from launching again for
        // as long as it stays set.
        if (phase > 0 && phase < 0.5 && in.phaseVelocity > 0 && !attackerSystems.launchLatched &&
            grounded(flight)) {
            attackerSystems.launchLatched = true;
            flight.launch(CombatResponse::tipRise(phase), defender.detail());
            // The event is reported only when the launch really left the defender in the air.
            if (flight.airborne())
                emitHUD(m, HUDMechanicsEventKind::flipped, defenderSlot, std::nullopt, contact.point);
        }
        break;
    case ImpactImpulse::Throw::none:
        break;
    }
    // The jaws' hold does not change with the push: only velocities moved.
    if (in.jawGrip) attackerSystems.clampRemaining = jawHold;

    if (m.nodes.impactEffects)
        m.nodes.impactEffects->emit(contact.point, response.sparks, m.scene.reducedMotion(), contact.normal,
                                    in.attacker.scale);
    // The factor is 1 for machines without a charge drain. The solver has already used the charge
    // from before the strike.
    attacker.attackCharge *= out->chargeFactor;
    return out->landing;
}

void updateClamps(Match& m, double dt)
{
    // Each slot's hold runs on its own clock, as the attacker that started it.
    for (CombatantSlot slot : bothSlots) {
        CombatantSystemsState& systems = m.systems(slot);
        const double remaining = systems.clampRemaining;
        if (remaining <= 0) continue;
        platform::scene::PhysicsBody* held = m.bot(slot).physicsBody();
        platform::scene::PhysicsBody* other = m.bot(otherSlot(slot)).physicsBody();
        // Losing contact ends the hold at once, whatever time was left.
        if (!held || !other || !jawsContact(m, slot)) {
            systems.clampRemaining = 0;
            continue;
        }
        systems.clampRemaining = std::max(remaining - dt, 0.0);
        const Vector gap = other->velocity - held->velocity;
        const double speed = gap.length();
        // Machines already moving together need no pull, and dividing by a zero speed is avoided.
        // The hold's time has been spent all the same.
        if (!(speed > 0)) continue;
        // Grows with the speed difference and the lighter mass, up to the cap. With masses of 2
        // and 4, a difference of 10 gives 280, while 30 would give 840 and is held to 650.
        const double force =
            std::min(clampStiffness * speed * std::min(held->mass, other->mass), clampForceCap);
        // The last step pulls only for the time that was left: 0.01 s remaining in a 0.016 s step
        // acts for 0.01 s.
        const double span = std::min(remaining, dt);
        // The gap was measured before either velocity is written, so both machines are pulled by
        // the same force in opposite directions.
        held->velocity = held->velocity + gap / speed * force * span / std::max(held->mass, minimumMass);
        other->velocity = other->velocity - gap / speed * force * span / std::max(other->mass, minimumMass);
    }
}

void clamp(Match& m, CombatantSlot slot)
{
    BotNode& bot = m.bot(slot);
    const WeaponPose pose = currentPose(bot);
    // Damage targets and the weapon at its present angle are collected in the machine's own frame,
    // then moved into the world together.
    PolygonList outline;
    for (const DamageMaterial& target : combatGeometry(m, slot).targets)
        outline.push_back(target.polygon);
    for (Polygon& piece : BotMaterial::weapon(bot.kind(), bot.weaponAngle))
        outline.push_back(std::move(piece));
    BotMaterial::world(outline, pose, outline);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    bool any = false;
    for (const Polygon& polygon : outline)
        for (platform::geometry::Point p : polygon) {
            any = true;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // With no points the bounds are still infinite and would throw the machine out of the world.
    if (!any) return;
    const platform::geometry::Rect field = m.field();
    // An overhang on the low side pushes up, one on the high side pushes down. In a field from 0
    // to 100, an outline from -5 to 30 moves by 5; one from -5 to 107 overhangs both sides and
    // moves by the difference, -2.
    const double dx = std::max(field.minX() - minX, 0.0) - std::max(maxX - field.maxX(), 0.0);
    const double dy = std::max(field.minY() - minY, 0.0) - std::max(maxY - field.maxY(), 0.0);
    // Only the position changes; velocity and heading stay as they were.
    bot.setPosition({bot.position().x + dx, bot.position().y + dy});
}

} // namespace clanktide
