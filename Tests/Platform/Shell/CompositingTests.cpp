/*
 * Checks how a window composes its views: what reaches the screen, what is redrawn, and when scene
 * views step. One fixture window with many kinds of view serves the first two tests. Its snapshot
 * is compared with the pixels grabbed from the X server and with a stored golden image, then its
 * frame statistics show that an unchanged frame costs no drawing or upload. The last test counts
 * scene updates, first under the window's own loop and then with made-up frame times.
 */
#include "ShellTesting.hpp"

#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/ScrollView.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace platform::shell {
namespace {

using geometry::Rect;
using graphics::Bitmap;
using graphics::Color;
using graphics::Pixel;
using shell_testing::pump;

std::shared_ptr<Label> label(const std::string& text, Rect frame, double size = 14)
{
    auto l = std::make_shared<Label>(text, frame);
    l->setFont(graphics::Font::system(size, graphics::FontWeight::bold));
    l->setTextColor(Color::white());
    return l;
}

// The fixture: flipped and y-up views, a bounds-scaled subtree, labels, a rounded bordered
// shadowed plate, a scene view with a sprite, a clipped scroll view and two controls.
struct Fixture {
    // Declared first, so it exists before the constructor body asks for its content view and is
    // destroyed after the two view pointers below.
    Window window{Rect(60, 60, 480, 320), borderlessWindow};
    std::shared_ptr<SceneView> sceneView;
    // Kept as a member so that a test can reach the rows inside the document view.
    std::shared_ptr<ScrollView> scroll;

    Fixture()
    {
        auto root = window.contentView();
        root->setBackgroundColor(Color::rgb8(24, 26, 32));

        sceneView = std::make_shared<SceneView>(Rect(300, 180, 160, 120));
        auto scene = std::make_shared<scene::Scene>(geometry::Size{160, 120});
        scene->setBackgroundColor(Color::rgb8(20, 40, 120));
        auto sprite = std::make_shared<scene::SpriteNode>(Color::rgb8(230, 60, 40), geometry::Size{40, 40});
        sprite->setPosition({80, 60});
        scene->addChild(sprite);
        sceneView->presentScene(scene);
        // A paused scene holds still, so the screen, the snapshot and the golden show the same
        // picture and an idle frame has nothing to redraw.
        sceneView->setPaused(true);
        root->addSubview(sceneView);

        auto flipped = std::make_shared<View>(Rect(20, 20, 260, 280));
        flipped->setFlipped(true);
        root->addSubview(flipped);
        auto plate = std::make_shared<View>(Rect(10, 10, 240, 70));
        plate->setFlipped(true);
        plate->setBackgroundColor(Color::rgb8(60, 70, 90));
        plate->setCornerRadius(12);
        plate->setBorderWidth(2);
        plate->setBorderColor(Color::rgb8(240, 190, 60));
        plate->setShadow({Color::black(), 0.8, {0, -4}, 6});
        plate->addSubview(label("Flipped plate — top", Rect(8, 8, 224, 20)));
        plate->addSubview(label("second line · ‹ › →", Rect(8, 34, 224, 20), 12));
        flipped->addSubview(plate);

        // Drawn at half size in bounds units, shown twice as large.
        auto scaled = std::make_shared<View>(Rect(10, 100, 240, 60));
        scaled->setFlipped(true);
        // Bounds of 120 × 30 in a frame of 240 × 60 give a factor of 2 both ways: the label below,
        // 110 × 20 at (4, 4), covers 220 × 40 at (8, 8).
        scaled->setBounds({0, 0, 120, 30});
        scaled->setBackgroundColor(Color::rgb8(40, 110, 70));
        scaled->addSubview(label("scaled ×2", Rect(4, 4, 110, 20), 10));
        flipped->addSubview(scaled);

        auto push = std::make_shared<Button>("‹ Back", ButtonKind::push, Rect(10, 175, 110, 24));
        flipped->addSubview(push);
        auto box =
            std::make_shared<Button>("Safe windowed mode", ButtonKind::checkBox, Rect(10, 210, 230, 22));
        box->setState(ControlState::on);
        flipped->addSubview(box);

        auto upright = std::make_shared<View>(Rect(300, 130, 160, 40));
        upright->setBackgroundColor(Color::rgb8(110, 50, 110));
        upright->addSubview(label("y-up view", Rect(0, 0, 160, 24)));
        root->addSubview(upright);

        scroll = std::make_shared<ScrollView>(Rect(300, 20, 160, 100));
        scroll->setHasVerticalScroller(true);
        auto doc = std::make_shared<View>(Rect(0, 0, 160, 400));
        doc->setFlipped(true);
        // Rows are 24 apart and 20 high; the last one ends at 4 + 15 × 24 + 20 = 384, inside the
        // document's 400.
        for (int i = 0; i < 16; ++i)
            doc->addSubview(label("row " + std::to_string(i), Rect(4, 4 + i * 24, 150, 20), 12));
        scroll->setDocumentView(doc);
        // The visible part runs from 60 to 160 in the document. It cuts through row 2 (52 to 72)
        // and row 6 (148 to 168), so clipping shows at both edges, while row 3 (76 to 96) is
        // wholly visible.
        scroll->setVerticalOffset(60);
        root->addSubview(scroll);
    }
};

// Gives the picture as it looks on a black background. With premultiplied colour, black adds
// nothing to the channels, so (100, 50, 0) at alpha 128 stays (100, 50, 0) and just alpha becomes
// 255. Works on a copy; the snapshot passed in is unchanged.
Bitmap overBlack(const Bitmap& b)
{
    Bitmap out = b;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.at(x, y).a = 255; // premultiplied over black keeps the colour channels
    return out;
}

Bitmap fromQt(const QImage& image)
{
    // QImage keeps the top line first; mirrored() turns the picture upside down to match the row
    // order of the snapshot. The format gives four bytes per pixel in the order r, g, b, a, which
    // the raw copy below depends on.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied).mirrored();
    Bitmap out(rgba.width(), rgba.height());
    // Copied line by line, so no assumption is made about padding at the end of QImage's lines.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(&out.at(0, y), rgba.constScanLine(y), size_t(rgba.width()) * 4);
    return out;
}

// The share of pixels whose channels differ by more than `tolerance`.
double differing(const Bitmap& a, const Bitmap& b, int tolerance)
{
    // Bitmaps of different size count as wholly different, which also keeps the loop from reading
    // outside the smaller one.
    if (a.width() != b.width() || a.height() != b.height()) return 1;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Pixel p = a.at(x, y), q = b.at(x, y);
            // A pixel counts once however many channels are off, and alpha is not compared.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++off;
        }
    return double(off) / (double(a.width()) * a.height());
}

TEST(WindowCompositing, ScreenMatchesSnapshotAndGolden)
{
    Fixture f;
    f.window.orderFront();
    ASSERT_TRUE(pump([&] { return f.window.native().isExposed(); }));
    f.window.display();
    // Turns the event loop for a while between two displays, giving the window system time to show
    // the window before its pixels are grabbed.
    shell_testing::spin(200);
    f.window.display();

    double scale = f.window.backingScale();
    Bitmap snapshot = f.window.snapshot();
    // A backing scale of 1.5, for example, asks for 720 pixels across the 480 units.
    ASSERT_EQ(snapshot.width(), int(std::lround(480 * scale)));

    // What the X server shows of the window.
    QPixmap grabbed = QGuiApplication::primaryScreen()->grabWindow(f.window.number());
    Bitmap screen = fromQt(grabbed.toImage());
    Bitmap shown = overBlack(snapshot);
    // At scale 1 the window has 480 × 320 = 153,600 pixels, so at most 307 of them may be off by
    // more than 3 levels.
    EXPECT_LT(differing(screen, shown, 3), 0.002);

    // Layer pixel sizes follow the backing scale, text stays upright (checked against the golden).
    const char* dir = std::getenv("CLANKTIDE_WRITE_SHOTS");
    // Written before the golden comparison, so the pictures are there to look at even when that
    // comparison fails or is skipped.
    if (dir) {
        graphics::writePng(shown,
                           std::string(dir) + "/fixture-window-" + std::to_string(int(scale)) + ".png");
        graphics::writePng(screen,
                           std::string(dir) + "/fixture-screen-" + std::to_string(int(scale)) + ".png");
    }
    std::string golden =
        std::string(CLANKTIDE_FIXTURES) + "/Shell/fixture-window-" + std::to_string(int(scale)) + ".png";
    // Setting the variable is enough, whatever its value. The comparison below then reads back the
    // file just written.
    if (std::getenv("CLANKTIDE_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        graphics::writePng(shown, golden);
    }
    // A scale with no stored image skips the rest instead of failing; the screen comparison above
    // has already run by then.
    if (!std::filesystem::exists(golden)) GTEST_SKIP() << "no golden at this scale: " << golden;
    Bitmap expected = graphics::readImage(golden);
    // Looser than the screen check: 24 levels per channel, and just under 1% of the pixels, which
    // is at most 1,535 at scale 1.
    EXPECT_LT(differing(expected, shown, 24), 0.01);
}

TEST(WindowCompositing, OnlyChangedLayersRedrawAndUpload)
{
    Fixture f;
    f.window.orderFront();
    ASSERT_TRUE(pump([&] { return f.window.native().isExposed(); }));
    f.window.display();
    // The display before this one takes care of what was still pending, so the statistics read
    // next belong to a frame in which nothing changed.
    f.window.display();
    EXPECT_EQ(f.window.lastFrameStats().viewsDrawn, 0);
    EXPECT_EQ(f.window.lastFrameStats().pixelsUploaded, 0);
    // The cast is unchecked. It holds because the fixture fills the document view with labels
    // alone; index 3 is "row 3", which is inside the visible part.
    auto* row = static_cast<Label*>(f.scroll->documentView()->subviews()[3].get());
    row->setText("changed");
    f.window.display();
    EXPECT_EQ(f.window.lastFrameStats().viewsDrawn, 1);
    EXPECT_GT(f.window.lastFrameStats().pixelsUploaded, 0);
    // A small dirty rectangle uploads only its pixels.
    row->setNeedsDisplay({0, 0, 10, 10});
    f.window.display();
    // Allows one unit of margin on each side of the 10 × 10 rectangle, in device pixels: 144 at
    // scale 1 and 576 at scale 2.
    EXPECT_LE(f.window.lastFrameStats().pixelsUploaded,
              long(12 * 12 * f.window.backingScale() * f.window.backingScale()));
}

TEST(SceneViews, DueOnesStepPausedOnesDoNot)
{
    Window window({0, 0, 300, 200}, borderlessWindow);
    auto slow = std::make_shared<SceneView>(Rect(0, 0, 150, 200));
    auto fast = std::make_shared<SceneView>(Rect(150, 0, 150, 200));
    auto paused = std::make_shared<SceneView>(Rect(0, 0, 10, 10));
    int slowUpdates = 0, fastUpdates = 0, pausedUpdates = 0;
    auto make = [](int& counter) {
        auto s = std::make_shared<scene::Scene>(geometry::Size{150, 200});
        // Captures the caller's int through the reference parameter, so the counter remains valid
        // after make returns. The counters must outlive any update of these scenes.
        s->onUpdate = [&counter](double) { ++counter; };
        return s;
    };
    slow->presentScene(make(slowUpdates));
    slow->setPreferredFramesPerSecond(30);
    fast->presentScene(make(fastUpdates));
    paused->presentScene(make(pausedUpdates));
    paused->setPaused(true);
    for (auto& v : {slow, fast, paused})
        window.contentView()->addSubview(v);
    window.orderFront();
    ASSERT_TRUE(pump([&] { return window.native().isExposed(); }));
    QElapsedTimer clock;
    clock.start();
    shell_testing::spin(1000);
    // Takes the time that really passed, since spinning on a busy machine can run past the second
    // asked for.
    double seconds = clock.elapsed() / 1000.0;
    // The window's loop runs both (however busy the machine) and never the paused one.
    EXPECT_EQ(pausedUpdates, 0);
    EXPECT_GT(fastUpdates, 5);
    EXPECT_GT(slowUpdates, 5);
    // The 3 extra steps allow for the edges of the interval: for exactly one second the limit is
    // 33.
    EXPECT_LE(slowUpdates, 30 * seconds + 3);
    EXPECT_GE(fastUpdates, slowUpdates);

    // Display frames at 60 per second for one second: the 30-per-second view steps every other.
    auto a = std::make_shared<SceneView>(Rect(0, 0, 10, 10));
    // Has no preferred rate set, so it shows the default pace beside a's 30 per second.
    auto b = std::make_shared<SceneView>(Rect(0, 0, 10, 10));
    int aSteps = 0, bSteps = 0;
    a->presentScene(make(aSteps));
    a->setPreferredFramesPerSecond(30);
    b->presentScene(make(bSteps));
    for (int frame = 0; frame < 60; ++frame) {
        // These two views are in no window; the times handed in are their clock. Starting at 100,
        // a steps on frames 0, 2, ... 58, which makes 30.
        a->stepIfDue(100 + frame / 60.0);
        b->stepIfDue(100 + frame / 60.0);
    }
    EXPECT_EQ(bSteps, 60);
    EXPECT_EQ(aSteps, 30);
}

} // namespace
} // namespace platform::shell
