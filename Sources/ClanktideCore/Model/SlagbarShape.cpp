/*
 * Collects the wheel centres from the slagbar's drive geometry into a new list, in the order the
 * drive lists them.
 */
#include "ClanktideCore/Model/SlagbarShape.hpp"

#include "ClanktideCore/Model/BotDriveGeometry.hpp"

namespace clanktide::SlagbarShape {

std::vector<platform::geometry::Point> wheelSpots()
{
    std::vector<platform::geometry::Point> spots;
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(BotKind::slagbar).wheels())
        spots.push_back(wheel.center);
    return spots;
}

} // namespace clanktide::SlagbarShape
