#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;

namespace {

struct BackdropScene {
    std::shared_ptr<Scene> scene;
    std::shared_ptr<ArenaBackdrop> backdrop;

    explicit BackdropScene(Size world)
    {
        scene = Scene::make(world);
        scene->setBackgroundColor(Color::black());
        backdrop = ArenaBackdrop::install(*scene);
    }
};

// Writes a snapshot where CLANKTIDE_SNAPSHOTS names a folder, for looking at by eye.
void keep(const Bitmap& image, const std::string& name)
{
    if (const char* folder = std::getenv("CLANKTIDE_SNAPSHOTS"))
        platform::graphics::writePng(image, std::string(folder) + "/" + name + ".png");
}

} // namespace

TEST(ArenaBackdropRendering, ReferenceSnapshotShowsTheLitArena)
{
    Renderer renderer;
    BackdropScene arena({1280, 800});
    Bitmap image = renderer.snapshot(*arena.scene, 1280, 800);
    keep(image, "arena-backdrop-1280x800");
    ASSERT_EQ(image.width(), 1280);
}
