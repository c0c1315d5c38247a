#pragma once

#include "Platform/Shell/Image.hpp"
#include "Platform/Shell/View.hpp"

namespace platform::shell {

// An image scaled proportionally (up or down) to fit the bounds, centred, drawn upright.
class ImageView : public View {
public:
    explicit ImageView(geometry::Rect frame = {});

    const Image& image() const { return image_; }
    void setImage(Image image);
    // Where the image lands in the bounds.
    geometry::Rect imageRect() const;

    void draw(graphics::Canvas& canvas, geometry::Rect dirty) override;
    bool drawsContent() const override { return !image_.isEmpty(); }
    AccessibilityInfo accessibility() const override;

private:
    Image image_;
};

} // namespace platform::shell
