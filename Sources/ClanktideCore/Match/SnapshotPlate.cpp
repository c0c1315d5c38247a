/*
 * Lays an opaque ground behind the scene by colouring the background and adding one named sprite,
 * whose name is what keeps a second call from adding another.
 */
#include "ClanktideCore/Match/SnapshotPlate.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>

namespace clanktide {

void showGraphitePlate(Match& m)
{
    ArenaScene& scene = m.scene;
    scene.setBackgroundColor(Palette::graphite());
    if (scene.childNode("snapshot-plate")) return;
    platform::geometry::Size size = scene.size();
    // Sides of at least 1 keep the sprite from being empty when the scene has no size yet.
    auto plate = platform::scene::SpriteNode::make(Palette::graphite(),
                                                   {std::max(size.width, 1.0), std::max(size.height, 1.0)});
    plate->setName("snapshot-plate");
    plate->setAnchorPoint({0, 0});
    plate->setPosition({0, 0});
    plate->setZPosition(-1);
    scene.addChild(plate);
}

} // namespace clanktide
