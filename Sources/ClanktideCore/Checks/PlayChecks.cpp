/*
 * Plays short staged fights in headless matches and judges them by HP, velocity and match state.
 * The rows that take a PlayScene share one scene, and their order matters: liveDrum's hit leaves
 * the cooldown the next row tests, and pause leaves the match paused for rematch to clear. The
 * later rows stage fresh scenes, apart from keelCutters, which reads the cutter points alone. A
 * typical row places two machines, sets weapons and velocities, steps once and compares the
 * rival's HP with 100.
 */
#include "ClanktideCore/Checks/PlayChecks.hpp"

#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/SceneTestHooks.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <cmath>
#include <numbers>

namespace clanktide::SelfCheck {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
using namespace platform::shell;

namespace {

constexpr double pi = std::numbers::pi;
constexpr platform::geometry::Size sceneSize{900, 700};
constexpr Point playerStart{400, 300};

} // namespace

// The initialisers depend on the order of the members in the struct: run owns the match, scene
// refers into it and m comes from scene.
PlayScene::PlayScene() : run(SelfCheckHarness::scene(sceneSize)), scene(run->scene()), m(scene.match()) {}

void PlayScene::stage(BotKind player, BotKind rival, Point rivalAt, double rivalHeading)
{
    scene.adopt(player, true);
    scene.adopt(rival, false);
    testPlace(m, playerStart, rivalAt, 0, rivalHeading);
}

void PlayScene::velocities(Vector player, Vector rival)
{
    // A machine without a physics body is skipped, so its velocity is dropped without an error.
    if (auto* body = m.player().physicsBody()) body->velocity = player;
    if (auto* body = m.opponent().physicsBody()) body->velocity = rival;
}

void PlayScene::space() { SelfCheckHarness::tap(m, KeyCode::space, " "); }

double PlayScene::rivalHP() const { return m.opponent().hp; }

// One scene: a strike, its cooldown, the pause, the rematch and a draw ----------------------------

Failure backdrop(PlayScene& s)
{
    if (!s.scene.childNode("//arena-backdrop")) return "backdrop missing";
    return std::nullopt;
}

Failure playfield(PlayScene& s)
{
    platform::geometry::Size world = s.scene.logicalWorldSize();
    // The field is the world less 16 on every side: a world of 900 × 700 gives 868 × 668 starting
    // at (16, 16).
    if (s.m.field() != Rect{16, 16, world.width - 32, world.height - 32})
        return "screen-edge physical playfield";
    return std::nullopt;
}

Failure liveDrum(PlayScene& s)
{
    // The rival stands 132 straight ahead, and headings 0 and pi turn the two face to face. Only
    // the player's weapon is on.
    testPlace(s.m, playerStart, {400, 432}, 0, pi);
    testForceWeapon(s.m, true, false);
    testStrike(s.m, 0.05);
    if (!(s.rivalHP() < 100)) return "live drum did not damage";
    return std::nullopt;
}

Failure cooldown(PlayScene& s)
{
    double before = s.rivalHP();
    // Nothing is placed again, so the machines are still in reach and only the cooldown from
    // liveDrum's hit can hold this strike back. HP is compared with its earlier value, which
    // leaves the amount of damage free to change.
    testStrike(s.m, 0.05);
    if (s.rivalHP() != before) return "cooldown ignored";
    return std::nullopt;
}

Failure pause(PlayScene& s)
{
    s.scene.setPaused(true);
    if (!s.m.state.match.pausedMatch) return "pause";
    double before = s.rivalHP();
    testStrike(s.m, 0.05);
    if (s.rivalHP() != before) return "pause still hits";
    return std::nullopt;
}

Failure rematch(PlayScene& s)
{
    // The match is still paused from the row before and nothing unpauses it here, so the reset
    // itself has to clear the pause as well as restore both HP values.
    s.scene.resetSim(false);
    if (s.m.state.match.pausedMatch || s.m.state.match.matchOver) return "rematch";
    if (s.m.player().hp != 100 || s.rivalHP() != 100) return "rematch hp";
    return std::nullopt;
}

Failure sameStepDraw(PlayScene& s)
{
    // Two wedges 90 apart drive at each other at 95 with 0.1 HP each, so one step has to finish
    // both. If the first hit ended the match before the second was counted, the banner would name
    // a winner.
    s.scene.adopt(BotKind::wedge, true);
    s.scene.adopt(BotKind::wedge, false);
    testPlace(s.m, playerStart, {400, 390}, 0, pi);
    testForceWeapon(s.m, true, true);
    s.velocities({0, 95}, {0, -95});
    s.m.player().hp = 0.1;
    s.m.opponent().hp = 0.1;
    testStrike(s.m, 0.05);
    // The banner node may be null; it then reads as empty text and the row fails with a message
    // instead of dereferencing null.
    const std::string banner = s.m.nodes.bannerTitle ? s.m.nodes.bannerTitle->text() : std::string();
    if (!s.m.state.match.matchOver || banner != "DRAW") return "same-step draw " + banner;
    return std::nullopt;
}

// A new scene each ----------------------------------------------------------------------------

Failure airHit()
{
    PlayScene s;
    // The rival is 84 to the side and 45 ahead: near the live wedge, but no material meets, so HP
    // must stay at exactly 100.
    s.stage(BotKind::wedge, BotKind::keel, {484, 345}, 0);
    testForceWeapon(s.m, true, false);
    testStrike(s.m, 0.05);
    if (s.rivalHP() != 100) return "air hit " + number(s.rivalHP());
    return std::nullopt;
}

Failure stationaryWedgeThenNose()
{
    PlayScene s;
    s.stage(BotKind::wedge, BotKind::keel, {400, 399}, pi);
    testForceWeapon(s.m, true, false);
    testStrike(s.m, 0.05);
    if (s.rivalHP() != 100) return "stationary wedge inflicted damage";
    // Only the velocity changes between the two strikes, so the damage that now appears has to
    // come from the wedge's motion towards the rival.
    s.velocities({0, 95}, {0, 0});
    testStrike(s.m, 0.05);
    if (!(s.rivalHP() < 100)) return "nose miss";
    return std::nullopt;
}

Failure translationSweep()
{
    PlayScene s;
    s.stage(BotKind::wedge, BotKind::dropforge, {490, 360}, 0);
    testForceWeapon(s.m, true, false);
    // The player is moved after being placed, so the next frame step sees a jump from (400, 300)
    // to (400, 330). The contact has to be found along that path, since the step itself adds no
    // time.
    s.m.player().setPosition(playerStart + Vector{0, 30});
    s.velocities({0, 95}, {0, 0});
    s.space();
    SelfCheckHarness::frameStep(s.m, 0);
    if (!(s.rivalHP() < 100)) return "translation sweep missed";
    return std::nullopt;
}

Failure midStepTranslation()
{
    PlayScene s;
    s.scene.adopt(BotKind::wedge, true);
    s.scene.adopt(BotKind::dropforge, false);
    testPlace(s.m, {400, 277}, {490, 371.5}, 0, 0);
    testForceWeapon(s.m, true, false);
    // The jump is 120 long, from y 277 to 397, and the rival's y of 371.5 lies between the two.
    // The hit falls partway through the move, so testing the end position alone is not enough.
    s.m.player().setPosition({400, 277 + 120});
    s.velocities({0, 95}, {0, 0});
    s.space();
    SelfCheckHarness::frameStep(s.m, 0);
    if (!(s.rivalHP() < 100)) return "mid-step translation missed";
    return std::nullopt;
}

namespace {

// Every call builds a new scene, so both speeds start from the same state. A missing body gives 0,
// which shiftRatio then rejects through its lower bound on the base speed.
double driveSpeed(ModifierFlags modifiers)
{
    PlayScene s;
    SelfCheckHarness::press(s.m, KeyCode::w, "w", modifiers);
    SelfCheckHarness::frameStep(s.m, 0.05);
    const auto* body = s.m.player().physicsBody();
    return body ? std::hypot(body->velocity.dx, body->velocity.dy) : 0;
}

} // namespace

Failure shiftRatio()
{
    const double base = driveSpeed(0);
    // A base of 0 gives a ratio of 0 instead of a division by zero. The ratio may lie between 1.43
    // and 1.47: a base of 50 needs a boosted speed from 71.5 to 73.5.
    const double ratio = base > 0 ? driveSpeed(shiftModifier) / base : 0;
    if (!(base > 40) || std::abs(ratio - 1.45) > 0.02) return "shift ratio " + number(ratio);
    return std::nullopt;
}

Failure bodyBump()
{
    PlayScene s;
    s.stage(BotKind::kilnjaw, BotKind::slagbar, {400, 350}, 0);
    testForceWeapon(s.m, false, false);
    // Ten steps of 0.05 cover half a second, so damage that builds up slowly from bodies pressed
    // together would show too.
    for (int i = 0; i < 10; ++i)
        testStrike(s.m, 0.05);
    if (s.m.player().hp != 100 || s.rivalHP() != 100) return "body bump damaged";
    return std::nullopt;
}

Failure spaceStrikes()
{
    PlayScene s;
    s.stage(BotKind::wedge, BotKind::keel, {400, 350}, 0);
    // The weapon starts off, unlike in the sweep rows, so the attack has to come from the key
    // press.
    testForceWeapon(s.m, false, false);
    s.velocities({0, 95}, {0, 0});
    s.space();
    SelfCheckHarness::frameStep(s.m, 0);
    if (!s.m.player().attacking || !(s.rivalHP() < 100)) return "space did not strike";
    return std::nullopt;
}

Failure phantomKeelTooth()
{
    PlayScene s;
    // The rival stands behind and to the right, at (61.5, -112.5) from the player. This is the
    // counterpart of drawnKeelTooth, where it stands 105 straight behind and must be hit.
    s.stage(BotKind::keel, BotKind::dropforge, {461.5, 187.5}, 0);
    testStrike(s.m, 0);
    if (s.rivalHP() != 100) return "phantom keel tooth " + number(s.rivalHP());
    return std::nullopt;
}

Failure drawnKeelTooth()
{
    PlayScene s;
    s.stage(BotKind::keel, BotKind::dropforge, {400, 195}, 0);
    testStrike(s.m, 0);
    if (!(s.rivalHP() < 100)) return "drawn keel tooth missed";
    return std::nullopt;
}

Failure keelCutters()
{
    auto cutters = WeaponHit::localCutters(BotKind::keel, 0);
    auto near = [&](Point target, double within) {
        for (Point p : cutters)
            if (std::hypot(p.x - target.x, p.y - target.y) <= within) return true;
        return false;
    };
    // The radii differ so that each test is the stricter one: no point may lie within 1 of the
    // absent tip, while the rear tooth needs a point within 0.5. Negative y is behind a machine at
    // heading 0.
    if (near({13.435, -47.435}, 1)) return "keel still samples an undrawn tip";
    if (!near({0, -53}, 0.5)) return "keel lost the drawn rear tooth";
    return std::nullopt;
}

Failure checkPlay()
{
    PlayScene scene;
    // A failure on the shared scene returns at once, before any of the separate scenes is built.
    if (Failure failure =
            firstFailure(scene, {backdrop, playfield, liveDrum, cooldown, pause, rematch, sameStepDraw}))
        return failure;
    return firstFailure({airHit, stationaryWedgeThenNose, translationSweep, midStepTranslation, shiftRatio,
                         bodyBump, spaceStrikes, phantomKeelTooth, drawnKeelTooth, keelCutters});
}

} // namespace clanktide::SelfCheck
