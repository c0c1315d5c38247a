#include "ClanktideCore/Match/ImpactResponse.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <algorithm>
#include <limits>

namespace clanktide {

void updateClamps(Match&, double) {}

void clamp(Match& m, CombatantSlot slot)
{
    BotNode& bot = m.bot(slot);
    const WeaponPose pose = currentPose(bot);
    PolygonList outline;
    for (const DamageMaterial& target : ComponentMaterial::targets(m.systems(slot)))
        outline.push_back(target.polygon);
    for (Polygon& piece : BotMaterial::weapon(bot.kind(), bot.weaponAngle))
        outline.push_back(std::move(piece));
    BotMaterial::world(outline, pose, outline);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    bool any = false;
    for (const Polygon& polygon : outline)
        for (platform::geometry::Point p : polygon) {
            any = true;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    if (!any) return;
    const platform::geometry::Rect field = m.field();
    const double dx = std::max(field.minX() - minX, 0.0) - std::max(maxX - field.maxX(), 0.0);
    const double dy = std::max(field.minY() - minY, 0.0) - std::max(maxY - field.maxY(), 0.0);
    bot.setPosition({bot.position().x + dx, bot.position().y + dy});
}

} // namespace clanktide
