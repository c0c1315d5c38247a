/*
 * Gives each special gear its display name, effect colour and briefing from one constant table.
 * The accessors index that table with the enumeration value, while lookup by name goes the other
 * way, comparing the text with each case's `rawValue()` in turn.
 */
#include "ClanktideCore/Model/Gear/BattleGear.hpp"

#include "ClanktideCore/Model/Enumeration.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"

namespace clanktide {

namespace {

// Rows are matched to `BattleGear::Value` by position alone, so both must change together:
// `missiles` has value 1 and reads the second row. Swapped rows would still compile but give gears
// each other's texts.
struct GearEntry {
    std::string_view name;
    platform::graphics::Color tint;
    std::string_view briefing;
};

// The briefings' numbers are the match's own: keep them in step with its gear constants.
const std::array<GearEntry, BattleGear::count> gears{{
    {"Flamethrower", SystemColors::orange, "Hold E to burn at close range. Watch your fuel."},
    {"Twin missiles", SystemColors::orange, "Tap E to fire a pair of mini missiles downrange."},
    {"Shock wave", SystemColors::cyan, "Discharge a ring that stuns nearby machines for 5s."},
    {"Malware", SystemColors::purple, "Tag a rival for a 2s shutdown, then 10s of reversed controls."},
    {"Melt laser", SystemColors::red, "Keep the beam on armor to burn through its surface."},
    {"Reel harpoon", SystemColors::yellow, "Land the rear hook to reel a disabled rival in for 10s."},
    {"Bunker buster", SystemColors::yellow, "Line up the heavy slug for a 36 HP critical hit."},
    {"Capture net", SystemColors::cyan, "Cast the net to bind the rival\u2019s wheels for 4s."},
    {"Oil slick", SystemColors::purple,
     "Drive in to push with the wedge. Tap E to oil the floor behind you."},
    {"Vertical saw", SystemColors::red, "Hold nose contact for over 4.5s to split a rival."},
    {"Attack drone", SystemColors::orange, "Launch a 12s hunter with twin saws and a flame jet."},
}};

} // namespace

std::string_view BattleGear::rawValue() const { return gears[index()].name; }

// Renaming a gear in the table also changes which text is accepted here; an unmatched name gives
// no value.
std::optional<BattleGear> BattleGear::fromRawValue(std::string_view name)
{
    return Enumeration::fromRawValue<BattleGear>(name);
}

// The array is static, so the returned reference stays valid after the call.
const std::array<BattleGear, BattleGear::count>& BattleGear::allCases()
{
    static constexpr auto cases = Enumeration::allCases<BattleGear>();
    return cases;
}

platform::graphics::Color BattleGear::tint() const { return gears[index()].tint; }

std::string_view BattleGear::briefing() const { return gears[index()].briefing; }

} // namespace clanktide
