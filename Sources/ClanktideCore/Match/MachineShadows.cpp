/*
 * Builds and moves the shadow under each machine. resizeShadow() rebuilds a slot's shadow as a
 * soft contact ellipse followed by a blurred hull silhouette; syncShadows() then places it and
 * turns and fades the hull. The two depend on the child order, with the hull last. Shapes are not
 * rebuilt by the sync, so a change of outline or size needs resizeShadow() again.
 */
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "Platform/Geometry/Path.hpp"

namespace clanktide {

namespace {

using platform::geometry::Path;
using platform::geometry::Point;

constexpr double contactAlpha = 0.2;
constexpr double contactBlur = 8;
constexpr Point contactOffset{3, -5};
constexpr double hullAlpha = 0.48;
constexpr double hullBlur = 2.2;
constexpr Point hullOffset{1.8, -2.7};
// How much a machine's hull shadow fades per point of height.
constexpr double liftFade = 0.16;

// Built unturned, scaled by the machine's detail, because the sync applies the rotation. Each hull
// is its own closed outline.
Path hullPath(const BotNode& bot)
{
    const PolygonList& hulls = bot.blueprint()
                                   ? bot.blueprint()->hulls()
                                   : BotMaterial::hulls(bot.kind(), BotMaterial::HullSet::occlusion);
    const double d = bot.detail();
    Path path;
    for (const Polygon& hull : hulls) {
        // An empty hull has no first point to start from.
        if (hull.empty()) continue;
        path.moveTo({hull.front().x * d, hull.front().y * d});
        for (std::size_t i = 1; i < hull.size(); ++i)
            path.lineTo({hull[i].x * d, hull[i].y * d});
        path.close();
    }
    return path;
}

} // namespace

void resizeShadow(Match& m, CombatantSlot slot)
{
    const platform::scene::NodePtr& shadow = m.nodes.shadows[slotIndex(slot)];
    if (!shadow) return;
    const BotNode& bot = m.bot(slot);
    shadow->removeAllChildren();

    const platform::geometry::Size size = bot.contactShadowSize();
    // The rectangle starts at minus half the size, which centres the ellipse on the node.
    auto contact =
        MetalFace::shadowSprite(Path::ellipse({-size.width / 2, -size.height / 2, size.width, size.height}),
                                contactAlpha, contactBlur);
    contact->setPosition(contactOffset);
    shadow->addChild(contact);

    // Last, so the sync finds it as the last child.
    auto hull = MetalFace::shadowSprite(hullPath(bot), hullAlpha, hullBlur);
    hull->setPosition(hullOffset);
    shadow->addChild(hull);
}

void syncShadows(Match& m)
{
    for (CombatantSlot slot : bothSlots) {
        const platform::scene::NodePtr& shadow = m.nodes.shadows[slotIndex(slot)];
        if (!shadow) continue;
        const BotNode& bot = m.bot(slot);
        const Point at = bot.position();
        const Point offset = bot.groundShadowOffset();
        shadow->setPosition({at.x + offset.x, at.y + offset.y});
        if (shadow->children().empty()) continue;
        // The contact ellipse stays round and dark; only the hull turns and fades with height.
        const platform::scene::NodePtr& hull = shadow->children().back();
        // Only the hull child turns, so its offset within the shadow keeps its direction.
        hull->setZRotation(bot.zRotation());
        const double height = m.systems(slot).flight.height;
        // On the ground, or at a height that is not finite, the hull stays at full alpha; at a
        // height of 6.25 it is down to half.
        hull->setAlpha(std::isfinite(height) && height > 0 ? 1 / (1 + liftFade * height) : 1);
    }
}

} // namespace clanktide
