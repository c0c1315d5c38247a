/*
 * Draws an image fitted into the view; `draw` takes its target from `imageRect`, and both stop
 * early on an empty image.
 */
#include "Platform/Shell/ImageView.hpp"

#include "Platform/Graphics/Canvas.hpp"

#include <algorithm>

namespace platform::shell {

using geometry::Rect;

ImageView::ImageView(Rect frame) : View(frame) {}

void ImageView::setImage(Image image)
{
    image_ = std::move(image);
    setNeedsDisplay();
}

Rect ImageView::imageRect() const
{
    Rect b = bounds();
    if (image_.isEmpty()) return Rect::null();
    // The smaller ratio lets both sides fit: a 50×50 image in 200×100 bounds scales by min(4, 2) =
    // 2 to 100×100. The empty check above also rules out dividing by zero.
    double scale = std::min(b.width() / image_.pointSize.width, b.height() / image_.pointSize.height);
    double w = image_.pointSize.width * scale, h = image_.pointSize.height * scale;
    return {b.midX() - w / 2, b.midY() - h / 2, w, h};
}

void ImageView::draw(graphics::Canvas& canvas, Rect)
{
    if (image_.isEmpty()) return;
    canvas.setInterpolation(graphics::Interpolation::high);
    canvas.drawImage(*image_.bitmap, imageRect());
}

AccessibilityInfo ImageView::accessibility() const
{
    AccessibilityInfo info = View::accessibility();
    if (info.role == AccessibilityRole::unknown) info.role = AccessibilityRole::image;
    return info;
}

} // namespace platform::shell
