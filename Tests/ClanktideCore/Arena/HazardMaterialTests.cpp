#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/WallSaw.hpp"

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace clanktide;
using platform::geometry::Point;

namespace {

// The keel's hulls with its nose up the arena's x axis turned a quarter, as the self-check poses it.
PolygonList keelAt(Point origin)
{
    WeaponPose pose{BotKind::keel, origin, std::numbers::pi / 2, 0, false, 1};
    return BotMaterial::world(BotMaterial::hulls(BotKind::keel, BotMaterial::HullSet::body), pose);
}

} // namespace

// The furniture's hulls cut exactly where they are drawn: a hull vertex two points nearer is hit,
// two points farther is not.
TEST(HazardMaterial, NewFurnitureCutsTheKeelAtItsDrawnEdge)
{
    auto saw = WallSaw::make();
    EXPECT_TRUE(WeaponHit::contact(saw->cuttingMaterial(), keelAt({66, 0})))
        << "visible saw tooth misses hull vertex";
    EXPECT_FALSE(WeaponHit::contact(saw->cuttingMaterial(), keelAt({68, 0})))
        << "saw damages across two-point gap";

    auto hammer = CornerHammer::make();
    hammer->layout({0, 0}, 0);
    hammer->apply(0.75, 0);
    EXPECT_TRUE(WeaponHit::contact(hammer->headMaterial(), keelAt({116, 0})))
        << "hammer material misses hull vertex";
    EXPECT_FALSE(WeaponHit::contact(hammer->headMaterial(), keelAt({118, 0})))
        << "hammer damages across two-point gap";
}
