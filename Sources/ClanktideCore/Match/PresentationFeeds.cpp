/*
 * Collects match state into the records that the visual effects and the sound read.
 * refreshPresentation updates one stored snapshot in place, lends it the match's event list and
 * passes it to the impact effects and then the flames, while mechanicsPresentationSnapshot builds
 * an independent copy. voice reduces one machine to a few bounded numbers for the sound.
 */
#include "ClanktideCore/Match/PresentationFeeds.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace clanktide {

namespace {

constexpr double panReach = 0.82;
constexpr double fullSpeed = 320;
// Speed may read above 1: the cap is reached at 1.45 * 320 = 464 units per second.
constexpr double topSpeedShare = 1.45;
constexpr double fullTurn = 6.5;

// Packs the occupied flame slots at the front in slot order. Existing elements are assigned over,
// and the final resize drops those left from a fuller frame.
void fillFlames(const Match& m, std::vector<FlameSnapshot>& into)
{
    std::size_t n = 0;
    for (const std::optional<FlameSnapshot>& flame : m.state.combat.flames) {
        if (!flame) continue;
        if (n < into.size())
            into[n] = *flame;
        else
            into.push_back(*flame);
        ++n;
    }
    into.resize(n);
}

// Lends the match's component events to the snapshot for the presentations' `apply`, so the list
// (up to 128 events with their outlines) is never copied, and hands it back however `apply` ends.
class LentEvents {
public:
    // During the loan the match's list holds whatever the snapshot had. Events must not be added
    // to the match meanwhile: the swap back would leave them in the snapshot's list.
    LentEvents(std::vector<ComponentDamageEvent>& owner, std::vector<ComponentDamageEvent>& borrower)
        : owner_(owner), borrower_(borrower)
    {
        owner_.swap(borrower_);
    }
    ~LentEvents() { owner_.swap(borrower_); }
    LentEvents(const LentEvents&) = delete;
    LentEvents& operator=(const LentEvents&) = delete;

private:
    std::vector<ComponentDamageEvent>& owner_;
    std::vector<ComponentDamageEvent>& borrower_;
};

} // namespace

MechanicsPresentationSnapshot mechanicsPresentationSnapshot(const Match& m)
{
    MechanicsPresentationSnapshot snapshot;
    snapshot.roundID = m.state.match.mechanicsRoundID;
    for (CombatantSlot slot : bothSlots)
        snapshot.systems.push_back(m.systems(slot).snapshot(slot));
    fillFlames(m, snapshot.flames);
    snapshot.events = m.state.combat.componentTransitions;
    snapshot.debris = m.state.combat.blockingDebris.snapshots();
    return snapshot;
}

const CombatantSystemsSnapshot& systemsView(Match& m, CombatantSlot slot)
{
    std::vector<CombatantSystemsSnapshot>& systems = m.state.presentation.mechanics.systems;
    // Resizes only when the size is not two, so references returned earlier stay valid across
    // later refreshes.
    if (systems.size() != 2) systems.resize(2);
    CombatantSystemsSnapshot& view = systems[slotIndex(slot)];
    m.systems(slot).snapshot(slot, view);
    return view;
}

void refreshPresentation(Match& m)
{
    MechanicsPresentationSnapshot& snapshot = m.state.presentation.mechanics;
    snapshot.roundID = m.state.match.mechanicsRoundID;
    for (CombatantSlot slot : bothSlots)
        systemsView(m, slot);
    fillFlames(m, snapshot.flames);
    m.state.combat.blockingDebris.snapshots(snapshot.debris);

    const bool reduced = m.scene.reducedMotion();
    // Held by value: a presentation may be replaced while it runs.
    std::shared_ptr<ImpactEffects> effects = m.nodes.impactEffects;
    std::shared_ptr<FlamePresentation> flames = m.nodes.flamePresentation;
    LentEvents lent(m.state.combat.componentTransitions, snapshot.events);
    if (effects) effects->apply(snapshot, reduced);
    if (flames) flames->apply(snapshot, reduced);
}

MachineVoice voice(const Match& m, CombatantSlot slot)
{
    const BotNode& bot = m.bot(slot);
    const CombatantSystemsState& systems = m.systems(slot);
    const bool wedge = bot.kind() == BotKind::wedge;
    // The wedge strikes with its body, so a failed primary does not silence it.
    const bool failed = systems.primaryFailed && !wedge;

    MachineVoice v{bot.kind()};
    const double width = std::max(m.worldSize().width, 1.0);
    // Maps the arena width to -0.82…0.82: at three quarters of the width, (0.75 * 2 - 1) * 0.82 =
    // 0.41. The width floor of 1 avoids dividing by zero.
    const double pan = (bot.position().x / width * 2 - 1) * panReach;
    v.pan = std::isfinite(pan) ? float(std::clamp(pan, -panReach, panReach)) : 0.0f;
    v.throttle = float(std::min(std::abs(m.state.combatants.throttle[slotIndex(slot)]), 1.0));
    if (const platform::scene::PhysicsBody* body = bot.physicsBody())
        v.speed =
            float(std::min(std::hypot(body->velocity.dx, body->velocity.dy) / fullSpeed, topSpeedShare));
    v.turn = float(std::min(std::abs(bot.driveAngularVelocity) / fullTurn, 1.0));
    // A failed weapon leaves spin and stroke at their defaults. The jet below is set regardless,
    // since the flame port can work without the primary weapon.
    if (!failed) {
        const bool worn = !wedge && systems.primaryDose >= CombatantSystemsState::primaryWornDose;
        v.spin =
            float(bot.attackCharge * wearRate(m, slot) * (worn ? CombatantSystemsState::wornPhaseRate : 1));
        v.stroke = bot.hammerPhase > 0;
    }
    v.jet = systems.flame.firing;
    return v;
}

} // namespace clanktide
