#include "ClanktideCore/Match/MatchSchedules.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotMechanism.hpp"

namespace clanktide {

double strikeInterval(BotKind kind)
{
    switch (kind) {
    case BotKind::kilnjaw:
    case BotKind::slagbar:
    case BotKind::keel:
        return 0.32;
    case BotKind::dropforge:
        return 0.48;
    case BotKind::wedge:
        return 0.40;
    default:
        break;
    }
    switch (kind.blueprint()->mechanism()) {
    case BotMechanism::shellSpinner:
        return 0.34;
    case BotMechanism::triRotor:
        return 0.42;
    case BotMechanism::overheadBar:
        return 0.38;
    case BotMechanism::verticalFlywheel:
        return 0.34;
    case BotMechanism::verticalBeater:
        return 0.30;
    case BotMechanism::liftingPlate:
        return 0.72;
    case BotMechanism::closingJaws:
        return 0.80;
    case BotMechanism::sweepingSaws:
        return 0.45;
    case BotMechanism::offsetSaw:
        return 0.32;
    case BotMechanism::undercutter:
        return 0.38;
    }
    return 0.32;
}

std::array<FloorSawState, floorSawCount> floorSawSchedules(std::uint64_t seed)
{
    constexpr std::uint64_t spread = 0xd1b54a32d192ed03ull;
    std::array<FloorSawState, floorSawCount> states;
    for (std::size_t i = 0; i < floorSawCount; ++i)
        states[i] = FloorSawState::start(seed ^ (std::uint64_t(i + 1) * spread));
    return states;
}

} // namespace clanktide
