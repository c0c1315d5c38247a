/*
 * Checks how a machine card sizes its text, loads its images and draws itself. Image loading is
 * static state shared by all cards, so the fixture installs its own resource finder over a
 * temporary folder and clears the loaded images around each test. The finder counts lookups by
 * name, which lets a test tell a remembered image from a new search. The drawing tests render the
 * card into a bitmap and sample pixels, with rows counted from the bottom up.
 */
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace clanktide;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
namespace fs = std::filesystem;

namespace {

Bitmap solid(int w, int h, Color c)
{
    Bitmap b(w, h);
    b.fill(Pixel::premultiplied(c));
    return b;
}

// A resource folder of its own with a counting lookup, and nothing loaded before each test.
class Card : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("clanktide-card-" + std::to_string(::getpid()));
        fs::create_directories(folder / MachineCard::portraitFolder);
        MachineCard::forgetImages();
        MachineCard::setResourceFinder(
            [this](std::string_view name, std::string_view ext, std::string_view sub) {
                // Counted before the file is checked, so a failed lookup counts too. The tests on
                // missing images depend on that.
                ++lookups[std::string(name)];
                const fs::path path = folder / sub / (std::string(name) + "." + std::string(ext));
                return fs::exists(path) ? std::optional(path) : std::nullopt;
            });
    }
    void TearDown() override
    {
        // The installed finder captures this fixture, so it has to go before the fixture is
        // destroyed.
        MachineCard::setResourceFinder(nullptr);
        MachineCard::forgetImages();
        fs::remove_all(folder);
    }
    void writePortrait(std::string_view id, Color c)
    {
        platform::graphics::writePng(
            solid(64, 64, c), (folder / MachineCard::portraitFolder / (std::string(id) + ".png")).string());
    }
    void writeBay(Color c)
    {
        platform::graphics::writeJpeg(solid(160, 100, c), (folder / "LauncherArt" / "pit.jpg").string(), 0.9);
    }

    fs::path folder;
    std::map<std::string, int> lookups;
};

// Takes the position as fractions of the bitmap, so one point can be sampled at either drawing
// scale. Both fractions must stay below 1, since 1 would give an index equal to the width or
// height.
Color at(const Bitmap& b, double fx, double fy)
{
    return b.at(int(fx * b.width()), int(fy * b.height())).color();
}

} // namespace

TEST(CardText, SizesFollowTheCardWidth)
{
    EXPECT_EQ(MachineCard::margin(300), 12);
    EXPECT_EQ(MachineCard::weaponSize(300), 9);
    EXPECT_EQ(MachineCard::margin(800), 19);
    EXPECT_EQ(MachineCard::weaponSize(800), 11);
    // The name starts at 0.078 of the card width, held between 22 and 51. A width of 300 gives
    // 23.4, 800 would give 62.4 and is cut to 51, and 100 would give 7.8 and is raised to 22.
    EXPECT_DOUBLE_EQ(MachineCard::nameSize("I", 300), 23.4);
    EXPECT_DOUBLE_EQ(MachineCard::nameSize("I", 800), 51);
    EXPECT_DOUBLE_EQ(MachineCard::nameSize("I", 100), 22);
    // A name too long for its room shrinks from that start, but no further than the smallest size.
    EXPECT_DOUBLE_EQ(MachineCard::nameSize("KILNJAWSAWBRIDGERAZORWAKE", 300), MachineCard::smallestNameSize);

    // A shrunk name fits, and a point larger would not have.
    for (double width : {300.0, 420.0, 800.0})
        for (const auto& selection : BotSelection::allCases()) {
            const std::string name = selection.displayName();
            const double size = MachineCard::nameSize(name, width);
            // The name may use 45% of the width less the margin: at 300 that is 135 - 12 = 123
            // points.
            const double room = 0.45 * width - MachineCard::margin(width);
            const auto font = PitTheme::font(size, PitTheme::FontWeight::bold);
            // At the smallest size a name may still be too wide, so the fit is only required above
            // it.
            if (size > MachineCard::smallestNameSize) {
                EXPECT_LE(font.advance(name), room) << name;
            }
            // Below the unshrunk starting size the name must have been shrunk, so one more point
            // has to overflow. This catches a search that stops too small.
            if (size < std::min(std::max(0.078 * width, 22.0), 51.0)) {
                EXPECT_GT(font.withSize(size + 1).advance(name), room) << name << width;
            }
        }
}

TEST(CardText, AccessibilityLabelNamesRoleAndGear)
{
    EXPECT_EQ(MachineCard::accessibilityLabelFor(BotSelection::kilnjaw), "KILNJAW, BRAWLER, Attack drone");
    MachineCard card({0, 0, 300, 200});
    card.show(BotSelection::wedge);
    EXPECT_EQ(card.selection(), BotSelection::wedge);
    EXPECT_EQ(card.accessibility().label, MachineCard::accessibilityLabelFor(BotSelection::wedge));
}

TEST_F(Card, PortraitsAreSharedAndOnlySuccessesKept)
{
    writePortrait("kilnjaw", Color::rgb(1, 0, 0));
    const auto first = MachineCard::portrait(BotSelection::kilnjaw);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pointSize.width, 64);
    EXPECT_EQ(MachineCard::portrait(BotSelection::kilnjaw), first);
    // Two calls but one lookup, so the second answer came from the cache.
    EXPECT_EQ(lookups["kilnjaw"], 1);

    // A miss is not remembered: both calls search again, and a portrait that appears later can
    // still be found.
    EXPECT_FALSE(MachineCard::portrait(BotSelection::wedge));
    EXPECT_FALSE(MachineCard::portrait(BotSelection::wedge));
    EXPECT_EQ(lookups["wedge"], 2);

    // A corrupt file is no image, and is looked at again next time.
    std::ofstream(folder / MachineCard::portraitFolder / "rivet.png") << "\x89PNG\r\n broken";
    EXPECT_FALSE(MachineCard::portrait(BotSelection::fromRawValue("rivet").value()));
    writePortrait("rivet", Color::rgb(0, 1, 0));
    EXPECT_TRUE(MachineCard::portrait(BotSelection::fromRawValue("rivet").value()));
    // One lookup met the corrupt file and one met the good file that replaced it.
    EXPECT_EQ(lookups["rivet"], 2);
}

// Unlike a portrait, a missing bay is remembered. The file written after the first call stays
// unseen until forgetImages() clears that result, and only then does a second lookup happen.
TEST_F(Card, TheBayIsLookedForOnceEvenWhenMissing)
{
    EXPECT_FALSE(MachineCard::bay());
    writeBay(Color::rgb(0, 0, 1));
    EXPECT_FALSE(MachineCard::bay());
    EXPECT_EQ(lookups["pit"], 1);
    MachineCard::forgetImages();
    const auto bay = MachineCard::bay();
    ASSERT_TRUE(bay);
    EXPECT_EQ(MachineCard::bay(), bay);
    EXPECT_EQ(lookups["pit"], 2);
}

TEST_F(Card, DrawingReadsTheCacheOnly)
{
    writeBay(Color::rgb(0, 0, 1));
    writePortrait("kilnjaw", Color::rgb(1, 0, 0));
    MachineCard card({0, 0, 300, 200});
    // Not shown yet: no portrait at the stage, only the bay.
    Bitmap plain = card.drawLayer(2);
    EXPECT_GT(at(plain, MachineCard::stageX, MachineCard::stageY).blue, 0.8);
    // Drawing a card that shows no machine must not search for a portrait.
    EXPECT_EQ(lookups["kilnjaw"], 0);

    card.show(BotSelection::kilnjaw);
    // With the files gone, whatever is drawn next must come from images loaded earlier. The lookup
    // count, compared before and after, also shows that drawing does not even ask the finder.
    fs::remove_all(folder);
    const int before = lookups["kilnjaw"] + lookups["pit"];
    Bitmap shown = card.drawLayer(2);
    EXPECT_EQ(lookups["kilnjaw"] + lookups["pit"], before);
    const Color stage = at(shown, MachineCard::stageX, MachineCard::stageY);
    EXPECT_GT(stage.red, 0.9);
    EXPECT_LT(stage.blue, 0.1);
    // The bay is drawn 320 wide, so the portrait is 0.85 × 0.4 × 320 points square.
    const double side = 0.85 * 0.4 * 320;
    // The portrait is centred at (198, 102), so its right edge is at 198 + 54.4 = 252.4. The
    // samples at 256.4 and 250.4 lie just outside and just inside it.
    EXPECT_GT(at(shown, (198 + side / 2 + 4) / 300, 0.51).blue, 0.5);
    EXPECT_GT(at(shown, (198 + side / 2 - 2) / 300, 0.51).red, 0.9);
    // Its shadow falls 5 points below it, darkening the bay.
    const double below = (102 - side / 2 - 3) / 200;
    // Compared with the same point of the card drawn without a portrait, so the bay's own shade
    // there cancels out.
    EXPECT_LT(at(shown, 0.661, below).blue, at(plain, 0.661, below).blue - 0.2);
}

TEST_F(Card, WithoutArtTheCardIsItsPlainFillWithText)
{
    MachineCard card({0, 0, 300, 200});
    card.show(BotSelection::kilnjaw);
    const Bitmap layer = card.drawLayer(1);
    // The middle of the portrait's place, which shows the bare fill when there is neither bay nor
    // portrait.
    const Color middle = at(layer, 0.661, 0.51);
    EXPECT_NEAR(middle.red, 0.11, 0.01);
    EXPECT_NEAR(middle.blue, 0.11, 0.01);
    // White name ink in the lower left, orange weapon ink above it.
    bool white = false, orange = false;
    // Scans an area because the exact glyph pixels depend on the font. It starts at x = 11, just
    // left of the 12 point margin of a 300 wide card.
    for (int y = 6; y < 40; ++y)
        for (int x = 11; x < 130; ++x) {
            const Color c = layer.at(x, y).color();
            white = white || (c.red > 0.9 && c.green > 0.9 && c.blue > 0.9);
        }
    for (int y = 40; y < 60; ++y)
        for (int x = 11; x < 130; ++x) {
            const Color c = layer.at(x, y).color();
            // The bounds enclose the theme orange, whose channels are 1, about 0.4 and nearly 0,
            // and leave out white ink and the dark fill.
            orange = orange || (c.red > 0.9 && c.green > 0.3 && c.green < 0.5 && c.blue < 0.1);
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(orange);
    // The corners are cut round.
    EXPECT_EQ(layer.at(0, 0).a, 0);
}
