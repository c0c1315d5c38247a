#pragma once

#include "ClanktideCore/Match/Match.hpp"

#include <string>

namespace clanktide {

// The in-scene HUD nodes: timer plate, HP plates, veil, banner, quit label and roster line.

// Builds the HUD nodes once, at construction.
void buildHUD(Match& m);
// Places the HUD for the scene's size in scene points (the HUD is not scaled) and keeps the quit
// and banner click areas.
void layoutHUD(Match& m);
// Shows the match clock; the label is rebuilt only when the whole second changes.
void setDigits(Match& m, double seconds);
// The clock text of a number of seconds: whole seconds, never below 0:00.
std::string clockText(double seconds);
// Both plates from the machines' hit points, then the HUD record to the host.
void refreshHP(Match& m);
// The left plate's name and the roster line.
void refreshRoster(Match& m);
// Fills and shows the banner; with the host's HUD shown, leaves the texts and keeps it hidden.
void showBanner(Match& m, const std::string& title, const std::string& body, const std::string& hint);
// Hides or shows the in-scene HUD while the host shows its own.
void applyExternalHUD(Match& m, bool external);

} // namespace clanktide
