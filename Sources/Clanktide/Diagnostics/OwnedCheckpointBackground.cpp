/*
 * Paints the backdrop for the kind fixed at construction: nothing, one flat fill, or a light fill
 * with dark squares over it.
 */
#include "Clanktide/Diagnostics/OwnedCheckpointBackground.hpp"

#include "Platform/Graphics/Canvas.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Rect;

OwnedCheckpointBackground::OwnedCheckpointBackground(Rect frame, CheckpointBackground kind)
    : View(frame), kind_(kind)
{
    setOpaque(kind != CheckpointBackground::clear);
    setAccessibilityHidden(true);
}

void OwnedCheckpointBackground::draw(platform::graphics::Canvas& canvas, Rect)
{
    if (kind_ == CheckpointBackground::clear) return;
    const Rect b = bounds();
    canvas.setFillColor(kind_ == CheckpointBackground::dark ? dark : light);
    canvas.fillRect(b);
    if (kind_ != CheckpointBackground::checker) return;
    canvas.setFillColor(dark);
    // Rounding up covers partial squares: 100 by 50 points give 3 columns and 2 rows. Row 0 fills
    // columns 0 and 2, and row 1 starts at r % 2 and fills column 1.
    const int rows = int(std::ceil(b.height() / squareSide));
    const int columns = int(std::ceil(b.width() / squareSide));
    for (int r = 0; r < rows; ++r)
        for (int c = r % 2; c < columns; c += 2)
            canvas.fillRect({b.minX() + squareSide * c, b.minY() + squareSide * r, squareSide, squareSide});
}

} // namespace clanktide
