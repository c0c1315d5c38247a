/*
 * Copies the wheel centres out of the slagbar's drive geometry into a fresh list, so the positions
 * are not repeated here.
 */
#include "ClanktideCore/Model/Catalog/SlagbarShape.hpp"

#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"

namespace clanktide::SlagbarShape {

std::vector<platform::geometry::Point> wheelSpots()
{
    std::vector<platform::geometry::Point> spots;
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(BotKind::slagbar).wheels())
        spots.push_back(wheel.center);
    return spots;
}

} // namespace clanktide::SlagbarShape
