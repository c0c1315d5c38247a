#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Shell/KeyCodes.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::render::Renderer;

namespace {

// How much redder than blue a pixel of the 1280 × 800 render is at a world point (row 0 the bottom).
int warmth(const Bitmap& image, Point at)
{
    const auto p = image.at(int(at.x), int(at.y));
    return int(p.r) - int(p.b);
}

} // namespace

// A flame fight next to a risen floor saw, with a hammer coming down: the flames burn where the match
// says they do and go out when stopped.
TEST(HazardsRendering, FlamesAndHazardsInAMatch)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    options.player = BotKind::compass;
    options.rival = BotKind::splitjaw;
    HeadlessMatch run(options);
    Match& m = run.match();
    FloorSawState up;
    up.phase = FloorSawPhase::active;
    up.duration = FloorSawState::activeSeconds;
    up.remaining = 100;
    m.state.hazards.floorSawStates[0] = up;
    const Point saw = m.state.hazards.floorSawAnchors[0].center;
    // The player faces +x beside the risen saw.
    const Point at{saw.x + 90, saw.y + 50};
    const double facing = -std::numbers::pi / 2;
    m.player().setPosition(at);
    m.player().setZRotation(facing);
    m.opponent().setPosition({at.x + 400, at.y});
    // The rival watches from the side, so the whole flame shows.
    const Point rival{at.x + 60, at.y + 150};
    m.state.input.keys.insert(platform::shell::KeyCode::e);
    for (int k = 0; k < 30; ++k) {
        m.player().setPosition(at);
        m.player().setZRotation(facing);
        m.opponent().setPosition(rival);
        m.opponent().setZRotation(std::numbers::pi / 2);
        run.frame(1.0 / 120);
    }
    ASSERT_TRUE(m.state.combat.flames[0]);
    const PolygonList flame = m.state.combat.flames[0]->polygons;
    ASSERT_FALSE(flame.empty());

    Renderer renderer;
    const Bitmap burning = renderer.snapshot(run.scene(), 1280, 800);
    test_support::keepSnapshot(burning, "match-flames-and-hazards");
    stopFlames(m);
    const Bitmap out = renderer.snapshot(run.scene(), 1280, 800);
    test_support::keepSnapshot(out, "match-flames-out");
    // Well along the jet, clear of the nozzle.
    const Point source = m.state.combat.flames[0]->source;
    Point tip = source;
    for (const Polygon& p : flame)
        for (Point q : p)
            if (std::hypot(q.x - source.x, q.y - source.y) > std::hypot(tip.x - source.x, tip.y - source.y))
                tip = q;
    const Point f{source.x + 0.8 * (tip.x - source.x), source.y + 0.8 * (tip.y - source.y)};
    EXPECT_GT(warmth(burning, f), warmth(out, f) + 40) << "the flame is drawn where it burns";
}
