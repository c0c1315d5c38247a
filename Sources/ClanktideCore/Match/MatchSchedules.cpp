/*
 * Supplies fixed strike figures for a machine kind and the starting states of the floor saws for a
 * seed. Nothing is remembered between calls: a kind leads to a table entry, and a seed is varied
 * once per saw before each state is started.
 */
#include "ClanktideCore/Match/MatchSchedules.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotMechanism.hpp"

namespace clanktide {

WeaponRhythm weaponRhythm(BotKind kind)
{
    // Kinds with figures of their own are settled here first, so they never reach the mechanism
    // table below. A keel gets 0.32 s and 15 whatever its blueprint's mechanism is.
    switch (kind) {
    case BotKind::kilnjaw:
        return {0.32, 14};
    case BotKind::slagbar:
        return {0.32, 16};
    case BotKind::keel:
        return {0.32, 15};
    case BotKind::dropforge:
        return {0.48, 22};
    case BotKind::wedge:
        return {0.40, 9};
    default:
        break;
    }
    switch (kind.blueprint()->mechanism()) {
    case BotMechanism::shellSpinner:
        return {0.34, 14};
    case BotMechanism::triRotor:
        return {0.42, 16};
    case BotMechanism::overheadBar:
        return {0.38, 16};
    case BotMechanism::verticalFlywheel:
        return {0.34, 15};
    case BotMechanism::verticalBeater:
        return {0.30, 14};
    case BotMechanism::liftingPlate:
        return {0.72, 11};
    case BotMechanism::closingJaws:
        return {0.80, 19};
    case BotMechanism::sweepingSaws:
        return {0.45, 18};
    case BotMechanism::offsetSaw:
        return {0.32, 13};
    case BotMechanism::undercutter:
        return {0.38, 16};
    }
    return {0.32, 14};
}

double strikeInterval(BotKind kind) { return weaponRhythm(kind).interval; }

std::array<FloorSawState, floorSawCount> floorSawSchedules(std::uint64_t seed)
{
    constexpr std::uint64_t spread = 0xd1b54a32d192ed03ull;
    std::array<FloorSawState, floorSawCount> states;
    // Counting from i + 1 matters: with i = 0 the product would be zero and the first saw would
    // start from the bare seed.
    for (std::size_t i = 0; i < floorSawCount; ++i)
        states[i] = FloorSawState::start(seed ^ (std::uint64_t(i + 1) * spread));
    return states;
}

} // namespace clanktide
