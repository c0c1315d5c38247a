#include "ClanktideCore/Model/Combat/Sweep/RestingPair.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using namespace clanktide::sweep;

namespace {

Polygon box(double minX, double minY, double maxX, double maxY)
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

} // namespace

TEST(RestingPair, StillTouchingUntilItLeaves)
{
    // The defender is one box at the origin; the attacker's second polygon slides across it.
    PlacedDefender defender;
    defender.setOutline(PolygonList{box(0, 0, 10, 10)}, PolygonBound::slackFor(1));
    defender.moveTo({BotKind::compass, {0, 0}, 0, 0, false, 1});
    RestingPair resting;
    PolygonList mine{box(-50, -50, -40, -40), box(8, 2, 14, 4)};
    EXPECT_FALSE(resting.still(mine, defender));
    resting.rest(1, 0, mine[1], defender[0]);
    ASSERT_TRUE(resting.known);
    struct Row {
        double shift;
        bool touching;
    };
    // A corner inside, then only edges crossing (a box spanning the defender), then apart.
    const std::vector<Row> rows{{0, true}, {1.5, true}, {-3, true}, {0, true}, {3, false}, {0, true}};
    for (const Row& row : rows) {
        mine[1] = box(8 + row.shift, 2, 14 + row.shift, 4);
        EXPECT_EQ(resting.still(mine, defender), row.touching) << row.shift;
    }
    mine[1] = box(-2, 4, 12, 6);
    EXPECT_TRUE(resting.still(mine, defender)) << "no corner of either inside the other";
    mine.pop_back();
    EXPECT_FALSE(resting.still(mine, defender)) << "the resting polygon is gone";
}
