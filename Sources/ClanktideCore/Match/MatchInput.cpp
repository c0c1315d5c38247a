/*
 * Turns key and mouse events into commands that act at once (pause, rematch, machine change, quit)
 * and into held state in `state.input`. Key events come in through forwardKeyEvent, which splits
 * modifier codes from ordinary keys and hands both to the scene. The down handlers pass a row of
 * gates, each of which may end the event, while the release handlers have no input gate, so a key
 * or button let go is cleared even when gameplay input is off. Shift lives in the same key set as
 * ordinary keys, and syncShift keeps it in step.
 */
#include "ClanktideCore/Match/MatchInput.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/MatchPause.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::shell::KeyEvent;
using platform::shell::MouseEvent;
namespace KeyCode = platform::shell::KeyCode;

constexpr std::uint16_t shiftCode = KeyCode::shift;
constexpr std::array<std::uint16_t, 4> turningKeys{KeyCode::a, KeyCode::leftArrow, KeyCode::d,
                                                   KeyCode::rightArrow};

// The countdown fails this test too, so aim, boost and weapon keys wait for the fight phase
// itself.
bool fightRunning(const Match& m)
{
    const MatchState::Progress& match = m.state.match;
    return !match.pausedMatch && !match.matchOver && match.lifecycle.phase == HUDMatchPhase::fight;
}

// Key repeats are refused because Space is a toggle: holding it down would otherwise flip the
// latch again and again.
bool fightInputAccepted(const Match& m, const KeyEvent& event) { return fightRunning(m) && !event.isRepeat; }

bool turningKeyHeld(const Match& m)
{
    const std::set<std::uint16_t>& keys = m.state.input.keys;
    return std::ranges::any_of(turningKeys, [&](std::uint16_t key) { return keys.contains(key); });
}

// Compares the typed character, not the key code, so R follows the keyboard layout. The cast to
// unsigned char is needed because std::tolower is undefined for negative char values.
bool isR(const std::string& characters)
{
    return characters.size() == 1 && std::tolower(static_cast<unsigned char>(characters[0])) == 'r';
}

// Steering by key wins over the pointer: while a turning key is held, the stored aim stays as it
// was. The location is checked before and after the conversion to world coordinates, so
// not-a-number or infinity never becomes the aim.
void aimAt(Match& m, const MouseEvent& event)
{
    if (!m.scene.gameplayInputEnabled() || !fightRunning(m) || turningKeyHeld(m)) return;
    if (!std::isfinite(event.locationInScene.x) || !std::isfinite(event.locationInScene.y)) return;
    const Point aim = m.scene.worldPoint(event.locationInScene);
    if (!std::isfinite(aim.x) || !std::isfinite(aim.y)) return;
    m.state.input.aim = aim;
    m.state.input.aimArmed = true;
}

// Moves through the kinds in their listed order and wraps at both ends. With 5 kinds, index 0 and
// step -1 give (-1 % 5 + 5) % 5 = 4; without the added count the index would be negative, as %
// keeps the sign in C++. A kind not in the list starts from index 0.
void stepRival(Match& m, int step)
{
    const auto& kinds = BotKind::allCases();
    const BotKind rival = m.opponent().kind();
    const auto found = std::ranges::find(kinds, rival);
    const int index = found == kinds.end() ? 0 : int(found - kinds.begin());
    const int count = int(kinds.size());
    adopt(m, kinds[std::size_t(((index + step) % count + count) % count)], CombatantSlot::opponent);
}

} // namespace

// Reads the modifier flags and not the key code, so each key event handled here also corrects a
// Shift change that was missed.
void syncShift(Match& m, const KeyEvent& event)
{
    std::set<std::uint16_t>& keys = m.state.input.keys;
    if (m.scene.gameplayInputEnabled() && fightRunning(m) &&
        (event.modifierFlags & platform::shell::shiftModifier)) {
        keys.insert(shiftCode);
    } else {
        keys.erase(shiftCode);
    }
}

// The order of the cases matters: Escape, Command shortcuts, the finished match, machine choice
// and last the fight keys. Each case returns before the ones below can also use the key.
void handleKeyDown(Match& m, const KeyEvent& event)
{
    if (!m.scene.gameplayInputEnabled()) return;
    syncShift(m, event);
    MatchState& s = m.state;

    if (event.keyCode == KeyCode::escape) {
        // During the result hold Escape still toggles the pause; once the result is presented it
        // does nothing.
        if (event.isRepeat || resultPresented(m)) return;
        setPaused(m, !s.match.pausedMatch);
        return;
    }
    if (event.modifierFlags & platform::shell::commandModifier) return;

    if (s.match.matchOver) {
        if (!s.match.circuitMatch && !event.isRepeat && isR(event.characters)) resetSim(m, true);
        return;
    }
    // Stands before the fight gate, so machines can also be changed in the countdown or while
    // paused. A circuit match skips this block, and the same keys go on to the fight input.
    if (!s.match.circuitMatch && !event.isRepeat) {
        if (const std::optional<BotKind> kind = BotKind::from(event.keyCode)) {
            adopt(m, *kind, CombatantSlot::player);
            return;
        }
        if (event.keyCode == KeyCode::leftBracket || event.keyCode == KeyCode::rightBracket) {
            stepRival(m, event.keyCode == KeyCode::leftBracket ? -1 : 1);
            return;
        }
    }

    if (!fightInputAccepted(m, event)) return;
    if (event.keyCode == KeyCode::e && !playerHeldDown(m)) s.input.specialPressed = true;
    // The first press latches the weapon on and the next one lets it go. Either press clears the
    // mark left by interruptPlayerPrimary. A wedge has no latch, as it attacks by driving.
    if (event.keyCode == KeyCode::space && m.systems(CombatantSlot::player).kind != BotKind::wedge &&
        !playerPrimaryFailed(m) && !playerHeldDown(m)) {
        s.input.primaryLatched = !s.input.primaryLatched;
        s.input.primaryInterrupted = false;
    }
    s.input.keys.insert(event.keyCode);
    // Has to follow the insert so that the key just pressed counts. The aim stays disarmed after
    // the key is released, until a pointer event arms it again.
    if (turningKeyHeld(m)) s.input.aimArmed = false;
}

void handleKeyUp(Match& m, const KeyEvent& event)
{
    MatchState& s = m.state;
    s.input.keys.erase(event.keyCode);
    syncShift(m, event);
    // Releasing Space doesn't stop the weapon while the latch or the mouse button still holds it
    // on.
    if (event.keyCode == KeyCode::space) m.player().attacking = s.input.mouseHeld || s.input.primaryLatched;
    if (event.keyCode == KeyCode::e) {
        FlameResource& flame = m.systems(CombatantSlot::player).flame;
        // Recharge starts only if a flame was burning, so tapping E without firing costs nothing
        // here.
        if (flame.firing) {
            flame.firing = false;
            flame.rechargeRemaining = flame.profile.recharge;
        }
        // The flame goes out in this frame, not at the next slice.
        s.combat.flames[slotIndex(CombatantSlot::player)].reset();
        applyBotMechanics(m);
        refreshPresentation(m);
    }
}

void handleFlags(Match& m, const KeyEvent& event) { syncShift(m, event); }

void handleMouse(Match& m, const MouseEvent& event) { aimAt(m, event); }

// Quit is tested first and so works while paused and after the match. The banner comes next, and
// only then clicks that belong to the fight.
void handleClick(Match& m, const MouseEvent& event)
{
    if (!m.scene.gameplayInputEnabled()) return;
    MatchState& s = m.state;
    const Point location = event.locationInScene;
    if (s.layout.quitHit.contains(location)) {
        // Runs before the host is called, so a pending result is dropped before the host starts to
        // quit.
        cancelPresentation(m);
        if (m.scene.onQuit) m.scene.onQuit();
        return;
    }
    if (s.match.matchOver && s.layout.bannerHit.contains(location)) {
        // A circuit moves on through its host after each result; replaying the bout here would
        // show one bout while the circuit counts another.
        if (!s.match.circuitMatch) resetSim(m, true);
        return;
    }
    if (s.match.pausedMatch || s.match.matchOver || m.scene.isPaused()) return;
    if (s.match.lifecycle.phase != HUDMatchPhase::fight) return;
    s.input.mouseHeld = true;
    // A strike is queued only at hammer phase 0; clicks in another phase don't store one for
    // later.
    if (playerUsesCommittedStrike(m) && m.player().hammerPhase == 0) s.input.pendingStrike = true;
    aimAt(m, event);
}

void handleMouseUp(Match& m, const MouseEvent&)
{
    MatchState::Input& input = m.state.input;
    input.mouseHeld = false;
    const bool wedge = m.systems(CombatantSlot::player).kind == BotKind::wedge;
    m.player().attacking = input.primaryLatched || (wedge && wedgeDriving(m));
}

// Either throttle above 0.12 or real forward speed above 18 is enough, so a wedge still counts
// while it coasts.
bool wedgeDriving(const Match& m)
{
    if (m.state.combatants.throttle[slotIndex(CombatantSlot::player)] > 0.12) return true;
    const BotNode& player = m.player();
    const platform::scene::PhysicsBody* body = player.physicsBody();
    if (!body) return false;
    const double heading = player.zRotation();
    // Projects the velocity on the facing direction (-sin, cos). At heading 0 a velocity of (0,
    // 20) gives 20 and counts, while (20, 0) is a sideways slide and gives 0. Reversing gives a
    // negative value.
    const double forward = -std::sin(heading) * body->velocity.dx + std::cos(heading) * body->velocity.dy;
    return forward > 18;
}

void interruptPlayerPrimary(Match& m)
{
    MatchState::Input& input = m.state.input;
    // With the latch already off nothing happens, so further hits don't cut the charge again.
    if (!input.primaryLatched) return;
    input.primaryLatched = false;
    input.primaryInterrupted = true;
    input.pendingStrike = false;
    BotNode& player = m.player();
    player.attacking = false;
    // A continuous spinner keeps part of its charge: 0.8 falls to 0.28.
    if (player.kind().continuousSpinner()) player.attackCharge *= 0.35;
}

platform::shell::ModifierFlags modifierBit(std::uint16_t keyCode)
{
    using namespace platform::shell;
    switch (keyCode) {
    case KeyCode::shift:
    case 60:
        return shiftModifier;
    // The shell's Ctrl key is the game's Command.
    case KeyCode::control:
    case 54:
        return commandModifier;
    case KeyCode::option:
    case 61:
        return optionModifier;
    case KeyCode::command:
    case 62:
        return controlModifier;
    default:
        return 0;
    }
}

// Codes 54 to 63 go to the flag handler on press and release alike. A code in that range unknown
// to modifierBit yields 0 and leaves the flags unchanged.
void forwardKeyEvent(ArenaScene& scene, const KeyEvent& event, bool pressed)
{
    if (event.keyCode >= 54 && event.keyCode <= 63) {
        KeyEvent change = event;
        const platform::shell::ModifierFlags bit = modifierBit(event.keyCode);
        change.modifierFlags = pressed ? (event.modifierFlags | bit) : (event.modifierFlags & ~bit);
        scene.handleFlags(change);
        return;
    }
    if (!pressed) {
        scene.handleKeyUp(event);
        return;
    }
    if (scene.gameplayInputEnabled()) scene.handleKeyDown(event);
}

} // namespace clanktide
