/*
 * Computes the garage's rectangles in one pass from frame size, screen and button visibility,
 * touching no widgets. The scale comes first, then the strip, whose height decides the scroll
 * area; the columns follow from the canvas width, and each later block hangs from the bottom of an
 * earlier one. The order of the steps in `compute` therefore matters. Strip places are in window
 * points, while canvas places are in units that the scale has already divided out.
 */
#include "ClanktideCore/Screens/GarageLayout.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

// Keeps widths and heights positive when a small canvas would make the subtraction zero or
// negative.
double atLeastOne(double x) { return std::max(x, 1.0); }

// The strip in window points, W wide; returns its height in points.
double placeStrip(GarageLayout& l, double W)
{
    // In the two-row form the middle button ends at W - 108 at most, 20 short of quit at W - 88.
    // In one row at W = 900 it spans 496 to 656, clear of the windowed choice, which ends at 456.
    l.stripTwoRows = W < GarageLayout::twoRowStripWidth;
    Rect middle;
    if (l.stripTwoRows) {
        l.launcher = {16, 12, 160, 34};
        middle = {186, 12, std::min(W - 294, 180.0), 34};
        l.quit = {W - 88, 12, 72, 34};
        l.windowed = {16, 64, 180, 28};
        l.primary = {W - 246, 58, 230, 42};
    } else {
        l.launcher = {24, 14, 160, 42};
        l.quit = {194, 14, 72, 42};
        l.windowed = {276, 21, 180, 28};
        l.primary = {W - 234, 14, 210, 42};
        middle = {l.primary.minX() - 170, 14, 160, 42};
    }
    // The middle place is the store's on the garage screen and the way back's on the ready one.
    l.storeButton = middle;
    l.secondary = middle;
    // Each height is the lowest button's bottom plus a margin: 58 + 42 + 12 = 112 or 14 + 42 + 14
    // = 70.
    return l.stripTwoRows ? 112 : 70;
}

// The action controls on the canvas from `y` down; returns the bottom of the controls.
double placeCanvasControls(GarageLayout& l, const GarageLayout::Input& in, double y)
{
    const double D = l.canvasWidth;
    // Stacked form: a hidden windowed choice or primary button gives up its row, because `y` moves
    // on just for visible ones. The last row is shared: at D = 600 the secondary button spans 24
    // to 474 and quit starts at 486.
    if (l.narrow) {
        l.windowed = {24, y, atLeastOne(D - 48), 28};
        if (in.windowedVisible) y += 36;
        l.primary = {24, y, atLeastOne(D - 48), 42};
        if (in.primaryVisible) y += 52;
        l.secondary = {24, y, atLeastOne(D - 150), 42};
        l.storeButton = l.secondary;
        l.quit = {std::max(D - 114, 24.0), y, 90, 42};
    } else {
        l.primary = {D - 254, y, 230, 42};
        // The finishing bay has no primary button, so the secondary one takes its place at the
        // right edge.
        l.secondary =
            in.screen == GarageScreen::store ? Rect{D - 254, y, 230, 42} : Rect{D - 476, y, 210, 42};
        l.storeButton = {D - 476, y, 210, 42};
        l.quit = {24, y, 90, 42};
        l.windowed = {132, y + 7, 210, 30};
    }
    // Quit shares its row with the secondary and store buttons, so its bottom stands for theirs
    // too.
    double bottom = l.quit.maxY();
    if (in.primaryVisible) bottom = std::max(bottom, l.primary.maxY());
    return bottom;
}

} // namespace

GarageLayout GarageLayout::compute(const Input& in)
{
    GarageLayout l;
    const Size frame = in.frame;
    const bool sized = frame.width > 0 && frame.height > 0;
    // The tighter side decides: a 1600 × 1200 frame gives min(1.5, 1.25) = 1.25 and bounds of 1280
    // × 960. The bounds are thus at least the design size in both directions for such a frame.
    l.scale = sized ? std::min(frame.height / designHeight, frame.width / designWidth) : 1;
    // Written as a negated test so that NaN falls back to 1 as well; the divisions below need a
    // finite, positive scale.
    if (!(l.scale > 0) || !std::isfinite(l.scale)) l.scale = 1;
    const double s = l.scale;
    l.bounds = {frame.width / s, frame.height / s};

    // --- The strip, in window points -------------------------------------------------------
    l.stripShown = garage_screen::showsActionStrip(in.screen);
    l.controlsInStrip = l.stripShown;
    if (l.stripShown) {
        const double W = frame.width;
        const double H = placeStrip(l, W);
        // Turns points into garage units: 70 points at scale 1.25 take up 56 units.
        l.stripHeight = H / s;
        l.stripFrame = {0, l.bounds.height - l.stripHeight, l.bounds.width, l.stripHeight};
        l.stripBounds = {W, H};
    }
    l.scroll = {0, 0, l.bounds.width, std::max(l.bounds.height - l.stripHeight, 0.0)};
    l.scrollContentHeight = l.scroll.height();

    // --- Columns ---------------------------------------------------------------------------
    const double D = atLeastOne(in.canvasWidth.value_or(l.scroll.width()));
    l.canvasWidth = D;
    l.narrow = D < narrowWidth;
    if (l.narrow) {
        l.leftWidth = l.rightWidth = atLeastOne(D - 48);
        l.rightX = 24;
        l.columns = 3;
        l.titleSize = 34;
        l.subtitleSize = 15;
    } else {
        // Splits the columns at x0, with 24 outside each and 36 between them. At D = 1280 and
        // 0.53, x0 is 678.4: the left column ends at 654.4, the right one starts at 690.4 and ends
        // at 1256.
        const double x0 = (in.screen == GarageScreen::closeup ? 0.65 : 0.53) * D;
        l.leftWidth = atLeastOne(x0 - 48);
        l.rightWidth = atLeastOne(D - x0 - 36);
        l.rightX = x0 + 12;
        l.columns = 5;
        l.titleSize = 44;
        l.subtitleSize = 17;
    }
    const double L = l.leftWidth, R = l.rightWidth;

    // --- Header ----------------------------------------------------------------------------
    l.brandMark = {24, 24, 36, 36};
    l.brand = {72, 24, atLeastOne(std::min(D - 96, 260.0)), 38};
    l.eyebrow = {D - 340, 34, 316, 24};
    l.eyebrowHidden = D < 800;
    l.title = {24, 84, atLeastOne(D - 48), 56};
    l.subtitle = {26, 140, atLeastOne(D - 52), 36};

    // --- Roster ----------------------------------------------------------------------------
    const int c = l.columns;
    // Shares out what the side margins and the 8-unit gaps leave: five columns at D = 1280 get
    // (1280 - 48 - 32) / 5 = 240 each.
    const double w = atLeastOne((D - 48 - 8.0 * (c - 1)) / c);
    for (std::size_t i = 0; i < l.roster.size(); ++i) {
        const int col = int(i) % c, row = int(i) / c;
        l.roster[i] = {24 + (w + 8) * col, 187 + 51.0 * row, w, 43};
    }
    // Rounds up, so a part-filled last row counts. The fixed 250 equals the formula for one row,
    // 187 + 43 + 20; two rows give 301.
    const int rows = (int(l.roster.size()) + c - 1) / c;
    l.gridEnd = rows < 2 ? 250 : 187 + 51.0 * (rows - 1) + 43 + 20;
    const double g = l.gridEnd;

    // --- Inspection preview and factory card -----------------------------------------------
    double height = l.narrow ? 300 : 326;
    // On the wide garage screen the preview shrinks to fit the visible height under the roster, up
    // to 326; the other cases have fixed heights.
    if (in.screen == GarageScreen::closeup)
        height = 420;
    else if (in.screen == GarageScreen::garage && !l.narrow)
        height = std::min(atLeastOne(l.scrollContentHeight - g - 96), 326.0);
    l.portrait = {24, in.screen == GarageScreen::garage ? g : 206, L, height};

    const double x = l.rightX;
    const double T = l.narrow ? l.portrait.maxY() + 24 : l.portrait.minY() - 5;
    l.modelName = {x, T, R, 45};
    l.weaponName = {x + 2, T + 46, atLeastOne(R - 2), 25};
    l.specHeading = {x + 2, T + 91, atLeastOne(R - 2), 22};
    l.stats = {x + 2, T + 121, atLeastOne(R - 2), 112};
    l.tradeoff = {x + 2, T + 247, atLeastOne(R - 8), 100};
    l.controls = {26, l.narrow ? l.tradeoff.maxY() + 16 : l.portrait.maxY() + 14, atLeastOne(L - 2), 70};
    // Either column may reach lower. On the wide ready screen the controls end at 616 and the
    // trade-off at 548, so this is 652.
    l.contentBottom = std::max(l.controls.maxY(), l.tradeoff.maxY()) + 36;
    l.specFrame = {x - 12, T, R + 12, 350};

    // --- Finishing bay, in the left column -------------------------------------------------
    l.finishPreview = {24, 288, L, l.narrow ? 300.0 : 260.0};
    l.previewCaption = {26, l.finishPreview.maxY() + 8, atLeastOne(L - 4), 20};
    // The button takes 55 per cent of the column, up to 212, and ends flush with its right edge;
    // the picker gets the rest less a gap of 12.
    const double k = std::min(0.55 * L, 212.0);
    const double pickerY = l.previewCaption.maxY() + 16;
    l.finishPicker = {24, pickerY, atLeastOne(L - k - 12), 36};
    l.applyFinish = {L + 24 - k, pickerY, k, 36};

    // --- Action controls -------------------------------------------------------------------
    if (l.controlsInStrip) {
        l.controlsBottom = l.contentBottom;
    } else {
        // In the bay the card is gone: the row follows the picker, and no rule stands beside an
        // empty column.
        const bool store = in.screen == GarageScreen::store;
        const double y = store ? l.finishPicker.maxY() + 24 : l.contentBottom + 14;
        l.controlsBottom = placeCanvasControls(l, in, y);
        if (store) l.specFrame = {};
    }

    // At least as tall as the scroll area, so short content still fills it.
    l.canvas = {0, 0, D, std::max(l.controlsBottom + 24, l.scroll.height())};
    l.heroFrame = in.screen == GarageScreen::store ? l.finishPreview : l.portrait;
    return l;
}

} // namespace clanktide
