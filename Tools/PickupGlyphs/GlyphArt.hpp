#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <optional>
#include <span>
#include <string_view>

// The game's glyph images: white shapes on transparent, drawn from paths alone so every build
// makes the same pixels.
namespace glyphs {

// Pixels per point of the images.
inline constexpr double imageScale = 2;

// Every glyph the game shows, by name.
std::span<const std::string_view> names();
// A glyph's size in points, with a clear border of one point; none for an unknown name.
std::optional<platform::geometry::Size> naturalSize(std::string_view name);
// The glyph at twice its natural size; an empty bitmap for an unknown name.
platform::graphics::Bitmap draw(std::string_view name);

} // namespace glyphs
