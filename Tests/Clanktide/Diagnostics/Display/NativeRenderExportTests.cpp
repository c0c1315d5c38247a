/*
 * Builds small windows from solid colours, runs the native render export over them and checks
 * sampled pixels, scene records and written files. Three tests start from a fresh Fixture, whose
 * content view is the input: composite returns the picture in memory, while write leaves a PNG and
 * a JSON manifest side by side in a TemporaryFolder. Coordinates run from the bottom left, so at
 * scale 1 a point in the content view is also its pixel position. The last two tests take the
 * checkpoint background view by itself, for what it draws and for how it answers hit tests.
 */
#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Clanktide/Diagnostics/OwnedCheckpointBackground.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/BackdropView.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/Window.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

using namespace clanktide;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
using platform::shell::SceneView;
using platform::shell::View;
namespace fs = std::filesystem;

namespace {

// The scene gets the size of the view's frame, so one scene point covers one view point and the
// colour fills the view.
std::shared_ptr<SceneView> sceneView(Rect frame, Color background)
{
    auto view = std::make_shared<SceneView>(frame);
    auto scene = std::make_shared<platform::scene::Scene>(frame.size);
    scene->setBackgroundColor(background);
    view->presentScene(scene);
    return view;
}

std::shared_ptr<View> plainView(Rect frame, Color background)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(background);
    return view;
}

// The expected colour is premultiplied first, because that is the form the bitmap holds; each
// channel may then be off by 2 to allow for rounding.
bool near(Pixel p, Color c)
{
    Pixel q = Pixel::premultiplied(c);
    return std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2 &&
           std::abs(p.a - q.a) <= 2;
}

// A 400 × 300 window: a backdrop tint, a scene, a hidden scene, a plain view clipping a scene that
// half sticks out of it, and a scene outside the content.
struct Fixture {
    platform::shell::Window window{Rect(0, 0, 400, 300), platform::shell::borderlessWindow};
    std::shared_ptr<SceneView> red = sceneView({0, 0, 200, 150}, Color::rgb(1, 0, 0));
    std::shared_ptr<SceneView> hidden = sceneView({200, 0, 200, 150}, Color::rgb(0, 0, 1));
    // Covers x 200–400 and y 150–300 of the content, the top right quarter.
    std::shared_ptr<View> box = plainView({200, 150, 200, 150}, Color::rgb(0, 1, 0));
    // This frame is in the box's coordinates: (100, 75) there is (300, 225) in the content. The
    // scene would reach (500, 375), so the clip leaves only x 300–400 and y 225–300 of it.
    std::shared_ptr<SceneView> yellow = sceneView({100, 75, 200, 150}, Color::rgb(1, 1, 0));
    std::shared_ptr<SceneView> outside = sceneView({500, 500, 50, 50}, Color::rgb(1, 0, 1));

    Fixture()
    {
        // The window adds no colour of its own, so a pixel that no view draws can be expected to
        // have alpha 0.
        window.setBackgroundColor(Color::clear());
        window.setOpaque(false);
        View& content = *window.contentView();
        content.addSubview(std::make_shared<platform::shell::BackdropView>(Rect(0, 0, 400, 300)));
        content.addSubview(red);
        hidden->setHidden(true);
        content.addSubview(hidden);
        box->setMasksToBounds(true);
        box->addSubview(yellow);
        content.addSubview(box);
        content.addSubview(outside);
    }
    View& content() { return *window.contentView(); }
};

struct TemporaryFolder {
    TemporaryFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // that ends in them.
        std::string pattern = (fs::temp_directory_path() / "clanktide-export-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path); }
    // Counts direct entries only; a subfolder would count as one, whatever it held.
    int files() const { return int(std::distance(fs::directory_iterator(path), fs::directory_iterator())); }
    fs::path path;
};

std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(NativeRenderExport, ScenesAndViewsCompositeBackToFrontInTheirClips)
{
    Fixture f;
    auto picture = NativeRenderExport::composite(f.content());
    ASSERT_EQ(picture.image.width(), 400);
    ASSERT_EQ(picture.image.height(), 300);
    EXPECT_EQ(picture.backingScale, 1);
    EXPECT_EQ(picture.nativeSubtrees, 1) << "the box; the tint is left out";
    // Red and yellow only: the hidden scene and the one at (500, 500) leave no record. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(picture.scenes.size(), 2u);
    EXPECT_EQ(picture.scenes[0].viewClass, "SceneView");
    EXPECT_EQ(picture.scenes[0].frame, Rect(0, 0, 200, 150));
    EXPECT_EQ(picture.scenes[1].frame, Rect(300, 225, 200, 150)) << "its frame, not its clip";
    EXPECT_EQ(picture.scenes[1].pixelWidth, 200);

    const Bitmap& image = picture.image; // row 0 the bottom
    EXPECT_TRUE(near(image.at(50, 50), Color::rgb(1, 0, 0)));
    EXPECT_EQ(image.at(300, 50).a, 0) << "the hidden scene and the tint draw nothing";
    // Inside the box but left of x 300, where the yellow scene begins, so the box's own green
    // shows.
    EXPECT_TRUE(near(image.at(250, 200), Color::rgb(0, 1, 0)));
    EXPECT_TRUE(near(image.at(350, 250), Color::rgb(1, 1, 0))) << "the scene over its parent's bitmap";
    EXPECT_EQ(image.at(50, 250).a, 0) << "untouched pixels stay transparent";
}

TEST(NativeRenderExport, PausedFlagsComeBackAfterSuccessAndFailure)
{
    Fixture f;
    // The view and its scene have separate paused flags. Pausing the view in one pair and the
    // scene in the other shows that each flag returns to its own earlier value, rather than all
    // being set to running or all to paused.
    f.red->setPaused(true);
    f.yellow->scene()->setPaused(true);
    NativeRenderExport::composite(f.content());
    EXPECT_TRUE(f.red->isPaused());
    EXPECT_FALSE(f.red->scene()->isPaused());
    EXPECT_FALSE(f.yellow->isPaused());
    EXPECT_TRUE(f.yellow->scene()->isPaused());

    // A scene view presenting nothing fails the export after the others were frozen.
    f.content().addSubview(std::make_shared<SceneView>(Rect(0, 0, 10, 10)));
    // EXPECT_THROW could not check the message, hence the try block; ADD_FAILURE is reached only
    // if nothing was thrown.
    try {
        NativeRenderExport::composite(f.content());
        ADD_FAILURE() << "a scene view without a scene passed";
    } catch (const NativeRenderExport::Failure& failure) {
        EXPECT_STREQ(failure.what(), "Production scene view has no scene");
    }
    EXPECT_TRUE(f.red->isPaused());
    EXPECT_FALSE(f.red->scene()->isPaused());
    EXPECT_FALSE(f.yellow->isPaused());
    EXPECT_TRUE(f.yellow->scene()->isPaused());
}

TEST(NativeRenderExport, ViewsAloneAreNoPicture)
{
    platform::shell::Window window(Rect(0, 0, 200, 100), platform::shell::borderlessWindow);
    // The green view fills the window, so there is something to draw; the export still fails
    // because no scene is among the views.
    window.contentView()->addSubview(plainView({0, 0, 200, 100}, Color::rgb(0, 1, 0)));
    try {
        NativeRenderExport::composite(*window.contentView());
        ADD_FAILURE() << "no scene passed";
    } catch (const NativeRenderExport::Failure& failure) {
        EXPECT_STREQ(failure.what(), "Native export encoding failed");
    }
}

TEST(NativeRenderExport, WriteChecksTheNameFirstAndWritesThePictureAndItsManifest)
{
    Fixture f;
    TemporaryFolder folder;
    // In turn: no suffix, the right suffix in the wrong case, and the right suffix not at the end
    // of the name.
    for (const char* name : {"a.png", "a-native-render.PNG", "a-native-render.png.bak"}) {
        try {
            NativeRenderExport::write(f.content(), "s", (folder.path / name).string());
            ADD_FAILURE() << name;
        } catch (const NativeRenderExport::Failure& failure) {
            EXPECT_STREQ(failure.what(), "Export filename must end in -native-render.png");
        }
    }
    // The folder "no" does not exist and write does not create it. The name is valid, so the error
    // comes from the file system and is not a Failure.
    EXPECT_THROW(
        NativeRenderExport::write(f.content(), "s", (folder.path / "no/a-native-render.png").string()),
        std::system_error);
    ::setenv("CLANKTIDE_SOURCE_ROOT", "/nowhere/at/all", 1);
    // With the source root pointing nowhere, the export fails although name and folder are good.
    // The variable must be unset again before the successful write below.
    EXPECT_THROW(NativeRenderExport::write(f.content(), "s", (folder.path / "a-native-render.png").string()),
                 NativeRenderExport::Failure);
    ::unsetenv("CLANKTIDE_SOURCE_ROOT");
    // None of the five failed calls may leave anything behind, not even a picture without its
    // manifest.
    EXPECT_EQ(folder.files(), 0);

    const fs::path png = folder.path / "a-native-render.png";
    NativeRenderExport::write(f.content(), "bot-closeup-keel", png.string());
    EXPECT_EQ(folder.files(), 2);
    Bitmap back = platform::graphics::readImage(png.string());
    EXPECT_EQ(back.width(), 400);
    EXPECT_EQ(back.height(), 300);
    // Transparency has to survive the trip through the PNG file, not just the composite in memory.
    EXPECT_EQ(back.at(50, 250).a, 0);
    EXPECT_GT(back.at(50, 50).r, 250);

    std::ifstream in(folder.path / "a-native-render.json");
    auto manifest = nlohmann::json::parse(in);
    using platform::storage::Sha256;
    EXPECT_EQ(manifest["pngSHA256"], Sha256::hex(Sha256::of(bytesOf(png))));
    // /proc/self/exe is the running program, here the test binary itself, so the manifest names
    // the build that made the picture.
    EXPECT_EQ(manifest["binarySHA256"], Sha256::hex(Sha256::of(bytesOf("/proc/self/exe"))));
    EXPECT_EQ(manifest["state"], "bot-closeup-keel");
    EXPECT_EQ(manifest["pixelSize"], nlohmann::json::parse("[400,300]"));
    EXPECT_EQ(manifest["nativeSubtrees"], 1);
    EXPECT_EQ(manifest["scenes"].size(), 2u);
    // Twenty characters fit a UTC time in whole seconds, such as 2026-11-01T12:34:56Z.
    EXPECT_EQ(std::string(manifest["createdUTC"]).size(), 20u);
}

TEST(OwnedCheckpointBackground, CheckerFromTheBottomLeftWithPartialSquares)
{
    OwnedCheckpointBackground checker({0, 0, 100, 100}, CheckpointBackground::checker);
    EXPECT_TRUE(checker.isOpaque());
    Bitmap b = checker.drawLayer(1);
    const Color dark = OwnedCheckpointBackground::dark, light = OwnedCheckpointBackground::light;
    // Moving from 10 to 60 along one axis flips the colour; moving along both flips it twice and
    // gives dark again.
    EXPECT_TRUE(near(b.at(10, 10), dark));
    EXPECT_TRUE(near(b.at(60, 10), light));
    EXPECT_TRUE(near(b.at(10, 60), light));
    EXPECT_TRUE(near(b.at(60, 60), dark));
    EXPECT_TRUE(near(b.at(98, 98), dark)) << "the partial last square";
    EXPECT_TRUE(near(b.at(98, 50), light));

    OwnedCheckpointBackground flat({0, 0, 10, 10}, CheckpointBackground::dark);
    EXPECT_TRUE(near(flat.drawLayer(1).at(5, 5), dark));
    OwnedCheckpointBackground clear({0, 0, 10, 10}, CheckpointBackground::clear);
    EXPECT_FALSE(clear.isOpaque());
}

TEST(OwnedCheckpointBackground, ClicksPassThroughIt)
{
    platform::shell::Window window(Rect(0, 0, 200, 100), platform::shell::borderlessWindow);
    auto below = plainView({0, 0, 200, 100}, Color::rgb(0, 1, 0));
    window.contentView()->addSubview(below);
    window.contentView()->addSubview(
        std::make_shared<OwnedCheckpointBackground>(Rect(0, 0, 200, 100), CheckpointBackground::light));
    // The background was added last and has the same frame, so it lies on top at (50, 50); the hit
    // must still go to the view underneath.
    EXPECT_EQ(window.contentView()->hitTest({50, 50}), below.get());
}
