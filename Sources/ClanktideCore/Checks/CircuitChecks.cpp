/*
 * Checks the arena floor's two opacities, the circuit's opening bouts and when "]" may change the
 * rival. One CircuitScene goes through the rows in turn, so each row starts from the match state
 * the one before left: lockedRoster sets circuitMatch and sparringRoster clears it again on the
 * same scene. A row returns nullopt when it passes and otherwise a short text that names what
 * broke.
 */
#include "ClanktideCore/Checks/CircuitChecks.hpp"

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <cmath>

namespace clanktide::SelfCheck {

using platform::shell::KeyCode::rightBracket;

namespace {

struct CircuitScene {
    // Members initialise in declaration order, so run has to stay first: scene refers into it, and
    // m is taken from scene.
    std::unique_ptr<HeadlessMatch> run = SelfCheckHarness::scene({900, 600});
    ArenaScene& scene = run->scene();
    Match& m = scene.match();
};

Failure floorLooks(CircuitScene& c)
{
    auto floor = c.scene.childNode("//arena-floor-material");
    if (!floor) return "missing arena floor";
    // The node found once is read again after each switch, so the look has to change on the floor
    // in place.
    c.scene.setClearFloor(true);
    if (std::abs(floor->alpha() - 0.38) > 0.001) return "clear desktop floor";
    c.scene.setClearFloor(false);
    if (std::abs(floor->alpha() - 0.84) > 0.001) return "standard desktop floor";
    return std::nullopt;
}

Failure opponentOrder(CircuitScene&)
{
    const auto& bouts = ArenaCircuit::bouts();
    if (bouts[0].rival.kind != BotKind::wedge || bouts[1].rival.kind != BotKind::keel ||
        bouts[2].rival.kind != BotKind::dropforge)
        return "circuit opponent order";
    return std::nullopt;
}

// Each bout as the host starts it; "]" must not change the rival while a circuit runs.
Failure lockedRoster(CircuitScene& c)
{
    ArenaCircuit circuit(BotSelection{BotKind::kilnjaw});
    for (int index = 0; index < ArenaCircuit::boutCount; ++index) {
        const ArenaCircuit::Bout& bout = ArenaCircuit::bouts()[std::size_t(index)];
        c.m.state.match.circuitMatch = true;
        c.scene.adopt(bout.rival.kind, false);
        c.scene.setGameplayInputEnabled(true);
        c.scene.adopt(BotKind::kilnjaw, true);
        c.scene.resetSim(true);
        SelfCheckHarness::tap(c.m, rightBracket, "]");
        HUDSnapshot hud = c.scene.hudSnapshot();
        if (hud.opponentName != upperCased(bout.rival.rawValue()) || hud.playerName != "KILNJAW" ||
            hud.matchPhase != HUDMatchPhase::countdown)
            return "circuit roster lock or countdown";
        // A draw and then a loss must leave the index alone. The win that follows moves it on,
        // which the next pass confirms: after the win in bout 0, the pass for index 1 expects
        // circuit.index() to be 1.
        circuit.advance(HUDMatchResult::draw());
        circuit.advance(HUDMatchResult::winner(CombatantSlot::opponent));
        if (circuit.index() != index) return "circuit advanced without a win";
        circuit.advance(HUDMatchResult::winner(CombatantSlot::player));
    }
    return std::nullopt;
}

Failure sparringRoster(CircuitScene& c)
{
    // Only the player's machine is adopted here, so the rival carries over from lockedRoster, and
    // the tap on "]" has to move it off the third bout's machine.
    c.m.state.match.circuitMatch = false;
    c.scene.setGameplayInputEnabled(true);
    c.scene.adopt(BotKind::slagbar, true);
    c.scene.resetSim(true);
    SelfCheckHarness::tap(c.m, rightBracket, "]");
    if (c.scene.hudSnapshot().opponentName == upperCased(ArenaCircuit::bouts()[2].rival.rawValue()))
        return "sparring roster stayed locked";
    return std::nullopt;
}

} // namespace

Failure checkCircuit()
{
    CircuitScene scene;
    return firstFailure(scene, {floorLooks, opponentOrder, lockedRoster, sparringRoster});
}

} // namespace clanktide::SelfCheck
