/*
 * Checks that the overhead view maps world to screen one to one, then that a paused or frozen
 * match stays so. A single 1280 × 800 scene serves every row. The first rows only read the
 * geometry; from garageGate on, each row changes the match for the next: the garage pauses it and
 * shuts input off, explicitStart opens input and resets it, focusLoss pauses that running match,
 * and frozenFixture replaces it with a staged checkpoint.
 */
#include "ClanktideCore/Checks/ProjectionChecks.hpp"

#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <cmath>

namespace clanktide::SelfCheck {

using platform::geometry::Point;
using platform::geometry::Rect;
using namespace platform::shell;

namespace {

constexpr double tolerance = 0.001;

struct ProjectionScene {
    // The two references below reach into the match run owns, so run must be declared before them
    // and outlive them.
    std::unique_ptr<HeadlessMatch> run = SelfCheckHarness::scene({1280, 800});
    ArenaScene& scene = run->scene();
    Match& m = scene.match();
};

// Each axis is compared on its own, so the accepted area is a square and not a circle.
bool near(Point a, Point b) { return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance; }

Failure backdropEnvelope(ProjectionScene& s)
{
    auto backdrop = s.scene.childNode("//arena-backdrop");
    if (!backdrop) return "stadium backdrop exceeds envelope ";
    Rect frame = backdrop->accumulatedFrame(s.scene);
    // A negative inset grows the rectangle by 0.001 on each side, so rounding in the accumulated
    // frame does not count as overflow.
    Rect envelope = Rect{0, 0, 1280, 800}.insetBy(-tolerance, -tolerance);
    bool inside = frame.minX() >= envelope.minX() && frame.minY() >= envelope.minY() &&
                  frame.maxX() <= envelope.maxX() && frame.maxY() <= envelope.maxY();
    if (!inside) return "stadium backdrop exceeds envelope " + rect(frame);
    return std::nullopt;
}

Failure projectionInverse(ProjectionScene& s)
{
    // Both opposite corners and the centre go to the screen and back, so an error in scale or in
    // offset shows in at least one of them.
    for (Point world : {Point{0, 0}, Point{640, 400}, Point{1280, 800}}) {
        Point onScreen = s.scene.scenePoint(world);
        Point back = s.scene.worldPoint(onScreen);
        if (!near(world, back))
            return "projection inverse " + point(world) + " -> " + point(onScreen) + " -> " + point(back);
    }
    return std::nullopt;
}

Failure strictOverhead(ProjectionScene& s)
{
    // Two points 900 apart at the same world height must share a screen height; a tilted or
    // perspective view would separate them.
    if (std::abs(s.scene.scenePoint({100, 200}).y - s.scene.scenePoint({1000, 200}).y) > tolerance)
        return "strict overhead edge tilted";
    Point origin = s.scene.scenePoint({560, 352});
    Point right = s.scene.scenePoint({660, 352});
    Point up = s.scene.scenePoint({560, 452});
    // Subtracting the origin leaves only scale and direction: 100 along each world axis must stay
    // 100 along the same screen axis. The offset is pinned afterwards by the origin itself and the
    // corners, which are compared exactly.
    if (!near({right.x - origin.x, right.y - origin.y}, {100, 0}) ||
        !near({up.x - origin.x, up.y - origin.y}, {0, 100}))
        return "strict overhead independent similarity basis";
    if (!near(origin, {560, 352}) || s.scene.logicalWorldSize() != platform::geometry::Size{1280, 800} ||
        s.scene.scenePoint({0, 0}) != Point{0, 0} || s.scene.scenePoint({1280, 800}) != Point{1280, 800})
        return "strict overhead screen-edge fit contract";
    return std::nullopt;
}

// The garage holds the match paused with input off: no key may reach it.
Failure garageGate(ProjectionScene& s)
{
    // A reference, so the tests after the key taps read the live state and not a copy from before
    // them.
    const MatchState::Progress& match = s.m.state.match;
    // A finished match is paused only while its result is still pending; one that is already
    // paused is left as it is.
    if (match.started && !match.pausedMatch && (!match.matchOver || match.lifecycle.resultPending()))
        s.scene.setPaused(true);
    s.scene.setGameplayInputEnabled(false);
    // Taken after the pause and the input switch, so any later difference comes from the keys or
    // the step.
    HUDSnapshot before = s.scene.hudSnapshot();
    SelfCheckHarness::tap(s.m, KeyCode::escape, "");
    SelfCheckHarness::tap(s.m, KeyCode::returnKey, "\r");
    SelfCheckHarness::tap(s.m, KeyCode::space, " ");
    SelfCheckHarness::tap(s.m, KeyCode::w, "w", shiftModifier);
    // The step gives a key that was only recorded a chance to act before the state is compared.
    SelfCheckHarness::frameStep(s.m, 0.05);
    if (!match.pausedMatch || s.m.player().attacking || s.scene.hudSnapshot() != before)
        return "garage input bypasses explicit start";
    return std::nullopt;
}

Failure explicitStart(ProjectionScene& s)
{
    s.m.state.match.circuitMatch = false;
    s.scene.setGameplayInputEnabled(true);
    s.scene.adopt(BotKind::keel, true);
    // Input is opened before the reset, and nothing unpauses the match directly: resetSim has to
    // lift the pause garageGate left.
    s.scene.resetSim(true);
    if (!s.scene.gameplayInputEnabled() || s.m.state.match.pausedMatch) return "explicit garage start";
    return std::nullopt;
}

Failure focusLoss(ProjectionScene& s)
{
    s.scene.cancelPendingPresentation();
    s.scene.pauseForHost();
    // The pause must also stop the player, with both velocity components at exactly 0. A player
    // without a body passes on the paused flag alone.
    const auto* body = s.m.player().physicsBody();
    if (!s.m.state.match.pausedMatch || (body && (body->velocity.dx != 0 || body->velocity.dy != 0)))
        return "focus loss gate";
    return std::nullopt;
}

// A staged checkpoint fixture must stay frozen through a focus loss's input clearing.
Failure frozenFixture(ProjectionScene& s)
{
    s.scene.setGameplayInputEnabled(false);
    s.scene.prepareVisualCheckpoint("bot-closeup-kilnjaw");
    // Camera, HUD and attack state are recorded after the checkpoint is staged, since staging may
    // change them itself.
    const Point camera = s.m.nodes.arenaCamera->position();
    const HUDSnapshot hud = s.scene.hudSnapshot();
    const bool attacking = s.m.player().attacking;
    bool engaged = false;
    // The callback holds a reference to a local variable, so it has to be cleared before the
    // function returns; that is done ahead of the comparison, which has a return of its own.
    s.scene.onEngaged = [&engaged](bool) { engaged = true; };
    s.scene.clearCheckpointInput();
    // The frozen scene is driven both through its own update and through a harness step, and
    // neither may move the camera, change the HUD or report an engagement.
    s.scene.update(10);
    SelfCheckHarness::frameStep(s.m, 0.05);
    s.scene.onEngaged = nullptr;
    if (engaged || !s.scene.isPaused() || s.m.nodes.arenaCamera->position() != camera ||
        s.scene.hudSnapshot() != hud || s.m.player().attacking != attacking)
        return "checkpoint focus loss replaces frozen fixture";
    return std::nullopt;
}

} // namespace

Failure checkProjectionAndGarageGate()
{
    ProjectionScene scene;
    // The order is part of the check: explicitStart needs the paused garage, and focusLoss needs
    // the match that explicitStart set running.
    return firstFailure(scene, {backdropEnvelope, projectionInverse, strictOverhead, garageGate,
                                explicitStart, focusLoss, frozenFixture});
}

} // namespace clanktide::SelfCheck
