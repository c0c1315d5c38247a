#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::render::Renderer;

namespace {

// Pixels of the 1280 × 800 render near a world point (row 0 the bottom) that pass a test.
template <class Test> int pixelsNear(const Bitmap& image, Point at, int radius, Test test)
{
    int count = 0;
    for (int y = int(at.y) - radius; y <= int(at.y) + radius; ++y)
        for (int x = int(at.x) - radius; x <= int(at.x) + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && test(image.at(x, y))) ++count;
    return count;
}

} // namespace

// The pieces of presentation the match draws itself: a pink badge under a machine driving
// inverted, the net over a caught one, the window cage, smoke and sparks, tyre marks, shadows.
TEST(PresentationRendering, BadgesNetCageSmokeAndMarksInAMatch)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    HeadlessMatch run(options);
    Match& m = run.match();
    const Point player{420, 420};
    const Point rival{860, 420};
    ArenaCondition& mine = m.condition(CombatantSlot::player);
    ArenaCondition& theirs = m.condition(CombatantSlot::opponent);
    const double now = m.state.match.simTime;
    theirs.reverse = now + 60;
    mine.net = now + 60;
    mine.cage = now + 60;
    mine.cageOrigin = player;
    m.player().hp = 20;

    // The rival slides sideways for a while, laying marks; then both stand still for the picture.
    for (int k = 0; k < 60; ++k) {
        m.player().setPosition(player);
        m.player().setZRotation(0);
        m.opponent().setPosition({rival.x - 60 + 2.0 * k, rival.y});
        m.opponent().setZRotation(0);
        m.opponent().physicsBody()->velocity = {240, 0};
        run.frame(1.0 / 120);
    }
    m.opponent().setPosition(rival);
    m.opponent().physicsBody()->velocity = {0, 0};
    syncShadows(m);
    ASSERT_FALSE(m.nodes.tireMarks.empty());
    ASSERT_TRUE(m.opponent().childNode("condition-badge"));
    ASSERT_TRUE(m.player().childNode("restraint"));

    Renderer renderer;
    const Bitmap image = renderer.snapshot(run.scene(), 1280, 800);
    test_support::keepSnapshot(image, "match-presentation");

    const Point badge{rival.x, rival.y - 4 - m.opponent().touchReach()};
    EXPECT_GT(
        pixelsNear(image, badge, 12, [](auto p) { return p.r > 200 && p.g < 110 && p.b > 50 && p.b < 150; }),
        10)
        << "the ladybug is tinted pink";
    EXPECT_GT(pixelsNear(image, {player.x, player.y + 60}, 6, [](auto p) { return p.b > p.r + 60; }), 20)
        << "the cage's title bar is blue";
}
