/*
 * Checks the factory atlases at three stages: the written files, the colours of their cells, and
 * an armour panel cut from them. Fresh files are compared with each other and with those the build
 * left in the source tree, so the build must have run first. The colour tests read the build's
 * files, averaging opaque pixels and allowing a tolerance for the painted detail.
 */
#include "FactoryAtlas/AtlasPainter.hpp"

#include "ClanktideCore/Machines/FactoryBake.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace factoryatlas;
using platform::graphics::Bitmap;
using platform::graphics::Color;

namespace {

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The mean straight colour of the opaque pixels in a rectangle of a bitmap (y-up).
Color meanColor(const Bitmap& b, int x0, int y0, int w, int h)
{
    double r = 0, g = 0, bl = 0;
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto p = b.at(x, y);
            // Edge pixels are left out: only at full alpha is a stored channel the straight
            // colour, whether or not the bitmap is premultiplied.
            if (p.a < 255) continue;
            r += p.r, g += p.g, bl += p.b, ++n;
        }
    // No opaque pixel at all: returns clear instead of dividing by zero.
    if (n == 0) return Color::clear();
    return Color::rgb(r / n / 255, g / n / 255, bl / n / 255);
}

// Owns a temporary path for one test. It clears the path at both ends but doesn't create the
// folder, so the writer is handed a path that doesn't exist yet.
struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& tag)
        // Per process: other test runs on the machine use the same temporary folder.
        : path(std::filesystem::temp_directory_path() /
               ("clanktide-factoryatlas-" + tag + "-" + std::to_string(::getpid())))
    {
        // An earlier process with the same id may have left files behind, for instance after a
        // crash.
        std::filesystem::remove_all(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(FactoryAtlas, WritesTheSameBytesEveryTimeAndTheBuildUsedThem)
{
    Folder first("first"), second("second");
    writeAtlases(first.path);
    writeAtlases(second.path);
    const std::filesystem::path built =
        std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources/LauncherArt";
    for (Sheet sheet : {Sheet::armor, Sheet::hardware}) {
        const std::string name(fileName(sheet));
        SCOPED_TRACE(name);
        const auto bytes = bytesOf(first.path / name);
        // Must come before the comparisons: bytesOf gives an empty vector for a file it can't
        // open, and two of those would compare equal.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, bytesOf(second.path / name));
        EXPECT_EQ(bytes, bytesOf(built / name)) << "the build did not generate " << name;
        const Bitmap decoded = platform::graphics::readImage((first.path / name).string());
        EXPECT_EQ(decoded.width(), 2048);
        EXPECT_EQ(decoded.height(), 2048);
    }
}

TEST(FactoryAtlas, EveryCellAveragesNearTheColourOfItsSurface)
{
    using clanktide::Palette::steel;
    // Listed by cell index, as are the armour colours below; the order has to follow the atlas
    // layout.
    const Color hardware[] = {steel(),
                              steel().darkened(0.92),
                              Color::rgb8(207, 35, 33),
                              Color::rgb8(195, 38, 29),
                              Color::rgb8(174, 119, 67),
                              steel().darkened(0.85),
                              steel().blended(0.25, clanktide::Palette::brush()),
                              clanktide::Palette::barDark(),
                              clanktide::Palette::tire(),
                              clanktide::Palette::titanium(),
                              Color::rgb(0.6, 0.65, 0.69),
                              steel().darkened(0.9),
                              Color::rgb8(222, 166, 38),
                              Color::rgb8(179, 133, 66),
                              steel()};
    using namespace clanktide::Palette;
    const Color armor[] = {titanium(), bone(),     carbon(),  titanium(), steel(), titanium(),
                           steel(),    titanium(), barDark(), titanium(), steel(), barDark(),
                           steel(),    titanium(), barDark(), steel()};
    const std::filesystem::path built =
        std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources/LauncherArt";
    // Hides factoryatlas::Sheet inside this test, which is why the enum is written with its
    // namespace from here on.
    struct Sheet {
        factoryatlas::Sheet sheet;
        const Color* colors;
        // Sixteen cells for armour but fifteen for hardware, so the last place of the hardware
        // grid isn't checked.
        int cells;
    };
    for (const Sheet& s :
         {Sheet{factoryatlas::Sheet::armor, armor, 16}, Sheet{factoryatlas::Sheet::hardware, hardware, 15}}) {
        const Bitmap atlas = platform::graphics::readImage((built / fileName(s.sheet)).string());
        ASSERT_EQ(atlas.width(), atlasSide);
        for (int cell = 0; cell < s.cells; ++cell) {
            const Color want = s.colors[cell];
            // The painter's table must match exactly; the painted pixels below may stray by 0.04,
            // about 10 levels of 255.
            EXPECT_EQ(baseColor(s.sheet, cell), want) << cell;
            // Cells run left to right from the top row, while y counts up from the bottom. Cell 6
            // is column 2 of row 1, so its lower left corner is at x = 2 * cellSide, y = atlasSide
            // - 2 * cellSide.
            const Color got = meanColor(atlas, (cell % 4) * cellSide, atlasSide - (cell / 4 + 1) * cellSide,
                                        cellSide, cellSide);
            const std::string what = std::string(fileName(s.sheet)) + " cell " + std::to_string(cell);
            EXPECT_NEAR(got.red, want.red, 0.04) << what;
            EXPECT_NEAR(got.green, want.green, 0.04) << what;
            EXPECT_NEAR(got.blue, want.blue, 0.04) << what;
        }
    }
}

TEST(FactoryAtlas, AKilnjawPanelReadsAsTitanium)
{
    using namespace clanktide::FactoryArmor;
    const std::filesystem::path root = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources";
    std::vector<std::string> log;
    // The callback collects every line the atlases report, and the check below takes any line as a
    // failure. `log` is declared first so that it outlives the callback's reference to it.
    ArmorAtlases atlases({root}, [&](std::string_view line) { log.emplace_back(line); });
    auto panel = atlases.panel(clanktide::BotKind::kilnjaw, "main",
                               platform::geometry::Path::rect({-40, -30, 80, 60}), true);
    // The message is evaluated only on failure, when the log has at least one line, so front() is
    // valid.
    ASSERT_TRUE(log.empty()) << log.front();
    ASSERT_EQ(panel->children().size(), 5u);
    // Relies on the first child being the sprite that carries the panel's surface; the count above
    // makes the index valid.
    const Bitmap& image = panel->children()[0]->as<platform::scene::SpriteNode>()->texture()->image();
    const Color mean = meanColor(image, 0, 0, image.width(), image.height());
    const Color titanium = clanktide::Palette::titanium();
    // Looser than the 0.04 allowed for a bare cell, as this averages the finished panel image.
    EXPECT_NEAR(mean.red, titanium.red, 0.06);
    EXPECT_NEAR(mean.green, titanium.green, 0.06);
    EXPECT_NEAR(mean.blue, titanium.blue, 0.06);
}
