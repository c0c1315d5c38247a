#include "ClanktideCore/Match/MatchInput.hpp"

namespace clanktide {

void handleKeyDown(Match&, const platform::shell::KeyEvent&) {}

void handleKeyUp(Match&, const platform::shell::KeyEvent&) {}

void handleFlags(Match&, const platform::shell::KeyEvent&) {}

void handleMouse(Match&, const platform::shell::MouseEvent&) {}

void handleClick(Match&, const platform::shell::MouseEvent&) {}

void handleMouseUp(Match&, const platform::shell::MouseEvent&) {}

} // namespace clanktide
