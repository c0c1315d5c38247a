#pragma once

#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"
#include "Platform/Scene/Texture.hpp"

#include <memory>
#include <string>
#include <string_view>

// The white glyph images that stand for the pickups, drawn by the game's glyph tool into
// "LauncherArt/Glyphs/<name>.png".
namespace clanktide::PickupGlyphs {

// The glyph that stands for a pickup ("shield.fill" for the shield).
std::string_view name(DesktopPickup pickup);
// "LauncherArt/Glyphs/" + name + ".png".
std::string resourcePath(std::string_view name);
// The glyph's texture, read once per name for the process; null when the image is missing or
// unreadable (and then not looked for again).
std::shared_ptr<const platform::scene::Texture> texture(std::string_view name);

} // namespace clanktide::PickupGlyphs
