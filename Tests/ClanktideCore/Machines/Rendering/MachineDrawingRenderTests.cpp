#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Node;
using platform::scene::Scene;

namespace {

// A machine drawn into a node of its own at `at`, with its plates lit for that spot.
std::shared_ptr<Node> drawnAt(BotKind kind, double detail, Point at, DrawnMachine* handles = nullptr)
{
    auto machine = Node::make();
    machine->setPosition(at);
    DrawnMachine drawn = MachineDrawing::draw(*machine, kind, detail, std::nullopt);
    for (const auto& lit : MetalFace::lightingNodes(*machine))
        if (auto* plate = lit->as<WorldLitPlate>()) plate->updateLighting();
    if (handles) *handles = std::move(drawn);
    return machine;
}

class MachineDrawingRender : public ::testing::Test {
protected:
    MachineDrawingRender()
    {
        renderer.shaders().setFailureHandler(
            [this](const platform::render::ShaderFailure& f) { failures += f.log; });
    }

    Renderer renderer;
    std::string failures;
};

} // namespace

// With CLANKTIDE_DRAWING_SHEET set to a folder, writes the fifteen machines at the arena's and the
// garage's detail as sheets there, to be looked at.
TEST_F(MachineDrawingRender, SheetOfTheFifteen)
{
    const char* folder = std::getenv("CLANKTIDE_DRAWING_SHEET");
    if (!folder) GTEST_SKIP() << "set CLANKTIDE_DRAWING_SHEET to write the sheets";
    for (double detail : {1.5, 3.0}) {
        const double cell = 110 * detail;
        auto scene = Scene::make({cell * 5, cell * 3});
        scene->setBackgroundColor(Color::rgb(0.16, 0.17, 0.18));
        for (BotKind kind : BotKind::allCases()) {
            int i = int(kind.index());
            scene->addChild(drawnAt(kind, detail, {cell * (i % 5 + 0.5), cell * (2 - i / 5 + 0.45)}));
        }
        Bitmap image = renderer.snapshot(*scene, int(cell * 5), int(cell * 3));
        platform::graphics::writePng(image, std::string(folder) + "/machines-" +
                                                std::to_string(int(detail * 10)) + ".png");
    }
    EXPECT_EQ(failures, "");
}
