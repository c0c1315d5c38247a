#pragma once

#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "Platform/Geometry/Rect.hpp"

namespace platform::shell {
class View;
}

namespace clanktide {

class OverlayWindow;
class MatchHUDControl;

// Where the two windows stand on a screen's visible frame.
namespace OverlayHostLayout {

// Framed windows keep this margin inside the visible frame.
inline constexpr double windowMargin = 16;

// The arena window over the whole visible frame as an overlay, inset by the margin (and framed)
// windowed; the arena view and the HUD fill the content.
void fitArena(OverlayWindow& window, platform::shell::View* arenaView, MatchHUDControl* hud,
              ArenaWindowMode mode, platform::geometry::Rect visibleFrame);
// The controls window holding the garage: the visible frame inset by the margin.
void fitPanel(OverlayWindow& window, platform::shell::View* garage, platform::geometry::Rect visibleFrame);

} // namespace OverlayHostLayout

} // namespace clanktide
