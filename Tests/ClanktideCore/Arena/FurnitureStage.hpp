/*
 * Builds a scene of hazard nodes at the positions HazardLayout gives for one world size and sets
 * their animation to a chosen moment. The constructor hangs the furniture under one world node,
 * which goes into the scene after the optional backdrop, and ends with a pose at time zero. Later
 * calls to pose change only the hammers, screws and saw blade; the combs, skill file and frame
 * keep what the constructor gave them.
 */
#pragma once

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/FrameStripe.hpp"
#include "ClanktideCore/Arena/RailScrew.hpp"
#include "ClanktideCore/Arena/SkillFile.hpp"
#include "ClanktideCore/Arena/SpikeComb.hpp"
#include "ClanktideCore/Arena/WallSaw.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "Platform/Scene/Scene.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace arena_test {

// The arena's furniture laid out for a world size, as the match lays it out, on a plain floor or over
// the arena's backdrop, and posed as a fight slice poses it.
struct FurnitureStage {
    // Length of one hammer cycle in seconds; pose wraps each hammer's own time to it.
    static constexpr double cycle = 1.65;

    std::shared_ptr<platform::scene::Scene> scene;
    std::shared_ptr<platform::scene::Node> world = platform::scene::Node::make();
    std::vector<std::shared_ptr<clanktide::CornerHammer>> hammers;
    std::vector<std::shared_ptr<clanktide::RailScrew>> screws;
    std::vector<std::shared_ptr<clanktide::SpikeComb>> combs;
    std::shared_ptr<clanktide::WallSaw> saw = clanktide::WallSaw::make();
    std::shared_ptr<clanktide::SkillFile> skill = clanktide::SkillFile::make();
    std::shared_ptr<platform::scene::CropNode> frame;

    // Stays null unless the stage is built with overBackdrop.
    std::shared_ptr<clanktide::ArenaBackdrop> backdrop;

    explicit FurnitureStage(platform::geometry::Size size, bool overBackdrop = false)
        : scene(platform::scene::Scene::make(size)), frame(clanktide::FrameStripe::make(size))
    {
        using namespace clanktide;
        scene->setBackgroundColor(platform::graphics::Color::rgb8(38, 41, 45));
        if (overBackdrop) backdrop = ArenaBackdrop::install(*scene);
        scene->addChild(world);
        for (const auto& anchor : HazardLayout::hammers(size)) {
            auto hammer = CornerHammer::make();
            hammer->layout(anchor.pivot, anchor.heading);
            world->addChild(hammer);
            hammers.push_back(hammer);
        }
        for (const auto& center : HazardLayout::screwCenters(size)) {
            auto screw = RailScrew::make();
            screw->setPosition(center);
            world->addChild(screw);
            screws.push_back(screw);
        }
        for (const auto& row : HazardLayout::spikeRows(size)) {
            auto comb = SpikeComb::make(row);
            world->addChild(comb);
            combs.push_back(comb);
        }
        saw->layout(size);
        world->addChild(saw);
        skill->setPosition({size.width * 0.5, size.height * 0.5});
        world->addChild(skill);
        // The frame stripe hangs in the tree but starts hidden, so a test that wants it drawn has
        // to unhide it.
        frame->setHidden(true);
        world->addChild(frame);
        pose(0, 0);
    }

    // The hammers staggered over their cycle from `hammerTime`, the screws and the saw at `time`.
    void pose(double hammerTime, double time)
    {
        const int n = int(hammers.size());
        // Spreads the hammers evenly over the cycle: with four of them the offsets are 0, 0.4125,
        // 0.825 and 1.2375 s, and fmod brings a sum past 1.65 back to the start.
        for (int i = 0; i < n; ++i)
            hammers[i]->apply(std::fmod(hammerTime + i * cycle / n, cycle), time);
        for (auto& screw : screws)
            screw->apply(time);
        // Two full turns a second in the negative direction, so time 0.25 gives -π, half a turn.
        saw->blade()->setZRotation(-4 * std::numbers::pi * time);
    }
};

} // namespace arena_test
