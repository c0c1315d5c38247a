/*
 * Stages a named still picture of a match. It starts a fresh round, places the machines, switches
 * their weapons on, and for the gameplay state also resolves one real contact with its effects. A
 * close-up state then frames the player alone. The order matters: poses build on the reset,
 * effects on the captured poses, and the camera frame on the final pose. The scene is paused at
 * the end so that nothing moves on.
 */
#include "ClanktideCore/Match/CheckpointStaging.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"

#include <algorithm>
#include <numbers>
#include <optional>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

constexpr std::string_view closeupPrefix = "bot-closeup-";

// For "bot-closeup-kilnjaw" the text after the prefix, "kilnjaw", is looked up as a kind. Without
// the prefix the result is empty, and the state is staged as an ordinary one.
std::optional<BotKind> closeupKind(std::string_view state)
{
    if (!state.starts_with(closeupPrefix)) return std::nullopt;
    return BotKind::fromRawValue(state.substr(closeupPrefix.size()));
}

void place(BotNode& bot, Point at, double heading)
{
    bot.setPosition(at);
    bot.setZRotation(heading);
}

} // namespace

double checkpointCloseupFactor(Size sceneSize)
{
    // The tighter dimension decides: 1280 × 800 gives 1, and 640 × 800 gives 0.5. The floor of
    // 0.05 keeps the camera scale above zero in a tiny scene.
    return std::max(std::min(sceneSize.height / 800, sceneSize.width / 1280), 0.05);
}

void prepareVisualCheckpoint(Match& m, std::string_view state)
{
    ArenaScene& scene = m.scene;
    const Size sceneSize = scene.size();
    const bool gameplay = state == "arena-gameplay";
    const std::optional<BotKind> closeup = closeupKind(state);

    // 1–2. The whole arena, both machines shown, a fresh round straight into the fight.
    if (auto& camera = m.nodes.arenaCamera) {
        camera->setScale(1);
        camera->setPosition({sceneSize.width / 2, sceneSize.height / 2});
    }
    // An earlier close-up may have hidden the opponent and its shadow, so both are shown again.
    m.opponent().setHidden(false);
    if (auto& shadow = m.nodes.shadows[slotIndex(CombatantSlot::opponent)]) shadow->setHidden(false);
    resetSim(m, false);

    // 3–5. Who stands where.
    if (closeup) adopt(m, *closeup, CombatantSlot::player);
    const Size world = m.worldSize();
    // Fractions of the world, so the pair keeps its arrangement at other sizes. In a world of 1120
    // × 700 the player stands at (492.8, 336).
    place(m.player(), {0.44 * world.width, 0.48 * world.height}, 0.2);
    place(m.opponent(), {0.61 * world.width, 0.54 * world.height}, -std::numbers::pi / 2);
    // Replaces the general placing with fixed machines at fixed points 129 apart, whatever the
    // world size, for the contact resolved in step 8.
    if (gameplay) {
        adopt(m, BotKind::kilnjaw, CombatantSlot::player);
        adopt(m, BotKind::slagbar, CombatantSlot::opponent);
        place(m.player(), {430, 260}, -std::numbers::pi / 2);
        place(m.opponent(), {559, 260}, 0.2);
    }

    // 6–7. Weapons on at full spin-up; the staged pose is the last visual and combat pose.
    for (CombatantSlot slot : {CombatantSlot::player, CombatantSlot::opponent}) {
        BotNode& bot = m.bot(slot);
        bot.attacking = true;
        bot.attackCharge = 1;
        bot.resetVisualMotion();
    }
    spinBots(m, 0.016);
    captureCombatPose(m, CombatantSlot::player);
    captureCombatPose(m, CombatantSlot::opponent);

    // 8. The staged contact and its effects, settled without moving time.
    if (gameplay) {
        resolveWeapons(m);
        applyBotMechanics(m);
        // Taken after the weapons and mechanics have run, so the effects show this contact's
        // results.
        const MechanicsPresentationSnapshot snapshot = mechanicsPresentationSnapshot(m);
        const bool reduced = scene.reducedMotion();
        if (m.nodes.impactEffects) m.nodes.impactEffects->apply(snapshot, reduced);
        if (m.nodes.flamePresentation) m.nodes.flamePresentation->apply(snapshot, reduced);
        if (m.nodes.impactEffects) m.nodes.impactEffects->advance(0.045, reduced);
        m.player().advance(0);
        m.opponent().advance(0);
    }

    // 9.
    syncShadows(m);
    refreshHP(m);

    // 10. The close-up frames the player alone.
    if (closeup && m.nodes.arenaCamera && m.nodes.world) {
        Rect frame = m.player().accumulatedFrame(*m.nodes.world);
        // A negative inset enlarges the frame, leaving a margin around the machine.
        frame = frame.insetBy(-checkpointCloseupMargin, -checkpointCloseupMargin);
        m.nodes.arenaCamera->setPosition(scene.convertPoint({frame.midX(), frame.midY()}, *m.nodes.world));
        const double k = checkpointCloseupFactor(sceneSize);
        // A larger scale shows more, so the greater ratio makes the frame fit both ways. With k at
        // 1 in a 1280 × 800 scene, a frame of 256 × 200 gives 0.2 and 0.25 before the fill
        // division, and the height decides.
        m.nodes.arenaCamera->setScale(
            std::max(k * frame.width() / (sceneSize.width * checkpointCloseupFill),
                     k * frame.height() / (sceneSize.height * checkpointCloseupFill)));
        m.opponent().setHidden(true);
        if (auto& shadow = m.nodes.shadows[slotIndex(CombatantSlot::opponent)]) shadow->setHidden(true);
        if (m.nodes.skill) m.nodes.skill->setHidden(true);
    }

    // 11. The scene node's own pause: no frames at all.
    scene.platform::scene::Node::setPaused(true);
}

} // namespace clanktide
