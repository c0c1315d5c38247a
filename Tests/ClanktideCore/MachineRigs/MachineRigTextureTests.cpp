#include "ClanktideCore/Machines/ModelRig.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The rig's sprite shows its render straight from the GPU: one texture for the rig's life.

using namespace clanktide;
using platform::graphics::Bitmap;

TEST(MachineRigTexture, TheSpriteAndItsShadowKeepOneTextureWhileThePixelsChange)
{
    ModelRig::setServices(RigServices::standard(CLANKTIDE_RIG_WORKSHOP));
    auto rig = ModelRig::make(BotKind::compass, 1.5);
    ASSERT_NE(rig, nullptr);
    rig->pose(0, 0, 0, 0, 0, true);
    const auto texture = rig->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->image().isEmpty()) << "no read-back into the texture";
    EXPECT_EQ(rig->shadow()->texture(), texture);
    const Bitmap ahead = platform::render::Renderer3D::shared().readBack(rig->output());

    rig->pose(1.2, 0, 0, 0, 0, true);
    EXPECT_EQ(rig->texture(), texture);
    EXPECT_EQ(rig->shadow()->texture(), texture);
    const Bitmap turned = platform::render::Renderer3D::shared().readBack(rig->output());
    EXPECT_NE(turned, ahead);

    // A 2-D frame of the rig shows the turned render, not the first: the sprite, set upright and
    // scaled to the render's width, puts render column x at frame column x.
    const double k = turned.width() / rig->size().width;
    auto scene = platform::scene::Scene::make({double(turned.width()), rig->size().height * k});
    scene->setBackgroundColor(platform::graphics::Color::clear());
    rig->setZRotation(0);
    rig->setScale(k);
    rig->setPosition({scene->size().width / 2, scene->size().height / 2});
    rig->shadow()->setHidden(true);
    scene->addChild(rig);
    platform::render::Renderer renderer;
    const Bitmap shown = renderer.snapshot(*scene, turned.width(), int(std::lround(scene->size().height)));
    int covered = 0, agree = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // The sprite stretches the square render over its taller rectangle.
            const int ry = std::min(turned.height() - 1, int((y + 0.5) * turned.height() / shown.height()));
            const bool machine = turned.at(x, ry).a == 255;
            covered += machine;
            agree += machine && shown.at(x, y).a > 200;
        }
    EXPECT_GT(covered, 500);
    EXPECT_GT(agree, covered * 9 / 10);
    ModelRig::setServices(std::nullopt);
}
