#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <memory>

namespace platform::shell {

// A shared immutable bitmap with the size in points it shows at (pixels over points is its scale).
struct Image {
    std::shared_ptr<const graphics::Bitmap> bitmap;
    geometry::Size pointSize;

    Image() = default;
    Image(graphics::Bitmap pixels, geometry::Size points)
        : bitmap(std::make_shared<const graphics::Bitmap>(std::move(pixels))), pointSize(points)
    {
    }
    // One point a pixel.
    static Image fromPixels(graphics::Bitmap pixels)
    {
        geometry::Size points{double(pixels.width()), double(pixels.height())};
        return Image(std::move(pixels), points);
    }

    bool isEmpty() const
    {
        return !bitmap || bitmap->isEmpty() || !(pointSize.width > 0) || !(pointSize.height > 0);
    }
};

} // namespace platform::shell
