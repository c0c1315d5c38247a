#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include <string>

namespace clanktide {

// The in-scene HUD nodes: timer plate, HP plates, veil, banner, quit label and roster line.
// Builds the HUD nodes once, at construction.
void buildHUD(Match& m);
// Shows the match clock.
void setDigits(Match& m, double seconds);
// Both plates from the machines' hit points, then the HUD record to the host.
void refreshHP(Match& m);
// The left plate's name and the roster line.
void refreshRoster(Match& m);
// Fills and shows the banner.
void showBanner(Match& m, const std::string& title, const std::string& body, const std::string& hint);
// Hides or shows the in-scene HUD while the host shows its own.
void applyExternalHUD(Match& m, bool external);

} // namespace clanktide
