#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <string>
#include <string_view>

// The factory card of the garage: what each machine's weapon and drive do, as the garage states
// them. The numbers are the garage's own copy of the match's strike and drive figures, kept here so
// the card reads the same whatever the match tunes.
namespace clanktide::GarageSpecs {

struct Spec {
    double hitDamage = 0;   // HP per strike
    double hitInterval = 0; // seconds between strikes
    std::string_view driveClass;
    double driveSpeed = 0; // points per second
};

// Every machine's hull, HP.
inline constexpr double hull = 100;

// Blueprint machines by their weapon mechanism, the five legacy ones by machine; drive by machine.
Spec of(BotSelection machine);

// The card's four lines, joined by line feeds; the column spacing is part of the text.
std::string stats(BotSelection machine);
// "GUARDED DRUM / BRAWLER": the weapon name and the role.
std::string weaponLine(BotSelection machine);
// "<special> · <briefing>".
std::string tradeoff(BotSelection machine);

} // namespace clanktide::GarageSpecs
