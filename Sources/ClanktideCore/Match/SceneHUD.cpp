#include "ClanktideCore/Match/SceneHUD.hpp"

namespace clanktide {

void buildHUD(Match&) {}

void setDigits(Match&, double) {}

void refreshHP(Match& m) { m.publishHUD(); }

void refreshRoster(Match&) {}

void showBanner(Match&, const std::string&, const std::string&, const std::string&) {}

void applyExternalHUD(Match&, bool) {}

} // namespace clanktide
