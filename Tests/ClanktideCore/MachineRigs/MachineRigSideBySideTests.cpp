#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numbers>

// Every machine's 2-D drawing beside its rig, both as the arena draws them (the same node, the same
// scale), for the person who decides which rigs ship. Written for a look, not compared.

using namespace clanktide;
using platform::scene::Scene;

namespace {

constexpr double detail = 1.5;
// One machine's cell, points.
constexpr double cell = 200;

std::shared_ptr<BotNode> machine(BotKind kind, double heading, platform::geometry::Point at)
{
    auto node = BotNode::make(kind, detail, true);
    node->setPosition(at);
    node->setZRotation(heading);
    node->resetVisualMotion();
    node->advance(0);
    return node;
}

// Five machines a row, each as a pair: the drawing on the left, the rig on the right; the lower
// three rows show them turned by 2π/3.
void writeSheet(GraphicsQuality quality, double scale, const std::string& name)
{
    RigServices services = RigServices::standard(CLANKTIDE_RIG_WORKSHOP);
    services.quality = [quality] { return quality; };
    // A second between any two poses: the throttle never holds back the turned machines' renders.
    services.clock = [now = 0.0]() mutable { return now += 1; };
    ModelRig::setServices(services);
    platform::render::Renderer renderer;
    auto scene = Scene::make({cell * 10, cell * 6});
    scene->setBackgroundColor(Palette::graphite());
    int rigs = 0;
    for (int set = 0; set < 2; ++set)
        for (BotKind kind : BotKind::allCases()) {
            const int i = int(kind.index());
            const double heading = set ? 2 * std::numbers::pi / 3 : 0;
            const double y = cell * (5 - set * 3 - i / 5 + 0.5);
            for (bool rigged : {false, true}) {
                MachineRig::setRigsEnabled(rigged);
                auto node = machine(kind, heading, {cell * (2 * (i % 5) + rigged + 0.5), y});
                rigs += rigged && node->rig3D() != nullptr;
                scene->addChild(node);
            }
        }
    MachineRig::setRigsEnabled(true);
    const auto path = std::filesystem::path(CLANKTIDE_TEST_OUTPUT) / "rigs" / name;
    std::filesystem::create_directories(path.parent_path());
    platform::graphics::writePng(
        renderer.snapshot(*scene, int(cell * 10 * scale), int(cell * 6 * scale), scale), path.string());
    std::printf("side by side: %s\n", path.c_str());
    ModelRig::setServices(std::nullopt);
    EXPECT_EQ(rigs, 30) << "every machine of the workshop shows as a rig";
}

} // namespace

TEST(MachineRigSideBySide, WritesTheSheet)
{
    writeSheet(GraphicsQuality::balanced, 1, "side-by-side.png");
    writeSheet(GraphicsQuality::high, 2, "side-by-side-high.png");
}
