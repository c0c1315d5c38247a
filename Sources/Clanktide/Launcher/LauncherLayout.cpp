/*
 * Computes the launcher panel's frames by arithmetic alone. The header is filled from the right
 * edge leftwards, and the rows below are stacked upwards from the primary button at the bottom, so
 * the machine card takes the height that remains. Outside the launcher phase there is no roster
 * column and the right column spans the panel. placeGrid can run again later on the same result,
 * once the scroll view's real content size is known.
 */
#include "Clanktide/Launcher/LauncherLayout.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Size;

namespace {

// Every frame goes through here: a computed width or height below 0 (a panel of a few points)
// becomes 0, and frames of a normal panel are untouched.
LauncherLayout::Rect frame(double x, double y, double w, double h)
{
    return LauncherLayout::Rect(x, y, std::max(w, 0.0), std::max(h, 0.0));
}

// NaN fails the finite test, so it becomes 0 along with infinities and negatives.
double usable(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

} // namespace

LauncherLayout LauncherLayout::compute(const Input& input)
{
    LauncherLayout out;
    const double W = usable(input.panel.width);
    const double H = usable(input.panel.height);
    const bool narrow = W < 740;
    const bool short_ = H < 500;
    const double m = narrow ? 14 : 22;
    const double R = std::floor(W * (narrow ? 0.32 : 0.36));
    out.margin = m;
    out.rosterWidth = R;

    out.brand = frame(m + 42, 8, std::min(W - 306, 235.0), 41);

    // Header buttons from the right edge leftwards; a hidden one takes no room.
    double x = W - m;
    // A hidden button still gets a frame, but x stays put, so the next button lands on the same
    // right edge. With x at 778, a shown 48-wide quit starts at 730 and moves x to 724.
    auto place = [&](Rect& slot, double width, bool hidden) {
        slot = frame(x - width, 14, width, 30);
        if (!hidden) x -= width + 6;
    };
    place(out.quit, 48, input.quitHidden);
    place(out.vorka, 56, input.vorkaHidden);
    place(out.controls, 72, input.controlsHidden);
    place(out.secondary, 74, input.secondaryHidden);
    place(out.online, 128, input.onlineHidden);

    const double b = input.launcher ? m + R : m;
    const double w = W - b - m;
    const double primaryHeight = short_ ? 38 : 46;
    const double primaryTop = H - m - primaryHeight;
    out.primary = frame(b, primaryTop, w, primaryHeight);
    const double v = short_ ? 69 : 79;

    if (!input.launcher) {
        out.abilitySize = 22;
        // The block holds the ability line and the detail text. At 119 the detail starts 34 down
        // and is 80 high, which leaves 5 above the primary button.
        double block = short_ ? 100 : 119;
        double ya = primaryTop - block;
        out.ability = frame(b, ya, w, 31);
        out.detail = frame(b, ya + 34, w, block - 39);
        out.card = frame(b, v, w, std::max(ya - v - 12, 32.0));
        out.placeGrid(Size{0, 0});
        return out;
    }

    // Roster column.
    out.rosterHeadingSize = R < 240 ? 15 : 19;
    out.rosterHeading = frame(m, v, R - 2 * m - 44, 28);
    out.count = frame(R - m - 54, v + 6, 54, 18);
    out.hint = frame(m, H - m - 16, R - 2 * m, 16);
    out.scroll = frame(m, v + 35, R - 2 * m, std::max(H - m - 30 - v - 35, 60.0));
    // The scroller overlays the content, so the content is the scroll view's whole size.
    out.placeGrid(out.scroll.size);

    // Right column rows, upwards from the primary button.
    const double gap = short_ ? 5 : 8;
    const double rowHeight = short_ ? 28 : 32;
    const double captionWidth = w < 340 ? 45 : 57;
    const double offset = (rowHeight - 17) / 2;
    // The extra 4 cancels the gap taken off the last chip, so the row ends flush at b + w.
    const double a = w - captionWidth + 4;

    const double y1 = primaryTop - gap - rowHeight;
    out.displayLabel = frame(b, y1 + offset, captionWidth, 18);
    for (int k = 0; k < 3; ++k)
        out.modes[std::size_t(k)] = frame(b + captionWidth + a / 3 * k, y1, a / 3 - 4, rowHeight);
    const double y2 = y1 - rowHeight - gap;
    out.matchLabel = frame(b, y2 + offset, captionWidth, 18);
    for (int k = 0; k < 2; ++k)
        out.formats[std::size_t(k)] = frame(b + captionWidth + a / 2 * k, y2, a / 2 - 4, rowHeight);

    const double y3 = y2 - (short_ ? 64 : 76);
    out.abilitySize = 17;
    out.ability = frame(b, y3, w - 87, 24);
    out.specialKey = frame(b + w - 83, y3 + 5, 83, 17);
    out.detail = frame(b, y3 + 25, w, short_ ? 37 : 40);
    out.card = frame(b, v, w, std::max(short_ ? y3 - v - 6 : y3 - v - 15, 35.0));
    return out;
}

void LauncherLayout::placeGrid(Size content)
{
    const double cw = usable(content.width);
    const double ch = usable(content.height);
    const int c = cw < 220 ? 2 : 3;
    const int n = int(tileCount);
    // Rounds up, so 15 tiles make 5 rows of 3 or 8 rows of 2.
    const int r = (n + c - 1) / c;
    columns = c;
    // Tiles share the height until they would drop below 58; then the grid outgrows the view and
    // scrolls. For 5 rows in 250, the share is 45, so tiles stay 58 and the grid becomes 314 high.
    const double tileHeight = std::max(std::floor((ch - 6.0 * (r - 1)) / r), 58.0);
    const double tileWidth = c == 2 ? std::floor((cw - 6) / 2) : std::floor((cw - 12) / 3);
    grid = frame(0, 0, cw, std::max(ch, (tileHeight + 6) * r - 6));
    for (int j = 0; j < n; ++j)
        tiles[std::size_t(j)] =
            frame((tileWidth + 6) * (j % c), (tileHeight + 6) * (j / c), tileWidth, tileHeight);
}

} // namespace clanktide
