/*
 * Times the making and reuse of armour pieces and the upkeep of the surface layer. Cold baking is
 * measured whole and then as its drawing, rim and slicing, all on the same outline, so the parts
 * can be set against the total. The cached cases ask once before the loop and then repeat the same
 * request. Setup stays outside the timed loops, and the atlas is shared by the benchmarks that
 * need one. Where a loop changes its own subject, it either undoes the change or moves the input
 * on, so that the intended path is taken again.
 */
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Machines/FactoryBake.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace clanktide;
using namespace clanktide::FactoryArmor;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::scene::Node;
using platform::scene::Texture;

namespace {

const std::filesystem::path atlasFolder = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources";

// The generated armour atlas, or a flat one when the build has not painted it yet.
const Bitmap& armorAtlas()
{
    // Loaded once, on the first call. The benchmarks call this before their loops, so the decoding
    // is not part of their times.
    static const Bitmap atlas = [] {
        // Falling back to a flat opaque bitmap lets the bakes run without the picture file, though
        // the decoding benchmark still needs that file.
        if (auto loaded = loadAtlas("armor-atlas", {atlasFolder}, {})) return *loaded;
        Bitmap flat(2048, 2048);
        flat.fill({150, 155, 160, 255});
        return flat;
    }();
    return atlas;
}

// A 380 × 228 px panel: a rounded hexagon-ish plate.
Path panelOutline()
{
    // The bounding box is 100 by 60, so at 3.8 pixels a unit it fills 380 by 228 exactly. The
    // drawing and rim benchmarks rely on that ratio.
    const std::vector<Point> points{{-50, -30}, {40, -30}, {50, -10}, {50, 30}, {-40, 30}, {-50, 10}};
    return Path::polygon(points);
}

// The hull spans -30 to 30 across, and the pods start at 32 on either side, leaving a gap of 2
// units.
const Path hull = Path::roundedRect({-30, -40, 60, 80}, 6);
const std::vector<Path> pods{Path::rect({32, -10, 14, 20}), Path::rect({-46, -10, 14, 20})};

} // namespace

static void FactoryArmorColdBake(benchmark::State& state)
{
    const Bitmap& atlas = armorAtlas();
    const Path outline = panelOutline();
    // Calls bake directly, without an ArmorAtlases and its keys, so the work is done on each pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(bake(&atlas, 3, true, false, outline));
}
BENCHMARK(FactoryArmorColdBake)->Unit(benchmark::kMillisecond);

// The parts of a cold bake on their own: the clipped, scaled cell; the rim; the slicing.
static void FactoryArmorBakeDraw(benchmark::State& state)
{
    const Bitmap& atlas = armorAtlas();
    const Path outline = panelOutline();
    // The same cell, 3, that the whole bake uses.
    const Rect box = outline.boundingBox(), crop = cellCrop(atlas.width(), atlas.height(), 3, false);
    for (auto _ : state) {
        Bitmap out(380, 228);
        platform::graphics::Canvas canvas(out);
        canvas.scale(3.8, 3.8);
        // Comes after the scale, so the shift is in outline units: the corner (-50, -30) moves to
        // (0, 0), and (50, 30) to (100, 60), which is pixel (380, 228).
        canvas.translate(-box.minX(), -box.minY());
        // Set before the image is drawn, as a clip affects only later drawing.
        canvas.clip(outline);
        canvas.setInterpolation(platform::graphics::Interpolation::high);
        canvas.drawImage(atlas, crop, box);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(FactoryArmorBakeDraw)->Unit(benchmark::kMillisecond);

static void FactoryArmorBakeRim(benchmark::State& state)
{
    const Path outline = panelOutline();
    const Rect box = outline.boundingBox();
    for (auto _ : state) {
        Bitmap out(380, 228);
        platform::graphics::Canvas canvas(out);
        canvas.scale(3.8, 3.8);
        canvas.translate(-box.minX(), -box.minY());
        canvas.clip(outline);
        canvas.setStrokeColor(platform::graphics::Color::grey(0.76, 0.77));
        // 0.022 of the outline's height of 60 is 1.32 units, about 5 pixels. The stroke is centred
        // on the outline and the clip cuts its outer half, leaving a rim of about 2.5 pixels.
        canvas.setLineWidth(0.022 * 60);
        canvas.stroke(outline);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(FactoryArmorBakeRim)->Unit(benchmark::kMillisecond);

static void FactoryArmorBakeSlicing(benchmark::State& state)
{
    for (auto _ : state) {
        // Made anew on each pass because the texture takes the bitmap by move, so its allocation
        // is part of the time.
        Bitmap image(380, 228);
        auto whole = Texture::fromBitmap(std::move(image));
        for (const SliceRect& r : sliceRects(380, 228, true))
            benchmark::DoNotOptimize(Texture::subTexture(whole, r.unit));
    }
}
BENCHMARK(FactoryArmorBakeSlicing)->Unit(benchmark::kMicrosecond);

static void FactoryArmorCachedPanel(benchmark::State& state)
{
    ArmorAtlases atlases(armorAtlas(), armorAtlas());
    const Path outline = panelOutline();
    // Fills the cache before timing starts. The loop must repeat the kind, key, outline and flag
    // exactly, or it would time something else.
    atlases.panel(BotKind::kilnjaw, "main", outline, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(atlases.panel(BotKind::kilnjaw, "main", outline, true));
}
BENCHMARK(FactoryArmorCachedPanel);

static void FactoryArmorCachedHardwareFace(benchmark::State& state)
{
    ArmorAtlases atlases(armorAtlas(), armorAtlas());
    const Path outline = Path::circle({0, 0}, 12);
    // The same warming call as for the panel, here for a hardware face.
    atlases.hardwareFace(Hardware::hub, BotKind::rivet, "hub-0", outline);
    for (auto _ : state)
        benchmark::DoNotOptimize(atlases.hardwareFace(Hardware::hub, BotKind::rivet, "hub-0", outline));
}
BENCHMARK(FactoryArmorCachedHardwareFace);

static void FactoryArmorDecodeAtlas(benchmark::State& state)
{
    const auto path = atlasFolder / "LauncherArt/armor-atlas.jpg";
    // The flat bitmap has no file behind it to decode, so the benchmark reports itself skipped and
    // returns before the loop.
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("the build has not painted the atlases");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::graphics::readImage(path.string()));
}
BENCHMARK(FactoryArmorDecodeAtlas)->Unit(benchmark::kMillisecond);

// The first scar on a sprite, its crop made and then removed again as a reset does.
static void FactoryArmorScore(benchmark::State& state)
{
    ArmorAtlases atlases(armorAtlas(), armorAtlas());
    auto panel = atlases.panel(BotKind::keel, "side", panelOutline(), false);
    // An unchecked cast: the panel's first child has to be a sprite.
    auto sprite = std::static_pointer_cast<platform::scene::SpriteNode>(panel->children()[0]);
    for (auto _ : state) {
        score(*sprite, {10, 5});
        // Without this the second pass would add to existing scars instead of timing the first
        // one.
        sprite->childNode("impact-scars")->removeFromParent();
    }
}
BENCHMARK(FactoryArmorScore);

static void SurfaceArtInstall(benchmark::State& state)
{
    // Called ahead so that whatever it prepares on first use stays out of the timing.
    BotSurfaceArt::damageTextures();
    auto host = Node::make();
    for (auto _ : state)
        BotSurfaceArt::install(*host, "rivet", hull, 1.5, pods);
}
BENCHMARK(SurfaceArtInstall)->Unit(benchmark::kMicrosecond);

// The per-frame call: health unchanged.
static void SurfaceArtUpdateDamageSteady(benchmark::State& state)
{
    auto combatant = Node::make();
    auto detail = Node::make();
    detail->setName("surface-detail");
    combatant->addChild(detail);
    BotSurfaceArt::install(*detail, "rivet", hull, 1.5, pods);
    // Brings the layer to 0.7 first, so the loop finds nothing changed.
    BotSurfaceArt::updateDamage(*combatant, 0.7);
    for (auto _ : state)
        BotSurfaceArt::updateDamage(*combatant, 0.7);
}
BENCHMARK(SurfaceArtUpdateDamageSteady);

// A hit with its point: nearest hull, pull, the walk into the hull and the mark's pose.
static void SurfaceArtUpdateDamageMark(benchmark::State& state)
{
    // The hull is a U with a notch from x = -10 to 10, open at the top. The hit at (0, 30) falls
    // inside the notch, 10 units from either wall, so it is outside the hull and has to be pulled
    // in.
    auto host = Node::make();
    BotSurfaceArt::install(
        *host, "rivet",
        Path::polygon(std::vector<Point>{
            {-30, -40}, {30, -40}, {30, 40}, {10, 40}, {10, -20}, {-10, -20}, {-10, 40}, {-30, 40}}),
        1.5, pods);
    // Each pass must see lower health to count as a hit. Steps of 1e-9 are small enough that ten
    // million passes take off only 0.01.
    double hp = 0.999;
    for (auto _ : state) {
        hp -= 1e-9;
        BotSurfaceArt::updateDamage(*host, hp, Point{0, 30}, platform::geometry::Vector{1, 0}, 0.1);
    }
}
BENCHMARK(SurfaceArtUpdateDamageMark);

static void SurfaceArtUpdateLighting(benchmark::State& state)
{
    auto host = Node::make();
    BotSurfaceArt::install(*host, "rivet", hull, 1.5, pods);
    double heading = 0;
    // The heading moves on at each call, so no call repeats the one before.
    for (auto _ : state)
        BotSurfaceArt::updateLighting(*host, heading += 0.001);
}
BENCHMARK(SurfaceArtUpdateLighting);
