#include "ClanktideCore/Match/Damage.hpp"

namespace clanktide {

void flushComponentDamage(Match&) {}

} // namespace clanktide
