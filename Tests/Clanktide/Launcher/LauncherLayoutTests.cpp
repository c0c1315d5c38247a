/*
 * Pins the numbers that LauncherLayout::compute gives for a panel size and a few visibility flags,
 * with no window or view involved. The tests build an Input with panel(), run compute and compare
 * frames measured from the panel's top left corner. Tile frames are the exception: they are
 * measured from the corner of the scrolled grid. The cases cover a wide panel, a small one, the
 * phases without a roster, and sizes that are tiny or not finite.
 */
#include "Clanktide/Launcher/LauncherLayout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using clanktide::LauncherLayout;
using platform::geometry::Rect;

namespace {

// The tolerance lets thirds be written with two decimals. The three mode chips share 514 points
// less two gaps of 4, so each is 506 / 3 = 168.67 wide.
void expectRect(Rect actual, Rect expected, const char* what)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.01) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 0.01) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

// Outside the launcher the online button is hidden as well, which matches how the panel behaves in
// those phases.
LauncherLayout::Input panel(double w, double h, bool launcher = true)
{
    LauncherLayout::Input in;
    in.panel = {w, h};
    in.launcher = launcher;
    in.onlineHidden = !launcher;
    return in;
}

} // namespace

TEST(LauncherLayout, WideLauncherPlacesEveryFrame)
{
    LauncherLayout l = LauncherLayout::compute(panel(960, 602));
    EXPECT_EQ(l.margin, 22);
    // The right column starts at 22 + 345 = 367 and ends at 960 - 22 = 938, which gives the width
    // of 571 seen below.
    EXPECT_EQ(l.rosterWidth, 345);
    // The header is packed from the right with gaps of 6: quit ends at 938 and starts at 890,
    // vorka starts at 890 - 6 - 56 = 828, and controls at 828 - 6 - 72 = 750.
    struct Case {
        Rect actual, expected;
        const char* what;
    } cases[] = {
        {l.brand, {64, 8, 235, 41}, "brand"},
        {l.quit, {890, 14, 48, 30}, "quit"},
        {l.vorka, {828, 14, 56, 30}, "vorka"},
        {l.controls, {750, 14, 72, 30}, "controls"},
        {l.secondary, {670, 14, 74, 30}, "secondary"},
        {l.online, {536, 14, 128, 30}, "online"},
        {l.primary, {367, 534, 571, 46}, "primary"},
        {l.rosterHeading, {22, 79, 257, 28}, "roster heading"},
        {l.count, {269, 85, 54, 18}, "count"},
        {l.hint, {22, 564, 301, 16}, "hint"},
        {l.scroll, {22, 114, 301, 436}, "scroll"},
        {l.tiles[0], {0, 0, 96, 82}, "tile 0"},
        {l.tiles[4], {102, 88, 96, 82}, "tile 4"},
        {l.tiles[14], {204, 352, 96, 82}, "tile 14"},
        {l.modes[0], {424, 494, 168.67, 32}, "overlay"},
        {l.modes[1], {596.67, 494, 168.67, 32}, "clear overlay"},
        {l.modes[2], {769.33, 494, 168.67, 32}, "window"},
        {l.formats[0], {424, 454, 255, 32}, "sparring"},
        {l.formats[1], {683, 454, 255, 32}, "circuit"},
        {l.displayLabel, {367, 501.5, 57, 18}, "display caption"},
        {l.matchLabel, {367, 461.5, 57, 18}, "match caption"},
        {l.ability, {367, 378, 484, 24}, "ability"},
        {l.specialKey, {855, 383, 83, 17}, "special key"},
        {l.detail, {367, 403, 571, 40}, "detail"},
        {l.card, {367, 79, 571, 284}, "card"},
    };
    // Tiles step by 102 across and 88 down, their size plus a gap of 6. Tile 14 is in row 4,
    // column 2, so it starts at 204, 352.
    for (const Case& c : cases)
        expectRect(c.actual, c.expected, c.what);
    EXPECT_EQ(l.columns, 3);
    EXPECT_EQ(l.abilitySize, 17);
    EXPECT_EQ(l.rosterHeadingSize, 19);
}

TEST(LauncherLayout, OutsideTheLauncherTheSummaryTakesTheWholeWidth)
{
    LauncherLayout l = LauncherLayout::compute(panel(960, 602, false));
    // With no roster the content spans both margins: 960 - 2 * 22 = 916.
    expectRect(l.primary, {22, 534, 916, 46}, "primary");
    expectRect(l.ability, {22, 415, 916, 31}, "ability");
    expectRect(l.detail, {22, 449, 916, 80}, "detail");
    expectRect(l.card, {22, 79, 916, 324}, "card");
    EXPECT_EQ(l.abilitySize, 22);
    expectRect(l.controls, {750, 14, 72, 30}, "controls with the coach button");

    LauncherLayout::Input noCoach = panel(960, 602, false);
    // Hiding the coach button frees its 56 points and one gap of 6, so controls moves right by 62,
    // from 750 to 812.
    noCoach.vorkaHidden = true;
    expectRect(LauncherLayout::compute(noCoach).controls, {812, 14, 72, 30}, "controls without it");
}

TEST(LauncherLayout, SmallLauncherUsesTheNarrowRulesAndTwoColumns)
{
    LauncherLayout l = LauncherLayout::compute(panel(640, 400));
    EXPECT_EQ(l.margin, 14);
    EXPECT_EQ(l.rosterWidth, 204);
    expectRect(l.primary, {218, 348, 408, 38}, "primary");
    expectRect(l.scroll, {14, 104, 176, 252}, "scroll");
    // Two columns put the fifteen machines in eight rows. Tile 14 stands alone in row 7 at 7 * 64
    // = 448, and the grid ends at 448 + 58 = 506, about twice the visible 252.
    EXPECT_EQ(l.columns, 2);
    expectRect(l.tiles[0], {0, 0, 85, 58}, "tile 0");
    expectRect(l.tiles[14], {0, 448, 85, 58}, "tile 14");
    EXPECT_EQ(l.grid.height(), 506);
    EXPECT_GT(l.tiles[14].maxY(), l.scroll.height()) << "the last machine lies below the fold";
    EXPECT_EQ(l.modes[0].height(), 28);
    EXPECT_EQ(l.formats[0].maxY() + 5, l.modes[0].minY());
    EXPECT_EQ(l.rosterHeadingSize, 15);
}

TEST(LauncherLayout, TinyOrBrokenPanelsGiveNoNegativeFrames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both phases are tried for each size, because the roster's presence changes which widths are
    // subtracted.
    for (auto size :
         {std::pair{200.0, 150.0}, {1.0, 1.0}, {0.0, 0.0}, {nan, 300.0}, {inf, inf}, {-50.0, 80.0}})
        for (bool launcher : {true, false}) {
            LauncherLayout l = LauncherLayout::compute(panel(size.first, size.second, launcher));
            // Single frames and the three groups go into one list, so the same checks run on them.
            std::vector<Rect> all{l.brand,   l.quit, l.vorka,   l.controls,   l.secondary,  l.online,
                                  l.primary, l.card, l.ability, l.detail,     l.grid,       l.rosterHeading,
                                  l.count,   l.hint, l.scroll,  l.specialKey, l.matchLabel, l.displayLabel};
            all.insert(all.end(), l.tiles.begin(), l.tiles.end());
            all.insert(all.end(), l.modes.begin(), l.modes.end());
            all.insert(all.end(), l.formats.begin(), l.formats.end());
            for (Rect r : all) {
                EXPECT_TRUE(std::isfinite(r.minX()) && std::isfinite(r.minY()))
                    << size.first << "x" << size.second;
                // Comparisons with NaN are false, so this fails for a NaN width as well as for a
                // negative one.
                EXPECT_GE(r.width(), 0) << size.first << "x" << size.second;
                EXPECT_GE(r.height(), 0) << size.first << "x" << size.second;
            }
        }
}
