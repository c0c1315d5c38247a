#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "Platform/Shell/InputEvent.hpp"

namespace clanktide {

class ArenaScene;

// Keyboard and mouse: commands at once, held input for the slices.
void handleKeyDown(Match& m, const platform::shell::KeyEvent& event);
void handleKeyUp(Match& m, const platform::shell::KeyEvent& event);
// Modifier keys changed.
void handleFlags(Match& m, const platform::shell::KeyEvent& event);
// Pointer moved or dragged.
void handleMouse(Match& m, const platform::shell::MouseEvent& event);
// Mouse down.
void handleClick(Match& m, const platform::shell::MouseEvent& event);
void handleMouseUp(Match& m, const platform::shell::MouseEvent& event);

// Boost is code 56 in `keys` exactly while Shift is down during a live fight.
void syncShift(Match& m, const platform::shell::KeyEvent& event);
// A heavy hit knocks the player's weapon latch off; Space rearms it.
void interruptPlayerPrimary(Match& m);
// The player's wedge counts as attacking while it drives forward.
bool wedgeDriving(const Match& m);

// The modifier bit a modifier key's code stands for; 0 for other keys.
platform::shell::ModifierFlags modifierBit(std::uint16_t keyCode);
// Routes one key event of the arena view to the scene: key downs only while gameplay input is on,
// modifier keys as modifier changes whose flags hold that key's bit as after the change (the
// toolkit reports the state before or after it, depending on the system).
void forwardKeyEvent(ArenaScene& scene, const platform::shell::KeyEvent& event, bool pressed);

} // namespace clanktide
