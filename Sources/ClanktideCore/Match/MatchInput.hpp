#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "Platform/Shell/InputEvent.hpp"

namespace clanktide {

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

} // namespace clanktide
