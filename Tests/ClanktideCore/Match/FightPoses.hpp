#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <functional>
#include <vector>

namespace clanktide::testing {

// Where both machines stood as a slice reached its flames, so a fight can be replayed into other
// matches one system at a time.
struct FightPose {
    platform::geometry::Point at[2];
    double heading[2] = {0, 0};
    double weapon[2] = {0, 0};
};

// The poses of a chase fight of `slices` slices between two machines; a knockout is rematched at once.
inline std::vector<FightPose> recordFight(BotKind player, BotKind rival, std::uint64_t seed, int slices)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    options.player = player;
    options.rival = rival;
    HeadlessMatch run(options);
    ChasePilot pilot(seed);
    std::vector<FightPose> poses;
    std::function<void(FightStep)> observer = [&](FightStep step) {
        if (step != FightStep::flames) return;
        FightPose p;
        for (std::size_t i = 0; i < 2; ++i) {
            const BotNode& bot = *run.match().nodes.machines[i];
            p.at[i] = bot.position();
            p.heading[i] = bot.zRotation();
            p.weapon[i] = bot.weaponAngle;
        }
        poses.push_back(p);
    };
    run.match().stepObserver = &observer;
    for (int k = 0; k < slices; ++k) {
        if (run.match().state.match.matchOver) run.scene().resetSim(false);
        pilot.fly(run);
        run.frame(1.0 / 120);
    }
    run.match().stepObserver = nullptr;
    return poses;
}

// Stands both machines where the pose has them, at full HP so every slice counts, and moves the
// match clock on by one slice.
inline void replay(Match& m, const FightPose& p)
{
    for (std::size_t i = 0; i < 2; ++i) {
        BotNode& bot = *m.nodes.machines[i];
        bot.setPosition(p.at[i]);
        bot.setZRotation(p.heading[i]);
        bot.weaponAngle = p.weapon[i];
        bot.hp = 100;
        if (auto* body = bot.physicsBody()) body->velocity = {0, 0};
    }
    m.state.match.simTime += 1.0 / 120;
}

// The mean of every point of the polygons.
inline platform::geometry::Point meanPoint(const PolygonList& polygons)
{
    platform::geometry::Point sum{0, 0};
    double n = 0;
    for (const Polygon& p : polygons)
        for (platform::geometry::Point q : p) {
            sum.x += q.x;
            sum.y += q.y;
            ++n;
        }
    return {sum.x / n, sum.y / n};
}

} // namespace clanktide::testing
