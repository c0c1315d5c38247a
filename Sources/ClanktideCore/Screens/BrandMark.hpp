#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Shell/View.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::graphics {
class Canvas;
}

namespace clanktide {

// Encoding the icon gave no bytes. File errors are not this: they pass on as the image file's.
class BrandError : public std::runtime_error {
public:
    static constexpr std::string_view domain = "Clanktide.Brand";
    static constexpr int code = 1;
    BrandError() : std::runtime_error(std::string(domain) + " error " + std::to_string(code)) {}
};

// The game's logo, drawn in code: an orange jaw with ears under a white face with two dark eyes,
// on an 80-unit square grid stretched onto a rectangle.
namespace BrandMark {

// Pixels on each side of the app icon, whatever the screen's scale.
inline constexpr int iconSize = 1024;

// The mark stretched onto `rect` (a non-square one distorts it). Grid y runs the way the canvas's
// y runs, so the mark stands upright in a flipped canvas, as every user draws it.
void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect rect);

// The app icon's pixels: the mark on a dark rounded square over transparency.
platform::graphics::Bitmap icon();
// Writes the icon as a PNG, atomically. Throws graphics::ImageFileError naming the path when the
// file cannot be written, BrandError when encoding yields nothing. Two writes give the same bytes.
void writeIcon(const std::string& path);

} // namespace BrandMark

// The mark over the view's bounds. It never takes the mouse: clicks reach the views behind it.
class BrandMarkView : public platform::shell::View {
public:
    using View::View;

    bool isFlipped() const override { return true; }
    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }
    platform::shell::View* hitTest(platform::geometry::Point) override { return nullptr; }
};

} // namespace clanktide
