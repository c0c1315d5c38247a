/*
 * Plays each gear, the weapon latch and the pickups as short scripts on one shared scene: set up a
 * round, press a key, let time pass, then compare HP, condition texts or positions with fixed
 * bounds. Most rows start with stand(), which gives them a new round. slugThrow and rearm instead
 * go on from the row before them, so the order in run() is part of the test. Waits on the specials
 * clock count steps of 1/120 s, so 60 steps are half a second.
 */
#include "ClanktideCore/Checks/SpecialCheck.hpp"

#include "ClanktideCore/Arena/SkillFile.hpp"
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/SceneTestHooks.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace clanktide::SpecialCheck {

using platform::geometry::Point;
using SelfCheck::Failure;
using SelfCheck::number;
using namespace platform::shell;
namespace Harness = SelfCheckHarness;

namespace {

constexpr double pi = std::numbers::pi;
constexpr Point playerSpot{610, 390};
// Where the pickup housing is parked while a gear is measured.
constexpr Point housingAside{990, 685};
// The floor saws follow one schedule on every run.
constexpr std::uint64_t floorSawSeed = 12345;

} // namespace

// The two references point into the match that run owns, so run has to be initialised first, as
// its place in the struct ensures.
GearScene::GearScene() : run(Harness::scene({1200, 800}, floorSawSeed)), scene(run->scene()), m(scene.match())
{
}

// Parking the housing and placing the machines come after the reset, so the script's own positions
// are the ones that count. A negative gap puts the rival below the player, and a gap of 0 puts
// both on one spot until the row moves them.
void GearScene::stand(BotKind machine, double gap)
{
    scene.adopt(machine, true);
    scene.adopt(BotKind::rivet, false);
    scene.resetSim(false);
    if (auto housing = scene.childNode("//skill-file")) housing->setPosition(housingAside);
    testPlace(m, playerSpot, {playerSpot.x, playerSpot.y + gap}, machine == BotKind::keel ? pi : 0, 0);
}

void GearScene::special() { Harness::tap(m, KeyCode::e, "e"); }
void GearScene::space() { Harness::tap(m, KeyCode::space, " "); }
void GearScene::advance(double seconds) { Harness::advance(m, seconds); }
void GearScene::steps(long count) { Harness::advanceSteps(m, count); }
BotNode& GearScene::rival() const { return m.opponent(); }
double GearScene::rivalHP() const { return m.opponent().hp; }

std::string GearScene::opponentCondition() const
{
    // No condition becomes an empty text, which begins with none of the prefixes, so the recovery
    // tests read it as recovered.
    return scene.hudSnapshot().opponentCondition.value_or("");
}

std::string GearScene::playerCondition() const { return scene.hudSnapshot().playerCondition.value_or(""); }

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A big jump of the match clock, taken by the specials in one step.
void jump(GearScene& s, double seconds)
{
    // Clock and specials move by the same amount; the frame of 0 s then resolves contacts without
    // adding time.
    s.m.state.match.simTime += seconds;
    updateSpecials(s.m, seconds);
    Harness::frameStep(s.m, 0);
}

} // namespace

Failure loadoutDistribution()
{
    // Each machine adds one, so the expected counts sum to 15. Comparing whole maps also catches a
    // gear that is missing or not expected.
    std::map<BattleGear::Value, int> counts;
    for (BotKind kind : BotKind::allCases())
        ++counts[kind.gear()];
    const std::map<BattleGear::Value, int> expected{
        {BattleGear::flame, 3}, {BattleGear::missiles, 2}, {BattleGear::shock, 2},  {BattleGear::malware, 1},
        {BattleGear::laser, 1}, {BattleGear::hook, 1},     {BattleGear::weight, 1}, {BattleGear::net, 1},
        {BattleGear::oil, 1},   {BattleGear::saw, 1},      {BattleGear::drone, 1}};
    if (counts != expected) return "loadout distribution";
    return std::nullopt;
}

// Gear fired with E --------------------------------------------------------------------------

Failure twinMissiles(GearScene& s)
{
    // The hit has to take 14 HP within 0.6 s. The second press comes right after, and 0.25 s later
    // the HP must be unchanged, which shows that the cooldown held.
    s.stand(BotKind::slagbar, 160);
    s.special();
    s.steps(72);
    if (std::abs(s.rivalHP() - 86) > 0.1) return "twin missiles HP " + number(s.rivalHP());
    s.special();
    s.steps(30);
    if (std::abs(s.rivalHP() - 86) > 0.1) return "missile cooldown";
    return std::nullopt;
}

Failure shockWave(GearScene& s)
{
    // The rival must be offline and hurt after 0.6 s, and no longer offline 5 s after that.
    s.stand(BotKind::brasscap, 150);
    s.special();
    s.steps(72);
    if (!startsWith(s.opponentCondition(), "OFFLINE") || !(s.rivalHP() < 100)) return "shock wave contact";
    s.steps(600);
    if (startsWith(s.opponentCondition(), "OFFLINE")) return "shock recovery";
    return std::nullopt;
}

Failure malware(GearScene& s)
{
    // The samples fall at 0.5 s, 2.5 s and 12.5 s after the press: offline, then inverted, then
    // inverted no more.
    s.stand(BotKind::mandible, 150);
    s.special();
    s.steps(60);
    if (!startsWith(s.opponentCondition(), "OFFLINE")) return "malware first phase";
    s.steps(240);
    if (!startsWith(s.opponentCondition(), "INVERTED")) return "malware inversion";
    s.steps(1200);
    if (startsWith(s.opponentCondition(), "INVERTED")) return "malware recovery";
    return std::nullopt;
}

Failure meltLaser(GearScene& s)
{
    s.stand(BotKind::razorwake, 160);
    s.special();
    s.steps(84);
    // Damage alone is not enough: the rival must also carry the hole's node after 0.7 s.
    if (!(s.rivalHP() < 97) || !s.rival().childNode("melt-hole")) return "laser armor damage";
    return std::nullopt;
}

Failure harpoon(GearScene& s)
{
    s.stand(BotKind::keel, 160);
    s.special();
    s.steps(60);
    if (!startsWith(s.opponentCondition(), "HOOKED")) return "harpoon latch";
    // The rival stands above the player, so being reeled in shows as a smaller y after one full
    // frame of 0.1 s.
    double y = s.rival().position().y;
    Harness::frameStep(s.m, 0.1);
    if (!(s.rival().position().y < y)) return "harpoon reel";
    s.steps(1200);
    if (startsWith(s.opponentCondition(), "HOOKED")) return "harpoon release";
    return std::nullopt;
}

// Stepping stops at the first step that moves the rival's HP, so an early hit is measured at once.
Failure bunkerBuster(GearScene& s)
{
    s.stand(BotKind::dropforge, 160);
    s.special();
    // The wait is at most 96 steps, or 0.8 s. The slug must cost 36 HP and leave at least one wear
    // panel hidden.
    for (int i = 0; i < 96 && s.rivalHP() == 100; ++i)
        s.steps(1);
    bool shed = false;
    for (const auto& panel : s.rival().wearPanels())
        shed = shed || panel->isHidden();
    if (std::abs(s.rivalHP() - 64) > 0.1 || !shed) return "critical slug or armor shedding";
    return std::nullopt;
}

Failure slugThrow(GearScene& s)
{
    // Needs the scene just as bunkerBuster left it, stopped at the step of the hit, so that the
    // throw still lies ahead. More than 70 upwards is away from the player.
    double y = s.rival().position().y;
    Harness::frameStep(s.m, 0.35);
    if (!(s.rival().position().y > y + 70)) return "critical slug must throw the target backward";
    return std::nullopt;
}

Failure captureNet(GearScene& s)
{
    s.stand(BotKind::jackknife, 160);
    s.special();
    s.steps(72);
    if (!startsWith(s.opponentCondition(), "TANGLED")) return "net impact";
    return std::nullopt;
}

Failure oilSlick(GearScene& s)
{
    // With -45 the rival starts behind the player, who faces up. After 102 steps both machines
    // must be skidding.
    s.stand(BotKind::wedge, -45);
    s.special();
    s.advance(0.85);
    if (!startsWith(s.opponentCondition(), "SKIDDING") || !startsWith(s.playerCondition(), "SKIDDING"))
        return "slick affects both slots";
    return std::nullopt;
}

// The vertical saw's cut adds up over broken contact and splits the rival at its end.
Failure verticalSaw(GearScene& s)
{
    s.stand(BotKind::sawbridge, 0);
    // The distance is worked out after stand(), because the reach belongs to the machine just
    // adopted.
    const Point rivalAt{playerSpot.x, playerSpot.y + 0.84 * s.m.player().touchReach()};
    testPlace(s.m, playerSpot, rivalAt, 0, 0);
    s.special();
    // Contact lasts 372 steps, breaks for 14 while the rival is 180 to the side, then lasts 538
    // more. At 910 steps of contact the match must still run, and 7 steps later it must be over.
    // Counting the break as contact would end it too early, and starting again after the break
    // would end it too late.
    s.advance(3.1);
    s.rival().setPosition({rivalAt.x + 180, rivalAt.y});
    s.advance(0.12);
    s.rival().setPosition(rivalAt);
    s.advance(4.48);
    if (s.m.state.match.matchOver) return "saw accumulated broken contact";
    s.advance(0.06);
    if (!s.m.state.match.matchOver || !s.rival().isHidden()) return "saw split";
    return std::nullopt;
}

Failure attackDrone(GearScene& s)
{
    s.stand(BotKind::kilnjaw, 195);
    s.special();
    s.advance(12.2);
    if (!(s.rivalHP() < 93)) return "drone attack";
    // The drone has to be gone by now, so the HP must stay exactly equal over the next 2 s.
    double hp = s.rivalHP();
    s.advance(2);
    if (s.rivalHP() != hp) return "drone expiry";
    return std::nullopt;
}

// The weapon latch and re-arming -------------------------------------------------------------

Failure spinnerLatch(GearScene& s)
{
    s.stand(BotKind::slagbar, 400);
    // The tap releases Space at once, so an attack still on after 0.2 s comes from the latch and
    // not from a held key. The second tap must switch it off.
    s.space();
    Harness::frameStep(s.m, 0.2);
    if (!s.m.player().attacking) return "spinner latch";
    s.space();
    Harness::frameStep(s.m, 0.1);
    if (s.m.player().attacking) return "spinner toggle off";
    return std::nullopt;
}

Failure sawSweeps(GearScene& s)
{
    s.stand(BotKind::sawbridge, 400);
    s.space();
    int sweeps = 0;
    // 360 frames make 3 s. A drop from above 0.9 to below 0.1 within one frame can only be the
    // phase starting over; at 1.1 s a sweep, two of those fit.
    for (int round = 0; round < 360; ++round) {
        double before = s.m.player().weaponAngle;
        // Put back before each frame, so the rival cannot wander into the saws and disturb the
        // count.
        s.rival().setPosition({210, 200});
        Harness::frameStep(s.m, 1.0 / 120);
        if (before > 0.9 && s.m.player().weaponAngle < 0.1) ++sweeps;
    }
    if (sweeps <= 1 || !s.m.player().attacking) return "tap must sustain multiple saw sweeps";
    return std::nullopt;
}

// On the same scene: a hard hit from the wall saw shuts the weapon until Space is pressed again.
Failure rearm(GearScene& s)
{
    auto saw = s.scene.childNode("//wall-saw");
    if (!saw) return "missing hazard for rearm test";
    // Relies on the weapon that sawSweeps left running. The player is set right on the wall saw,
    // so a single frame is enough for the hit.
    testPlace(s.m, saw->position(), playerSpot, 0, 0);
    Harness::frameStep(s.m, 1.0 / 60);
    if (s.playerCondition() != "SPACE TO REARM") return "hard hit must interrupt primary";
    // Moved off the saw, so that no second hit can be what keeps the weapon off during the next
    // 0.1 s.
    testPlace(s.m, playerSpot, {230, 220}, 0, 0);
    Harness::frameStep(s.m, 0.1);
    if (s.m.player().attacking) return "interrupted primary restarted without input";
    s.space();
    Harness::frameStep(s.m, 0.1);
    if (!s.m.player().attacking) return "one press must rearm after a hit";
    return std::nullopt;
}

// Desktop pickups ------------------------------------------------------------------------------

Failure pickupEffects(GearScene& s)
{
    const struct {
        DesktopPickup pickup;
        std::string_view condition;
        bool onPlayer;
    } rows[] = {{DesktopPickup::clutter, "FILE CLUTTER", false},
                {DesktopPickup::xp, "XP SLOW", false},
                {DesktopPickup::cage, "CAGED", false},
                {DesktopPickup::malware, "OFFLINE", false},
                {DesktopPickup::power, "OVERDRIVE", true}};
    for (auto row : rows) {
        // A new round for each pickup keeps one effect from passing as the next. Only power acts
        // on the player; the other four show on the rival.
        s.stand(BotKind::wedge, 300);
        testCollect(s.m, row.pickup);
        if (!startsWith(row.onPlayer ? s.playerCondition() : s.opponentCondition(), row.condition))
            return "pickup " + std::string(row.pickup.rawValue());
    }
    return std::nullopt;
}

Failure floorPickup(GearScene& s)
{
    if (!s.scene.childNodeAs<SkillFile>("//skill-file")) return "missing floor pickup";
    return std::nullopt;
}

Failure pickupCycle(GearScene& s)
{
    s.stand(BotKind::sawbridge, 300);
    auto housing = s.scene.childNode("//skill-file");
    // This is the parked spot from stand(). The lookup above needs the housing to exist, which
    // floorPickup has tested just before in the list.
    Point before = housing->position();
    jump(s, 9.1);
    if (!(distance(housing->position(), before) > 50) || housing->isHidden())
        return "timed pickup relocation";
    // Collecting hides the housing and starts the shield; after 12.1 s it must be back, more than
    // 50 from the player.
    testCollect(s.m, DesktopPickup::shield);
    if (!housing->isHidden() || !(s.scene.hudSnapshot().shieldSecondsRemaining > 0))
        return "contact pickup activation";
    jump(s, 12.1);
    if (housing->isHidden() || !(distance(housing->position(), s.m.player().position()) > 50))
        return "pickup respawn clearance";
    return std::nullopt;
}

Failure run()
{
    // Needs no scene, so a wrong loadout is reported before one is built.
    if (Failure failure = loadoutDistribution()) return failure;
    GearScene scene;
    return SelfCheck::firstFailure(scene,
                                   {twinMissiles, shockWave, malware, meltLaser, harpoon, bunkerBuster,
                                    slugThrow, captureNet, oilSlick, verticalSaw, attackDrone, spinnerLatch,
                                    sawSweeps, rearm, pickupEffects, floorPickup, pickupCycle});
}

} // namespace clanktide::SpecialCheck
