#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"
#include "ClanktideCore/Match/HeadlessMatch.hpp"

#include <memory>

namespace clanktide::SelfCheck {

// Whole scenes stepped with keys: damage, cooldown, pause, rematch, a same-step draw, sweeps along
// a translation, the boost ratio and the keel's drawn teeth.
Failure checkPlay();

// The rows, in the order the check runs them; the scenario tests of the match systems call them.
// A 900 × 700 scene, kilnjaw against slagbar.
struct PlayScene {
    PlayScene();
    // The matchup; the player at (400, 300) facing up, the rival placed.
    void stage(BotKind player, BotKind rival, platform::geometry::Point rivalAt, double rivalHeading);
    void velocities(platform::geometry::Vector player, platform::geometry::Vector rival);
    void space();
    double rivalHP() const;

    std::unique_ptr<HeadlessMatch> run;
    ArenaScene& scene;
    Match& m;
};

// On one scene, each continuing the one before.
Failure backdrop(PlayScene& s);
Failure playfield(PlayScene& s);
Failure liveDrum(PlayScene& s);
Failure cooldown(PlayScene& s);
Failure pause(PlayScene& s);
Failure rematch(PlayScene& s);
Failure sameStepDraw(PlayScene& s);
// Each on a scene of its own.
Failure airHit();
Failure stationaryWedgeThenNose();
Failure translationSweep();
Failure midStepTranslation();
Failure shiftRatio();
Failure bodyBump();
Failure spaceStrikes();
Failure phantomKeelTooth();
Failure drawnKeelTooth();
Failure keelCutters();

} // namespace clanktide::SelfCheck
