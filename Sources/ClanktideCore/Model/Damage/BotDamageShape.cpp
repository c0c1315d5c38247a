/*
 * Keeps one shared outline of the lip, built on first use.
 */
#include "ClanktideCore/Model/Damage/BotDamageShape.hpp"

namespace clanktide {

const Polygon& BotDamageShape::legacyWedgeLipPolygon()
{
    static const Polygon lip{{-24, 16}, {24, 16}, {32, 30}, {-32, 30}};
    return lip;
}

} // namespace clanktide
