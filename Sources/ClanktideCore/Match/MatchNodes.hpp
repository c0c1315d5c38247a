#pragma once

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/FlamePresentation.hpp"
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"
#include "ClanktideCore/Arena/ImpactEffects.hpp"
#include "ClanktideCore/Arena/RailScrew.hpp"
#include "ClanktideCore/Arena/SkillFile.hpp"
#include "ClanktideCore/Arena/SpikeComb.hpp"
#include "ClanktideCore/Arena/WallSaw.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/HPPlate.hpp"
#include "ClanktideCore/Match/MatchState.hpp"
#include "Platform/Scene/CameraNode.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <array>
#include <memory>
#include <vector>

namespace clanktide {

// The nodes the match's systems drive. The machines and shadows are replaced whole when a side
// changes machine, so systems look them up here again after anything that can call out.
struct MatchNodes {
    BySlot<std::shared_ptr<BotNode>> machines;
    // Each machine's contact shadow, player then rival.
    BySlot<platform::scene::NodePtr> shadows;

    // scene → projectionRoot → projectionRotation → world
    platform::scene::NodePtr projectionRoot;
    platform::scene::NodePtr projectionRotation;
    platform::scene::NodePtr world;
    std::shared_ptr<platform::scene::CameraNode> arenaCamera;
    std::shared_ptr<ArenaBackdrop> backdrop;
    std::shared_ptr<platform::scene::SpriteNode> scrim;

    std::shared_ptr<SkillFile> skill;
    std::shared_ptr<ImpactEffects> impactEffects;
    std::shared_ptr<FlamePresentation> flamePresentation;
    std::vector<std::shared_ptr<CornerHammer>> hammers;
    std::vector<std::shared_ptr<RailScrew>> screws;
    std::vector<std::shared_ptr<SpikeComb>> spikeCombs;
    std::shared_ptr<WallSaw> saw;
    std::vector<std::shared_ptr<FloorSawPresentation>> floorSawNodes;
    std::vector<std::shared_ptr<platform::scene::SpriteNode>> tireMarks;
    platform::scene::NodePtr frameNode;

    // The in-scene HUD, built by the HUD's construction; null until then.
    std::shared_ptr<HPPlate> leftPlate;
    std::shared_ptr<HPPlate> rightPlate;
    std::shared_ptr<platform::scene::ShapeNode> timerPlate;
    std::shared_ptr<platform::scene::LabelNode> eyebrow;
    std::shared_ptr<platform::scene::LabelNode> digits;
    std::shared_ptr<platform::scene::SpriteNode> veil;
    platform::scene::NodePtr banner;
    std::shared_ptr<platform::scene::LabelNode> bannerTitle;
    std::shared_ptr<platform::scene::LabelNode> bannerBody;
    std::shared_ptr<platform::scene::LabelNode> bannerHint;
    std::shared_ptr<platform::scene::LabelNode> quitLabel;
    std::shared_ptr<platform::scene::LabelNode> rosterLabel;
};

} // namespace clanktide
