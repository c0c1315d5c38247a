#include "ClanktideCore/Match/SceneLayout.hpp"

namespace clanktide {

void layoutAll(Match& m) { m.state.layout.laidOutWorldSize = m.worldSize(); }

void placeBots(Match&) {}

} // namespace clanktide
