/*
 * Supplies the name and rim colour of each arena pickup from a constant table indexed by the
 * enumeration value, and finds a pickup by comparing a name with each case.
 */
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"

#include "ClanktideCore/Model/Enumeration.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"

namespace clanktide {

namespace {

// Rows must follow the order of `DesktopPickup::Value`: `cage` has value 3 and reads the fourth
// row, "Window cage" in blue.
struct PickupEntry {
    std::string_view name;
    platform::graphics::Color color;
};

const std::array<PickupEntry, DesktopPickup::count> pickups{{
    {"Shield", SystemColors::mint},
    {"Power pack", SystemColors::plainYellow},
    {"File clutter", SystemColors::orange},
    {"Window cage", SystemColors::blue},
    {"Malware", SystemColors::purple},
    {"XP slow mode", SystemColors::green},
}};

} // namespace

std::string_view DesktopPickup::rawValue() const { return pickups[index()].name; }

std::optional<DesktopPickup> DesktopPickup::fromRawValue(std::string_view name)
{
    return Enumeration::fromRawValue<DesktopPickup>(name);
}

const std::array<DesktopPickup, DesktopPickup::count>& DesktopPickup::allCases()
{
    static constexpr auto cases = Enumeration::allCases<DesktopPickup>();
    return cases;
}

platform::graphics::Color DesktopPickup::color() const { return pickups[index()].color; }

} // namespace clanktide
