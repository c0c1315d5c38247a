/*
 * Checks the hazards in two ways. The wall saw's and the hammer's material is compared directly
 * with a keel's hull polygons, while spikes and screws are met in a headless match, where the
 * keel's HP shows the contact. Contact positions come in pairs two points apart, one that must
 * touch and one that must not, which pins each edge from both sides. Each row builds its own
 * objects, so a row can also be called alone.
 */
#include "ClanktideCore/Checks/HazardChecks.hpp"

#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/WallSaw.hpp"
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/SceneTestHooks.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/MatchResources.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide::SelfCheck {

using platform::geometry::Point;

namespace {

constexpr double pi = std::numbers::pi;

// Hazard material -----------------------------------------------------------------------------

// The keel's hulls standing at the point, side on.
PolygonList keelAt(Point at)
{
    return BotMaterial::world(BotMaterial::hulls(BotKind::keel, BotMaterial::HullSet::body),
                              WeaponPose{BotKind::keel, at, pi / 2, 0, false, 1});
}

bool touches(const PolygonList& material, Point keel)
{
    return WeaponHit::contact(material, keelAt(keel)).has_value();
}

} // namespace

Failure wallSawTooth()
{
    auto saw = WallSaw::make();
    saw->setPosition({0, 0});
    PolygonList material = saw->cuttingMaterial();
    // With the saw at the origin, contact has to end between 66 and 68 along x. A change to the
    // teeth or to the keel's hull that shifts this edge fails one of the two tests.
    if (!touches(material, {66, 0})) return "visible saw tooth misses hull vertex";
    if (touches(material, {68, 0})) return "saw damages across two-point gap";
    return std::nullopt;
}

Failure hammerHead()
{
    auto hammer = CornerHammer::make();
    hammer->layout({0, 0}, 0);
    // The material is read after apply, because the head's place depends on the phase. At heading
    // 0 and phase 0.75 the contact edge has to lie between 116 and 118 along x.
    hammer->apply(0.75, 0);
    PolygonList material = hammer->headMaterial();
    if (!touches(material, {116, 0})) return "hammer material misses hull vertex";
    if (touches(material, {118, 0})) return "hammer damages across two-point gap";
    return std::nullopt;
}

// Rail hazards --------------------------------------------------------------------------------

// A full meter through 2.5 s of boosting, then 0.5 s and 3.0 s without, in steps of `step`.
Failure resourceRecovery()
{
    // The steps range from much finer than the stretches to as long as the whole boost, so a
    // change from draining to recovering can fall inside a step. The meter must still end at 1.4
    // for each of them.
    for (double step : {1.0 / 120, 1.0 / 60, 1.0 / 30, 0.05, 0.07, 2.5}) {
        MatchResources resources;
        for (auto [seconds, boosting] :
             {std::pair{2.5, true}, std::pair{0.5, false}, std::pair{3.0, false}}) {
            double left = seconds;
            // The last step of a stretch is cut to what is left: at 0.07, the 2.5 s take 35 full
            // steps and one of 0.05. The small threshold keeps a rounding remainder from adding
            // one more step.
            while (left > 1e-12) {
                double dt = std::min(step, left);
                resources.advance(dt, boosting);
                left -= dt;
            }
        }
        if (std::abs(resources.boostRemaining - 1.4) > 1e-10)
            return "piecewise resource recovery " + number(step);
    }
    return std::nullopt;
}

Failure mechanismCount()
{
    constexpr platform::geometry::Size arena{1280, 800};
    std::size_t spikes = 0;
    // The triangles are summed over the rows, so the 16 is a total and says nothing about how they
    // are shared out.
    for (auto row : HazardLayout::spikeRows(arena))
        spikes += HazardLayout::spikeTriangles(row).size();
    if (HazardLayout::screwCenters(arena).size() != 2 || spikes != 16) return "hazard mechanism count";
    return std::nullopt;
}

Failure hammersPointInward()
{
    // Pivots sit 32 in from the edges of a 1280 × 800 arena with y pointing up. The top left one
    // at (32, 768) has heading -pi/4, whose cosine is positive and sine negative: right and down,
    // towards the middle.
    const struct {
        Point pivot;
        double heading;
    } corners[] = {
        {{32, 768}, -pi / 4}, {{1248, 768}, -3 * pi / 4}, {{32, 32}, pi / 4}, {{1248, 32}, 3 * pi / 4}};
    for (auto corner : corners) {
        auto hammer = CornerHammer::make();
        hammer->layout(corner.pivot, corner.heading);
        for (double phase : {0.0, 0.75}) {
            hammer->apply(phase, 0);
            Point head = hammer->convertPoint({0, 0}, *hammer->head());
            double dx = head.x - corner.pivot.x, dy = head.y - corner.pivot.y;
            // The offset from pivot to head must have the signs of the heading's cosine and sine.
            // Zero is ruled out first, because signbit reports a plain 0 as positive and would let
            // a head straight above or beside its pivot pass.
            bool inward = dx != 0 && dy != 0 && std::signbit(dx) == std::signbit(std::cos(corner.heading)) &&
                          std::signbit(dy) == std::signbit(std::sin(corner.heading));
            if (!inward) return "corner hammer points outside inward quadrant";
        }
    }
    return std::nullopt;
}

namespace {

// A keel on its own beside a rail hazard, both weapons off, after one frame step of 0.
struct RailScene {
    std::unique_ptr<HeadlessMatch> run = SelfCheckHarness::scene({1280, 800});
    ArenaScene& scene = run->scene();
    Match& m = scene.match();

    // With both weapons off, lost HP points to the hazard. The step of 0 resolves contacts without
    // letting time pass, so hp() shows the bite as soon as the scene is built.
    RailScene(Point keel, double heading)
    {
        scene.adopt(BotKind::keel, true);
        testPlace(m, keel, {800, 400}, heading, 0);
        testForceWeapon(m, false, false);
        SelfCheckHarness::frameStep(m, 0);
    }
    double hp() const { return m.player().hp; }
};

} // namespace

Failure spikeContact()
{
    RailScene s({423.28, 106}, pi);
    // One bite costs 0.08 HP. The second step adds no time, so the cooldown must still hold;
    // another bite would leave 99.84.
    if (s.hp() != 99.92) return "actual scene spike vertex contact";
    SelfCheckHarness::frameStep(s.m, 0);
    if (s.hp() != 99.92) return "spike damage cooldown";
    if (RailScene({423.28, 108}, pi).hp() != 100) return "spike two-point air gap";
    return std::nullopt;
}

Failure screwContact()
{
    // Here the bite is 0.1 HP, and the gap is tested two points lower, at y 697, further from the
    // top rail.
    RailScene s({352.96, 699}, 0);
    if (s.hp() != 99.9) return "actual scene screw barrel contact";
    if (RailScene({352.96, 697}, 0).hp() != 100) return "screw two-point air gap";
    s.scene.setPaused(true);
    // A full second passes instead of 0, so damage that depends on time would show if the pause
    // let it through.
    SelfCheckHarness::frameStep(s.m, 1);
    if (s.hp() != 99.9) return "paused rail hazard";
    s.scene.resetSim(false);
    if (s.hp() != 100) return "rail hazard rematch reset";
    return std::nullopt;
}

Failure checkHazardMaterial() { return firstFailure({wallSawTooth, hammerHead}); }

Failure checkRailHazards()
{
    return firstFailure({resourceRecovery, mechanismCount, hammersPointInward, spikeContact, screwContact});
}

} // namespace clanktide::SelfCheck
