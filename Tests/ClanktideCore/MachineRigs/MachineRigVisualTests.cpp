#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace clanktide;

namespace {

const std::filesystem::path outputFolder = std::filesystem::path(CLANKTIDE_TEST_OUTPUT) / "rigs";

RigServices at(GraphicsQuality quality)
{
    RigServices s = RigServices::standard();
    s.quality = [quality] { return quality; };
    return s;
}

} // namespace

TEST(MachineRigVisual, EveryMachineRendersToPng)
{
    std::filesystem::create_directories(outputFolder);
    ModelRig::setServices(at(GraphicsQuality::balanced));
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        auto rig = ModelRig::make(kind, 1.5);
        ASSERT_NE(rig, nullptr);
        rig->pose(0, 0, 0, 0, 0, true);
        ASSERT_NE(rig->texture(), nullptr);
        const auto& image = rig->texture()->image();
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                auto p = image.at(x, y);
                if (p.a < 250) continue;
                sum += (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255;
                ++count;
            }
        std::printf("%s mean %.3f\n", std::string(kind.rawValue()).c_str(), sum / count);
        platform::graphics::writePng(rig->texture()->image(),
                                     (outputFolder / (std::string(kind.rawValue()) + ".png")).string());
    }
    ModelRig::setServices(std::nullopt);
}
