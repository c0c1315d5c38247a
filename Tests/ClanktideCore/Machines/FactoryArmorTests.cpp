/*
 * Checks how armour and hardware pictures are cut from a four by four atlas, baked to an outline,
 * split into strips and turned into sprite nodes. The bake tests call the pure helpers directly:
 * cellCrop picks the source area, bakeSize the output size, sliceRects the strips, and bakeImage
 * makes the pixels. The panel tests go through ArmorAtlases, which caches a bake per key, so the
 * order of calls on one instance matters. The material tests map a blueprint part to its hardware
 * face, and the last ones cover scar drawing and atlas files that cannot be used. Most pictures
 * come from a synthetic atlas with one flat colour per cell, so a single sampled pixel tells which
 * cell was used.
 */
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Machines/FactoryBake.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

using namespace clanktide;
using namespace clanktide::FactoryArmor;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr int atlasSide = 256;
// 64 px, an exact division, so the fixture's cell borders fall on whole pixels.
constexpr int cellSide = atlasSide / 4;

// A distinct flat colour per cell, in the atlas's own numbering (row 0 at the top of the image).
Pixel cellColor(int cell)
{
    // Neighbouring cell numbers differ by 14 in red and 13 in green, well beyond the tolerance of
    // 2 used when sampling, so a wrong cell cannot pass. Cell 15 gives red 230 and green 45, so
    // both ramps stay within a byte.
    return {std::uint8_t(20 + 14 * cell), std::uint8_t(240 - 13 * cell), std::uint8_t(cell % 2 ? 200 : 60),
            255};
}

// The 16-colour fixture; cell 2 can carry other colours in its top and bottom quarters.
Bitmap fixtureAtlas(bool markedBar = false)
{
    Bitmap atlas(atlasSide, atlasSide);
    for (int y = 0; y < atlasSide; ++y)
        for (int x = 0; x < atlasSide; ++x) {
            // Bitmap y grows upward while cells are numbered from the top, hence the flip: y = 255
            // gives row 0, and y = 0 gives 255 / 64 = row 3.
            const int rowFromTop = (atlasSide - 1 - y) / cellSide;
            const int cell = rowFromTop * 4 + x / cellSide;
            Pixel p = cellColor(cell);
            if (markedBar && cell == 2) {
                // Counted from the top of the cell: rows 0 to 15 become red, 48 to 63 blue, and
                // the 32 rows between them green. Any red or blue in a bar bake therefore means
                // the crop reached beyond the middle half.
                const int inCell = (atlasSide - 1 - y) % cellSide;
                if (inCell < cellSide / 4)
                    p = {255, 0, 0, 255};
                else if (inCell >= cellSide * 3 / 4)
                    p = {0, 0, 255, 255};
                else
                    p = {0, 255, 0, 255};
            }
            atlas.at(x, y) = p;
        }
    return atlas;
}

// Compares alpha as well, so an expected cellColor also demands an opaque pixel. The label in
// `what` is needed because a failure is reported at these lines and not at the caller's.
void expectNear(Pixel got, Pixel want, int tolerance, const std::string& what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// A folder tree with LauncherArt/<name>.jpg made by `write`.
struct ResourceFolder {
    std::filesystem::path root;
    explicit ResourceFolder(const std::string& tag)
    {
        // The tag separates the cases of one run and the process id separates test processes
        // running at the same time.
        root = std::filesystem::temp_directory_path() /
               ("clanktide-armor-" + tag + "-" + std::to_string(::getpid()));
        // Clears anything left under the same name by a run that never reached its destructor, so
        // a stale picture cannot satisfy a case that expects none.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "LauncherArt");
    }
    ~ResourceFolder() { std::filesystem::remove_all(root); }
    std::filesystem::path file(const std::string& name) const
    {
        return root / "LauncherArt" / (name + ".jpg");
    }
};

} // namespace

TEST(FactoryBake, CellsAreCutUprightFromTheTopLeft)
{
    const Bitmap atlas = fixtureAtlas();
    for (int cell = 0; cell < 16; ++cell) {
        // The square box bakes to 380 x 380, which makes (190, 190) the centre, far from the
        // bright rim that would shift the colour.
        const Bitmap baked = bakeImage(&atlas, cell, false, Path::rect({0, 0, 10, 10}));
        ASSERT_EQ(baked.width(), 380);
        expectNear(baked.at(190, 190), cellColor(cell), 2, "cell " + std::to_string(cell));
    }
    // Cell row r lies at bitmap y from H - (r + 1) H / 4; the crop is 3 px inside, rounded outward.
    EXPECT_EQ(cellCrop(256, 256, 0, false), (Rect{3, 195, 58, 58}));
    // Cell 3 ends the top row, so x = 3 * 64 + 3 = 195 and the width is 64 - 6 = 58.
    EXPECT_EQ(cellCrop(256, 256, 3, false), (Rect{195, 195, 58, 58}));
    EXPECT_EQ(cellCrop(256, 256, 12, false), (Rect{3, 3, 58, 58}));
    // The bar form keeps the middle half of the cell's height before the inset. Cell 2 spans y 192
    // to 256, its middle half 208 to 240, and 3 px off each end leaves 211 to 237, a height of 26.
    EXPECT_EQ(cellCrop(256, 256, 2, true), (Rect{131, 211, 58, 26}));
    // Sides that do not divide by four show the outward rounding. Cell 5 spans x 512.5 to 1025,
    // the inset gives 515.5 to 1022, and rounding gives 515 to 1022, a width of 507. Vertically
    // 1026 to 1531.5 becomes 1026 to 1532, a height of 506.
    EXPECT_EQ(cellCrop(2050, 2046, 5, false), (Rect{515, 1026, 507, 506}));
    // A 6 px cell loses 3 px on each side, so nothing remains and the crop is null.
    EXPECT_TRUE(cellCrop(24, 24, 0, false).isNull());
}

TEST(FactoryBake, BarCellShowsOnlyItsMiddleHalf)
{
    const Bitmap atlas = fixtureAtlas(true);
    const Bitmap baked = bakeImage(&atlas, 2, true, Path::rect({0, 0, 40, 10}));
    int opaque = 0;
    for (int y = 0; y < baked.height(); ++y)
        for (int x = 0; x < baked.width(); ++x) {
            const Pixel p = baked.at(x, y);
            if (p.a == 0) continue;
            ++opaque;
            // Green only has to be the largest channel, not an exact value, because the rim
            // brightens pixels near the edge. A red or blue marker pixel would still fail.
            ASSERT_GE(p.g, p.r) << x << "," << y;
            ASSERT_GE(p.g, p.b) << x << "," << y;
        }
    // A rectangular outline fills its own box, so every output pixel must be opaque. This also
    // keeps the loop above from passing merely by skipping transparent pixels.
    EXPECT_EQ(opaque, baked.width() * baked.height());
}

TEST(FactoryBake, OutputSizes)
{
    struct Row {
        Rect box;
        std::optional<Size> size;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The longer side becomes 380 and the other keeps the proportion, whatever the origin or
    // scale: 50 x 100 gives 190 x 380. A sliver is held at 2 px, since 380 * 1 / 1000 would be
    // 0.38, and 30.7 x 10 gives 123.8, so 124. Boxes with a zero, null or infinite extent have no
    // size.
    const Row rows[] = {
        {{0, 0, 100, 50}, Size{380, 190}}, {{-7, 3, 50, 100}, Size{190, 380}}, {{0, 0, 1, 1}, Size{380, 380}},
        {{0, 0, 1000, 1}, Size{380, 2}},   {{0, 0, 3, 0}, std::nullopt},       {Rect::null(), std::nullopt},
        {{0, 0, inf, 5}, std::nullopt},    {{0, 0, 30.7, 10}, Size{380, 124}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(bakeSize(row.box), row.size) << row.box.width() << " x " << row.box.height();
}

TEST(FactoryBake, SplitPieces)
{
    struct Piece {
        int x, y, w, h;
        bool detachable;
    };
    struct Row {
        int w, h;
        std::vector<Piece> pieces;
    };
    // The fixed centre comes first, then the left pair and the right pair, each listed top before
    // bottom. A side strip is at least 1 px wide. At width 2 the two sides use everything, so the
    // centre is dropped and index 0 is a detachable piece. An odd height gives its spare row to
    // the lower piece: 7 splits into 3 and 4.
    const Row rows[] = {
        {380,
         190,
         {{68, 0, 244, 190, false},
          {0, 0, 68, 95, true},
          {0, 95, 68, 95, true},
          {312, 0, 68, 95, true},
          {312, 95, 68, 95, true}}},
        {5,
         380,
         {{1, 0, 3, 380, false},
          {0, 0, 1, 190, true},
          {0, 190, 1, 190, true},
          {4, 0, 1, 190, true},
          {4, 190, 1, 190, true}}},
        {2, 7, {{0, 0, 1, 3, true}, {0, 3, 1, 4, true}, {1, 0, 1, 3, true}, {1, 3, 1, 4, true}}},
    };
    for (const Row& row : rows) {
        const auto got = sliceRects(row.w, row.h, true);
        // Has to stop the test on a mismatch, as the loop indexes the expected pieces by the
        // actual count.
        ASSERT_EQ(got.size(), row.pieces.size()) << row.w;
        for (size_t i = 0; i < got.size(); ++i) {
            const Piece& want = row.pieces[i];
            EXPECT_EQ(got[i].x, want.x) << row.w << " " << i;
            EXPECT_EQ(got[i].y, want.y) << row.w << " " << i;
            EXPECT_EQ(got[i].width, want.w) << row.w << " " << i;
            EXPECT_EQ(got[i].height, want.h) << row.w << " " << i;
            EXPECT_EQ(got[i].detachable, want.detachable) << row.w << " " << i;
            // Pixel pieces count y from the top, while unit rects count it from the bottom. The
            // upper left piece of 380 x 190 has y = 0 and h = 95, so its unit y is 1 - 95 / 190 =
            // 0.5.
            const Rect unit{double(want.x) / row.w, 1 - double(want.y + want.h) / row.h,
                            double(want.w) / row.w, double(want.h) / row.h};
            EXPECT_EQ(got[i].unit, unit) << row.w << " " << i;
        }
    }
    const auto whole = sliceRects(380, 190, false);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].unit, (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(whole[0].detachable);
}

TEST(FactoryBake, ClipsToTheOutlineWithABrightRim)
{
    const Bitmap atlas = fixtureAtlas();
    const Bitmap baked = bakeImage(&atlas, 6, false, Path::circle({50, 50}, 50));
    ASSERT_EQ(baked.width(), 380);
    // The circle bakes with centre (190, 190) and radius 190. The point (5, 5) lies about 262 px
    // from the centre, so it is outside the outline and must be transparent, and so is the
    // opposite corner.
    EXPECT_EQ(baked.at(5, 5).a, 0);
    EXPECT_EQ(baked.at(374, 374).a, 0);
    expectNear(baked.at(190, 190), cellColor(6), 2, "centre");
    // Just inside the edge the rim lifts every channel.
    const Pixel rim = baked.at(190, 376);
    EXPECT_EQ(rim.a, 255);
    EXPECT_GT(rim.r, cellColor(6).r + 40);
    EXPECT_GT(rim.b, cellColor(6).b + 20);
}

TEST(FactoryArmorPanels, PrimaryPanelIsCutIntoNamedStrips)
{
    ArmorAtlases atlases(fixtureAtlas(), fixtureAtlas());
    const Rect box{10, -20, 100, 50};
    auto node = atlases.panel(BotKind::dropforge, "main", Path::rect(box), true);
    EXPECT_EQ(node->name(), "factory-armor-main");
    ASSERT_EQ(node->children().size(), 5u);
    // A 100 x 50 box bakes to 380 x 190, so these are the strips the panel should have used.
    const auto pieces = sliceRects(380, 190, true);
    for (size_t i = 0; i < 5; ++i) {
        auto* sprite = node->children()[i]->as<SpriteNode>();
        ASSERT_NE(sprite, nullptr);
        // Only detachable strips get a name, numbered from 1. The centre stays nameless, so a
        // lookup by ablative name cannot find it.
        EXPECT_EQ(sprite->name(), i == 0 ? std::string() : "ablative-main-" + std::to_string(i));
        const Rect& r = pieces[i].unit;
        EXPECT_NEAR(sprite->size().width, r.width() * 100, 1e-9);
        EXPECT_NEAR(sprite->size().height, r.height() * 50, 1e-9);
        // Sprites are placed by their middle in the outline's own coordinates. For the centre
        // strip midX and midY are 0.5, which gives (10 + 50, -20 + 25) = (60, 5).
        EXPECT_NEAR(sprite->position().x, 10 + r.midX() * 100, 1e-9);
        EXPECT_NEAR(sprite->position().y, -20 + r.midY() * 50, 1e-9);
        EXPECT_EQ(sprite->texture()->textureRect(), r);
        // One upload for all five.
        EXPECT_EQ(sprite->texture()->imageId(), node->children()[0]->as<SpriteNode>()->texture()->imageId());
    }
    // The machine's own cell: dropforge is machine 3.
    const auto& image = node->children()[0]->as<SpriteNode>()->texture()->image();
    // The shared image is the whole 380 x 190 bake and not one strip, so (190, 95) is its centre.
    expectNear(image.at(190, 95), cellColor(3), 2, "dropforge");

    // Any other panel is one sprite of the generic cell.
    auto plain = atlases.panel(BotKind::dropforge, "side", Path::rect(box), false);
    EXPECT_EQ(plain->name(), "factory-armor-side");
    ASSERT_EQ(plain->children().size(), 1u);
    auto* one = plain->children()[0]->as<SpriteNode>();
    EXPECT_EQ(one->name(), "");
    // Cell 15, the last one in the atlas, serves panels that are not primary, whichever machine
    // asks.
    expectNear(one->texture()->image().at(190, 95), cellColor(15), 2, "generic");
}

TEST(FactoryArmorPanels, AKeyReusesItsFirstBakeStretched)
{
    // The outline is not part of the cache key. The second call takes its pixels from the 40 x 20
    // bake, and only its layout comes from the circle's 100 x 100 box: the centre strip becomes
    // 100 high and sits at x = -50 + 0.5 * 100 = 0. Callers that need a differently shaped picture
    // must use another key.
    ArmorAtlases atlases(fixtureAtlas(), fixtureAtlas());
    auto first = atlases.panel(BotKind::keel, "main", Path::rect({0, 0, 40, 20}), true);
    auto second = atlases.panel(BotKind::keel, "main", Path::circle({0, 0}, 50), true);
    ASSERT_EQ(second->children().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(first->children()[i]->as<SpriteNode>()->texture(),
                  second->children()[i]->as<SpriteNode>()->texture());
    auto* centre = second->children()[0]->as<SpriteNode>();
    EXPECT_NEAR(centre->size().height, 100, 1e-9);
    EXPECT_NEAR(centre->position().x, 0, 1e-9);
    // A different machine or primary flag is another key.
    auto other = atlases.panel(BotKind::wedge, "main", Path::rect({0, 0, 40, 20}), true);
    EXPECT_NE(other->children()[0]->as<SpriteNode>()->texture(),
              first->children()[0]->as<SpriteNode>()->texture());
}

TEST(FactoryArmorPanels, HardwareFacesCoverTheBox)
{
    ArmorAtlases atlases(fixtureAtlas(), fixtureAtlas());
    // The ellipse's box sets size and position: its middle is (4 + 6, 6 + 15) = (10, 21). The bake
    // is 380 high and 380 * 12 / 30 = 152 wide, so the sample at x = 63 is well inside the
    // outline.
    auto face =
        atlases.hardwareFace(Hardware::tire, BotKind::rivet, "tire-12", Path::ellipse({4, 6, 12, 30}));
    EXPECT_EQ(face->size(), (Size{12, 30}));
    EXPECT_EQ(face->position(), (Point{10, 21}));
    expectNear(face->texture()->image().at(63, 190), cellColor(8), 2, "tire");
    // The same face, machine and name return the first texture even for another outline, as with
    // panels.
    EXPECT_EQ(
        atlases.hardwareFace(Hardware::tire, BotKind::rivet, "tire-12", Path::rect({0, 0, 1, 1}))->texture(),
        face->texture());
}

TEST(FactoryArmorPanels, UnusableOutlinesBakeNothing)
{
    // Callers still get a usable node when an outline has no area: a named container without
    // children, or a hidden face of zero size. They need no null check for this case.
    ArmorAtlases atlases(fixtureAtlas(), fixtureAtlas());
    for (const Path& path : {Path(), Path::rect({0, 0, 10, 0})}) {
        auto node = atlases.panel(BotKind::kilnjaw, "main", path, true);
        EXPECT_EQ(node->name(), "factory-armor-main");
        EXPECT_TRUE(node->children().empty());
        auto face = atlases.hardwareFace(Hardware::saw, BotKind::kilnjaw, "disk", path);
        EXPECT_TRUE(face->isHidden());
        EXPECT_EQ(face->size(), (Size{0, 0}));
    }
    // Nothing was cached: the key still bakes a real outline afterwards.
    EXPECT_EQ(atlases.panel(BotKind::kilnjaw, "main", Path::rect({0, 0, 10, 10}), true)->children().size(),
              5u);
}

TEST(FactoryArmorMaterial, RulesInOrder)
{
    auto part = [](std::string id, BotPartRole role, BotPartMaterial material) {
        BotPartSpec spec;
        spec.id = std::move(id);
        spec.role = role;
        spec.material = material;
        return spec;
    };
    using R = BotPartRole;
    using M = BotPartMaterial;
    struct Row {
        BotPartSpec part;
        std::optional<Hardware> face;
    };
    // Earlier rules win. A cutting edge material beats the hub role, and the hub role beats a name
    // with "saw" in it. Names then decide, even for frame parts, and the general weapon face is
    // the last resort, which is why "rotor-arms" does not end up there. Matching is case
    // sensitive, so "Boom" gets no face.
    const Row rows[] = {
        {part("hub", R::hub, M::cuttingEdge), Hardware::cuttingEdge},
        {part("twin-saw", R::hub, M::steel), Hardware::hub},
        {part("sawblade", R::frame, M::steel), Hardware::saw},
        {part("crossbar", R::weapon, M::steel), Hardware::bar},
        {part("plate", R::armor, M::titanium), Hardware::plate},
        {part("rotor-arms", R::weapon, M::steel), Hardware::rotorArms},
        {part("left-jaw", R::weapon, M::steel), Hardware::jaw},
        {part("right-jaw", R::weapon, M::steel), Hardware::jaw},
        {part("flywheel-edge", R::weapon, M::steel), Hardware::flywheelEdge},
        {part("beater-edge", R::weapon, M::steel), Hardware::flywheelEdge},
        {part("actuator-bed", R::frame, M::darkSteel), Hardware::actuator},
        {part("swing-arm", R::frame, M::darkSteel), Hardware::actuator},
        {part("boom", R::frame, M::steel), Hardware::actuator},
        {part("axle", R::frame, M::steel), Hardware::actuator},
        {part("wedgelets", R::armor, M::steel), Hardware::forks},
        {part("forks", R::weapon, M::steel), Hardware::forks},
        {part("spinner", R::weapon, M::steel), Hardware::weapon},
        {part("spinner", R::frame, M::steel), std::nullopt},
        {part("Boom", R::frame, M::steel), std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(material(row.part), row.face) << row.part.id;
}

TEST(FactoryArmorMaterial, EveryBlueprintPart)
{
    struct Row {
        std::string_view machine, part;
        std::optional<Hardware> face;
    };
    // Must follow the order of allCases and, within a machine, the order of its parts, because the
    // loop below walks both in step. A part added to a blueprint needs its row at the same
    // position. Several rows pin near misses: "rear-plate" and "plate-inlay" get no face although
    // "plate" does.
    const Row golden[] = {
        {"brasscap", "core", std::nullopt},
        {"brasscap", "outer-shell", std::nullopt},
        {"brasscap", "cap", std::nullopt},
        {"brasscap", "cap-inlays", std::nullopt},
        {"brasscap", "rim-cutters", Hardware::cuttingEdge},
        {"brasscap", "center-bearing", Hardware::hub},
        {"triarch", "deck", std::nullopt},
        {"triarch", "rear-inlay", std::nullopt},
        {"triarch", "rotor-arms", Hardware::rotorArms},
        {"triarch", "rotor-ends", Hardware::cuttingEdge},
        {"triarch", "bearing", Hardware::hub},
        {"redshift", "delta-deck", std::nullopt},
        {"redshift", "forks", Hardware::forks},
        {"redshift", "spine", std::nullopt},
        {"redshift", "crossbar", Hardware::bar},
        {"redshift", "bar-inserts", Hardware::cuttingEdge},
        {"redshift", "hub", Hardware::hub},
        {"splitjaw", "deck", std::nullopt},
        {"splitjaw", "wedge-cheeks", std::nullopt},
        {"splitjaw", "axle", Hardware::actuator},
        {"splitjaw", "flywheel-edge", Hardware::flywheelEdge},
        {"splitjaw", "flywheel-insert", Hardware::cuttingEdge},
        {"splitjaw", "bearing-caps", Hardware::hub},
        {"rivet", "deck", std::nullopt},
        {"rivet", "wedgelets", Hardware::forks},
        {"rivet", "spine-rails", std::nullopt},
        {"rivet", "beater-edge", Hardware::flywheelEdge},
        {"rivet", "beater-inserts", Hardware::cuttingEdge},
        {"rivet", "rear-plate", std::nullopt},
        {"jackknife", "long-deck", std::nullopt},
        {"jackknife", "actuator-bed", Hardware::actuator},
        {"jackknife", "plate", Hardware::plate},
        {"jackknife", "plate-inlay", std::nullopt},
        {"jackknife", "hinge", Hardware::hub},
        {"mandible", "deck", std::nullopt},
        {"mandible", "armor-spine", std::nullopt},
        {"mandible", "left-jaw", Hardware::jaw},
        {"mandible", "right-jaw", Hardware::jaw},
        {"mandible", "left-striker", Hardware::cuttingEdge},
        {"mandible", "right-striker", Hardware::cuttingEdge},
        {"sawbridge", "deck", std::nullopt},
        {"sawbridge", "forks", Hardware::forks},
        {"sawbridge", "swing-arm", Hardware::actuator},
        {"sawbridge", "hinge", Hardware::hub},
        {"sawbridge", "left-saw", Hardware::saw},
        {"sawbridge", "left-teeth", Hardware::cuttingEdge},
        {"sawbridge", "right-saw", Hardware::saw},
        {"sawbridge", "right-teeth", Hardware::cuttingEdge},
        {"compass", "split-deck", std::nullopt},
        {"compass", "boom", Hardware::actuator},
        {"compass", "saw", Hardware::saw},
        {"compass", "saw-teeth", Hardware::cuttingEdge},
        {"compass", "hub", Hardware::hub},
        {"razorwake", "wing", std::nullopt},
        {"razorwake", "wing-inlays", std::nullopt},
        {"razorwake", "undercutter", Hardware::weapon},
        {"razorwake", "low-teeth", Hardware::cuttingEdge},
        {"razorwake", "bearing", Hardware::hub},
    };
    size_t next = 0;
    for (BotKind kind : BotKind::allCases()) {
        // Legacy kinds have no rows in the table, so they must be skipped before a row is
        // consumed.
        if (kind.isLegacy()) continue;
        for (const BotPartSpec& part : kind.blueprint()->parts()) {
            // Stops before reading past the table when the blueprints hold more parts than it
            // does. The check after the loops catches the opposite case, rows left over.
            ASSERT_LT(next, std::size(golden));
            const Row& row = golden[next++];
            EXPECT_EQ(kind.rawValue(), row.machine);
            EXPECT_EQ(part.id, row.part);
            EXPECT_EQ(material(part), row.face) << row.machine << " " << row.part;
        }
    }
    EXPECT_EQ(next, std::size(golden));
}

TEST(FactoryArmorScars, FourAlternatingScarsAtMost)
{
    ArmorAtlases atlases(fixtureAtlas(), fixtureAtlas());
    auto node = atlases.panel(BotKind::triarch, "armor-0", Path::rect({0, 0, 100, 40}), false);
    auto sprite = std::static_pointer_cast<SpriteNode>(node->children()[0]);
    // Far outside the 100 x 40 sprite on purpose, to force the clamp on both axes.
    score(*sprite, {1000, -1000});
    auto crop = sprite->childNodeAs<CropNode>("impact-scars");
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->zPosition(), 0.1);
    auto* mask = crop->maskNode()->as<SpriteNode>();
    ASSERT_NE(mask, nullptr);
    // Masking with the sprite's own texture and size confines the scars to the opaque part of the
    // armour.
    EXPECT_EQ(mask->texture(), sprite->texture());
    EXPECT_EQ(mask->size(), sprite->size());

    // Each scar adds two shapes, the dark groove and then the bright line drawn over it and
    // shifted 0.7 up. The dark shape of scar n is therefore child 2 * (n - 1).
    ASSERT_EQ(crop->children().size(), 2u);
    auto* dark = crop->children()[0]->as<ShapeNode>();
    auto* bright = crop->children()[1]->as<ShapeNode>();
    EXPECT_EQ(dark->lineWidth(), 2.1);
    EXPECT_EQ(dark->strokeColor(), Color::black());
    EXPECT_EQ(bright->lineWidth(), 0.75);
    EXPECT_EQ(bright->strokeColor(), Color::grey(0.83, 0.86));
    EXPECT_EQ(bright->position(), (Point{0, 0.7}));
    // Clamped to (34, -14); the first scar slants up (f = +1).
    const auto& first = dark->path().elements();
    ASSERT_EQ(first.size(), 4u);
    // Offsets scale with the sprite: the stroke starts at 34 - 27 = 7 and rises from -14 - 4.8 =
    // -18.8 to -14 + 8 = -6.
    EXPECT_NEAR(first[0].points[0].x, 34 - 27, 1e-9);
    EXPECT_NEAR(first[0].points[0].y, -14 - 0.12 * 40, 1e-9);
    EXPECT_NEAR(first[3].points[0].y, -14 + 0.20 * 40, 1e-9);

    score(*sprite, {0, 0});
    const auto& second = crop->children()[2]->as<ShapeNode>()->path().elements();
    // The second scar starts above its hit point at +4.8, where the first started below its own,
    // so the slant has flipped. The fourth scar, at child 6, must match it.
    EXPECT_NEAR(second[0].points[0].y, 0.12 * 40, 1e-9);
    score(*sprite, {0, 0});
    score(*sprite, {0, 0});
    const auto& fourth = crop->children()[6]->as<ShapeNode>()->path().elements();
    EXPECT_NEAR(fourth[0].points[0].y, 0.12 * 40, 1e-9);
    EXPECT_EQ(crop->children().size(), 8u);
    score(*sprite, {0, 0});
    // A fifth hit adds nothing: four scars of two shapes each is the limit.
    EXPECT_EQ(crop->children().size(), 8u);
    score(*sprite, {std::nan(""), 0});

    // The scene removes the scars at a reset; the next scar starts a fresh crop.
    crop->removeFromParent();
    score(*sprite, {0, 0});
    auto fresh = sprite->childNodeAs<CropNode>("impact-scars");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, crop);
    // The limit is counted per crop, so after the removal the new crop holds just this one scar.
    EXPECT_EQ(fresh->children().size(), 2u);
}

TEST(FactoryArmorAtlases, BrokenAtlasesFallBackToTransparentPieces)
{
    // At 16 px a cell is 4 px wide, less than the 6 px inset, so a valid JPEG of this size still
    // has no usable cell. At 64 px the crop is 10 px, so the truncated case fails because of its
    // cut data and not its size.
    Bitmap small(16, 16);
    small.fill({90, 90, 90, 255});
    Bitmap good(64, 64);
    good.fill({120, 120, 120, 255});

    struct Row {
        std::string tag;
        std::function<void(const ResourceFolder&)> make;
        std::string cause;
    };
    // The callbacks hold the bitmaps above by reference, so those must outlive this table.
    const Row rows[] = {
        {"missing", [](const ResourceFolder&) {}, "in no resource folder"},
        {"truncated",
         [&](const ResourceFolder& f) {
             platform::graphics::writeJpeg(good, f.file("armor-atlas").string(), 0.9);
             std::filesystem::resize_file(f.file("armor-atlas"), 200);
         },
         "armor-atlas.jpg"},
        {"garbage",
         [](const ResourceFolder& f) { std::ofstream(f.file("armor-atlas")) << "not an image at all"; },
         "armor-atlas.jpg"},
        {"tiny",
         [&](const ResourceFolder& f) {
             platform::graphics::writeJpeg(small, f.file("armor-atlas").string(), 0.9);
         },
         "too small"},
    };
    for (const Row& row : rows) {
        ResourceFolder folder(row.tag);
        row.make(folder);
        // Declared before the atlases because their log callback writes into it, so it is also
        // destroyed after them. The callback copies each line, as a string_view does not own its
        // text.
        std::vector<std::string> lines;
        ArmorAtlases atlases({folder.root}, [&](std::string_view line) { lines.emplace_back(line); });
        auto node = atlases.panel(BotKind::slagbar, "main", Path::rect({0, 0, 100, 50}), true);
        atlases.panel(BotKind::slagbar, "other", Path::rect({0, 0, 100, 50}), false);
        // A panel keeps its strips, names and baked size without an atlas, so code that looks up
        // or detaches a strip works the same. Only the pixels are transparent.
        ASSERT_EQ(node->children().size(), 5u) << row.tag;
        EXPECT_NE(node->childNode("ablative-main-4"), nullptr);
        const Bitmap& image = node->children()[0]->as<SpriteNode>()->texture()->image();
        EXPECT_EQ(image.width(), 380);
        EXPECT_EQ(image.height(), 190);
        EXPECT_EQ(image.at(190, 95).a, 0) << row.tag;
        // Two panels with different keys were baked, yet one line is expected: the failure is
        // logged once per instance and not once per bake.
        ASSERT_EQ(lines.size(), 1u) << row.tag;
        EXPECT_EQ(lines[0].rfind("Clanktide armor-atlas unavailable: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(row.cause), std::string::npos) << lines[0];
    }
}
