#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// An opaque graphite ground under the whole scene for a snapshot: the background and one
// "snapshot-plate" sprite at z −1 covering the scene from its origin. A second call changes nothing.
void showGraphitePlate(Match& m);

} // namespace clanktide
