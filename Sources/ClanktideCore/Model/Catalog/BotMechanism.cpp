/*
 * Decides when a blueprint weapon can hit. isLive asks liveWindow first: if there is a window, a
 * finite phase alone decides, otherwise the attack flag and the charge do. Names are read by
 * declaration order, so their table has to follow the enumeration.
 */
#include "ClanktideCore/Model/Catalog/BotMechanism.hpp"

#include "ClanktideCore/Model/Enumeration.hpp"

#include <array>
#include <cmath>

namespace clanktide {

namespace {

constexpr std::array<std::string_view, BotMechanism::count> names{
    "shellSpinner", "triRotor",    "overheadBar",  "verticalFlywheel", "verticalBeater",
    "liftingPlate", "closingJaws", "sweepingSaws", "offsetSaw",        "undercutter",
};

// A spinner below this much charge is still winding up.
constexpr double liveCharge = 0.65;

} // namespace

std::string_view BotMechanism::rawValue() const { return names[index()]; }

std::optional<BotMechanism> BotMechanism::fromRawValue(std::string_view name)
{
    return Enumeration::fromRawValue<BotMechanism>(name);
}

const std::array<BotMechanism, BotMechanism::count>& BotMechanism::allCases()
{
    static constexpr auto cases = Enumeration::allCases<BotMechanism>();
    return cases;
}

std::optional<BotMechanism::LiveWindow> BotMechanism::liveWindow() const
{
    switch (value_) {
    case liftingPlate:
        return LiveWindow{0.18, 0.66};
    case closingJaws:
        return LiveWindow{0.26, 0.64};
    case sweepingSaws:
        return LiveWindow{0.16, 0.84};
    default:
        return std::nullopt;
    }
}

bool BotMechanism::isLive(bool attacking, double charge, double phase) const
{
    // This comes before the split, so even a fully charged spinner is not live while its phase is
    // NaN or infinite.
    if (!std::isfinite(phase)) return false;
    if (auto window = liveWindow()) return window->low <= phase && phase <= window->high;
    // The comparison is strict: a charge of exactly 0.65 is not yet live.
    return attacking && std::isfinite(charge) && charge > liveCharge;
}

} // namespace clanktide
