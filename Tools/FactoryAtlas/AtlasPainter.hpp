#pragma once

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"

#include <filesystem>
#include <string_view>

// Paints the two factory atlases the machine drawings cut their armour and hardware from: 4 × 4
// cells of 512 px, numbered row by row from the top-left. Everything is drawn with the game's
// canvas and noise from seeded SplitMix64, so every run gives the same pixels.
namespace factoryatlas {

inline constexpr int cellSide = 512;
inline constexpr int cellsPerRow = 4;
inline constexpr int atlasSide = cellSide * cellsPerRow;
inline constexpr int cellCount = cellsPerRow * cellsPerRow;
inline constexpr double jpegQuality = 0.9;

enum class Sheet { armor, hardware };

// "armor-atlas.jpg" or "hardware-atlas.jpg".
std::string_view fileName(Sheet sheet);

// The colour of the drawn surface a cell stands for; the painted cell averages close to it.
platform::graphics::Color baseColor(Sheet sheet, int cell);

// One cell, upright (bitmap row 0 is the cell's bottom row).
platform::graphics::Bitmap paintCell(Sheet sheet, int cell);

// The whole atlas.
platform::graphics::Bitmap paintAtlas(Sheet sheet);

// Both atlases as JPEG files in `folder` (made when missing); throws `ImageFileError`.
void writeAtlases(const std::filesystem::path& folder);

} // namespace factoryatlas
