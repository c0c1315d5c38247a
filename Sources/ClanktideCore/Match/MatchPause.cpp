/*
 * Pauses and resumes a match on behalf of the keys, the host and a loss of focus. These routes
 * meet in setPaused, which clears held input, stops weapons and flames, sets the physics speed and
 * updates the banner and callbacks. Requests from outside pass mayPause first, and a focus loss
 * that preserves the checkpoint only clears input and stops the machines.
 */
#include "ClanktideCore/Match/MatchPause.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"

namespace clanktide {

namespace {

void stopAndRecapture(Match& m)
{
    for (CombatantSlot slot : bothSlots) {
        stopAttacking(m.bot(slot));
        captureCombatPose(m, slot);
    }
}

// A second request while paused is refused. A finished match can still be paused while its result
// hold runs.
bool mayPause(const Match& m)
{
    const MatchState::Progress& match = m.state.match;
    return match.started && !match.pausedMatch && !resultPresented(m);
}

} // namespace

bool resultPresented(const Match& m)
{
    return m.state.match.matchOver && !m.state.match.lifecycle.resultPending();
}

void cancelPresentation(Match& m)
{
    ++m.state.match.presentationGeneration;
    m.state.match.lifecycle.resultRemaining.reset();
}

void togglePause(Match& m)
{
    if (m.scene.gameplayInputEnabled() && !resultPresented(m)) setPaused(m, !m.state.match.pausedMatch);
}

void setPaused(Match& m, bool paused)
{
    MatchState& s = m.state;
    s.input.specialPressed = false;
    s.match.pausedMatch = paused;
    // Without a last tick, the next one can't measure a step that reaches back over the pause.
    s.match.lastTick.reset();
    // The primary latch isn't among the cleared fields, so it outlasts a plain pause;
    // clearCheckpointInput does drop it.
    s.input.keys.clear();
    s.input.aimArmed = false;
    s.input.mouseHeld = false;
    s.input.pendingStrike = false;
    stopFlames(m);
    stopAndRecapture(m);
    if (paused) {
        m.scene.physicsWorld().speed = 0;
        freeze(m, CombatantSlot::player);
        freeze(m, CombatantSlot::opponent);
        showBanner(m, "PAUSED", "Gameplay keys are ignored.", "Esc resumes    ·    Ctrl+Q quits");
    } else {
        // A pause can be lifted during the result hold, and the physics must then stay still.
        m.scene.physicsWorld().speed = s.match.matchOver ? 0 : 1;
        if (m.nodes.banner) m.nodes.banner->setHidden(true);
        if (m.nodes.veil) m.nodes.veil->setHidden(true);
    }
    m.engaged(!s.match.pausedMatch && !s.match.matchOver);
    m.publishHUD();
}

void clearCheckpointInput(Match& m)
{
    MatchState::Input& input = m.state.input;
    input.keys.clear();
    input.mouseHeld = false;
    input.primaryLatched = false;
    input.specialPressed = false;
    input.pendingStrike = false;
    input.aimArmed = false;
    stopFlames(m);
    freeze(m, CombatantSlot::player);
    freeze(m, CombatantSlot::opponent);
}

void pauseForHost(Match& m)
{
    // Runs even if the pause is then refused, so held input and the latch are dropped either way.
    clearCheckpointInput(m);
    stopAndRecapture(m);
    if (mayPause(m)) setPaused(m, true);
}

void forcePause(Match& m)
{
    if (mayPause(m)) setPaused(m, true);
}

void handleFocusLoss(Match& m, bool preservingCheckpoint)
{
    if (preservingCheckpoint) {
        clearCheckpointInput(m);
        return;
    }
    // Must come before the pause. For a finished match it makes resultPresented true, so mayPause
    // refuses and no pause banner replaces the result.
    cancelPresentation(m);
    pauseForHost(m);
}

void clearInputAndPause(Match& m)
{
    cancelPresentation(m);
    pauseForHost(m);
}

void presentationDidHide(Match& m)
{
    // While the result hold is still running, the backdrop isn't sent to idle.
    if (!m.state.match.lifecycle.resultPending()) m.nodes.backdrop->setMatchIdle(true);
}

void presentationDidShow(Match& m)
{
    if (!resultPresented(m)) m.nodes.backdrop->setMatchIdle(false);
}

} // namespace clanktide
