/*
 * Draws the arena backdrop through a real renderer and judges the result by the pixels read back
 * and by the counters the renderer keeps for its last frame. The fixture shares one scene,
 * backdrop, renderer and target, so changes made in a test pile up until that test ends. The tests
 * follow one pattern: change the backdrop, draw, then read the counters before another draw
 * replaces them. Cached and direct drawing must look alike, and the cache must be baked again only
 * when it no longer fits.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::gpu::RenderTarget;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;

namespace {

// The largest difference of any channel between two pictures of one size.
int largestDifference(const Bitmap& a, const Bitmap& b)
{
    // The loops run over the size of a, so b must be at least as large. A result of 0 means that
    // the pictures are identical.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Alpha is compared too, so pictures with equal colours but different coverage still
            // differ. A channel at 10 in one and 13 in the other gives 3.
            auto p = a.at(x, y), q = b.at(x, y);
            worst = std::max(
                {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

class ArenaBackdropRendering : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the scene already exists when the
    // backdrop is installed on it.
    ArenaBackdropRendering()
    {
        scene->setBackgroundColor(Color::black());
        backdrop = ArenaBackdrop::install(*scene);
    }

    // Some callers drop the bitmap: they draw only to make the renderer fill in the counters of
    // lastFrame().
    Bitmap draw()
    {
        renderer.render(*scene, target);
        return target.readBack();
    }

    Renderer renderer;
    // The target has the scene's size, so a move of one scene unit is a move of one pixel, which
    // the bake test relies on.
    RenderTarget target{1280, 800};
    std::shared_ptr<Scene> scene = Scene::make({1280, 800});
    std::shared_ptr<ArenaBackdrop> backdrop;
};

} // namespace

TEST_F(ArenaBackdropRendering, CachedDrawingMatchesTheDrawingItemByItem)
{
    struct State {
        std::string name;
        std::function<void(ArenaBackdrop&)> apply;
    };
    // The states are applied in this order to the same backdrop, each on top of the ones before.
    // The underlay comes last because nothing takes it out of the scene again.
    const std::vector<State> states{
        {"idle", [](ArenaBackdrop& b) { b.advanceLighting(0.4, false); }},
        {"live", [](ArenaBackdrop& b) { b.setMatchIdle(false); }},
        {"pulsing",
         [](ArenaBackdrop& b) {
             b.react(StadiumReaction::countdownTick, {}, StadiumTeam::neutral);
             b.react(StadiumReaction::bigHit, {20, 400}, StadiumTeam::player);
         }},
        {"knockout",
         [](ArenaBackdrop& b) {
             b.react(StadiumReaction::knockout, {640, 400}, StadiumTeam::opponent);
         }},
        // Something drawn under it: the base layer is blended, not copied over the clear colour.
        {"over an underlay",
         [](ArenaBackdrop& b) {
             auto under = platform::scene::SpriteNode::make(Color::rgb(0.6, 0.2, 0.2), {400, 300});
             under->setPosition({500, 400});
             under->setZPosition(-1);
             b.scene()->addChild(under);
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        state.apply(*backdrop);
        // The lighting is not advanced between the cached and the direct drawing, so both show the
        // same moment and differ only in how they are drawn.
        backdrop->setDrawingCached(true);
        Bitmap cached = draw();
        // Without this check and the one for 0 below, the comparison could pass on two pictures
        // drawn the same way.
        EXPECT_GT(renderer.lastFrame().cachedItems, 500);
        backdrop->setDrawingCached(false);
        Bitmap direct = draw();
        EXPECT_EQ(renderer.lastFrame().cachedItems, 0);
        EXPECT_LE(largestDifference(cached, direct), 3);
        test_support::keepSnapshot(cached, "arena-backdrop-" + state.name);
    }
}

TEST_F(ArenaBackdropRendering, BakesOnlyWhenTheStaticArtChanges)
{
    // The first drawing fills the cache, so the loop below starts with finished layers.
    draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 1);
    // The counter covers one frame, so the bakes are added up over all 100. The reaction fires at
    // frames 0, 30, 60 and 90.
    int bakes = 0;
    for (int i = 0; i < 100; ++i) {
        backdrop->advanceLighting(1.0 / 60, false);
        if (i % 30 == 0) backdrop->react(StadiumReaction::countdownTick, {}, StadiumTeam::neutral);
        draw();
        bakes += renderer.lastFrame().cacheBakes;
    }
    EXPECT_EQ(bakes, 0) << "animating lights";

    // The scene writes the floor's alpha itself when the clear-floor display changes.
    Bitmap before = draw();
    backdrop->childNode("arena-floor-material")->setAlpha(0.38);
    Bitmap after = draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 1);
    // Only the direction is checked: a fainter floor over the black background must lower the sum
    // of red and green.
    EXPECT_LT(after.at(400, 300).r + after.at(400, 300).g, before.at(400, 300).r + before.at(400, 300).g);

    backdrop->layout({1200, 760});
    draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 1) << "a relayout";

    // A whole-pixel move draws the same layers moved; half a pixel bakes again.
    backdrop->setPosition({40, 20});
    draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 1) << "the art was off the target's bounds, baked again";
    // From (40, 20) this is a shift of 1 and 2 pixels, both whole, so the baked layers can be used
    // again.
    backdrop->setPosition({41, 22});
    Bitmap moved = draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 0) << "whole-pixel move";
    // A count of 0 bakes does not show that the layers landed in the right place, so the moved
    // picture is compared with a direct one.
    backdrop->setDrawingCached(false);
    Bitmap direct = draw();
    EXPECT_LE(largestDifference(moved, direct), 3);
    backdrop->setDrawingCached(true);
    // Draws once with the cache back on, so that the bake counted next comes from the half-pixel
    // move and not from switching the cache.
    draw();
    backdrop->setPosition({41.5, 22});
    draw();
    EXPECT_EQ(renderer.lastFrame().cacheBakes, 1) << "half-pixel move";
}

TEST_F(ArenaBackdropRendering, ReferenceSnapshotShowsTheLitArena)
{
    auto reference = Scene::make({1120, 720});
    reference->setBackgroundColor(Color::black());
    ArenaBackdrop::install(*reference);
    Bitmap image = renderer.snapshot(*reference, 1280, 800);
    test_support::keepSnapshot(image, "arena-backdrop-reference");
    // Lit, not black: the deck, the frame and the lights all show.
    double sum = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            sum += image.at(x, y).r + image.at(x, y).g + image.at(x, y).b;
    // Every fourth pixel is read in both directions, which gives 1280 / 4 = 320 by 800 / 4 = 200
    // samples of three channels. The average channel must exceed 25.
    EXPECT_GT(sum / (320.0 * 200 * 3), 25);
}
