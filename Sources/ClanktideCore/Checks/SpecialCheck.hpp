#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"
#include "ClanktideCore/Match/HeadlessMatch.hpp"

#include <memory>
#include <string>

// Every special gear fired with E on one real scene, the weapon latch and re-arming, and the
// desktop pickups.
namespace clanktide::SpecialCheck {

SelfCheck::Failure run();

// The rows, in the order the check runs them; the scenario tests of the special gear call them.
using SelfCheck::Failure;

// The check's one 1200 × 800 scene, its floor saws on a fixed schedule.
struct GearScene {
    GearScene();
    // The machine against rivet in a new round, the pickup housing out of the way, the player at
    // (610, 390) facing up (the keel its tail up) and the rival `gap` above it.
    void stand(BotKind machine, double gap);
    // E and Space, pressed and released.
    void special();
    void space();
    // The specials alone, in steps of 1/120 s.
    void advance(double seconds);
    void steps(long count);
    BotNode& rival() const;
    double rivalHP() const;
    std::string opponentCondition() const;
    std::string playerCondition() const;

    std::unique_ptr<HeadlessMatch> run;
    ArenaScene& scene;
    Match& m;
};

// How the fifteen machines share the eleven gears.
Failure loadoutDistribution();
Failure twinMissiles(GearScene& s);
Failure shockWave(GearScene& s);
Failure malware(GearScene& s);
Failure meltLaser(GearScene& s);
Failure harpoon(GearScene& s);
// Stepping stops at the first step that moves the rival's HP.
Failure bunkerBuster(GearScene& s);
// Continues it: the slug throws the rival backwards.
Failure slugThrow(GearScene& s);
Failure captureNet(GearScene& s);
Failure oilSlick(GearScene& s);
Failure verticalSaw(GearScene& s);
Failure attackDrone(GearScene& s);
Failure spinnerLatch(GearScene& s);
Failure sawSweeps(GearScene& s);
// Continues the saw's scene: the wall saw's hit and re-arming.
Failure rearm(GearScene& s);
Failure pickupEffects(GearScene& s);
Failure floorPickup(GearScene& s);
Failure pickupCycle(GearScene& s);

} // namespace clanktide::SpecialCheck
