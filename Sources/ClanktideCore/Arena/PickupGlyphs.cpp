/*
 * Maps each pickup to a glyph name, the name to a resource path, and the path to a texture cached
 * for the process.
 */
#include "ClanktideCore/Arena/PickupGlyphs.hpp"

#include <array>
#include <map>

namespace clanktide::PickupGlyphs {

using platform::scene::Texture;

std::string_view name(DesktopPickup pickup)
{
    // Ordered by the pickup's index, so reordering the pickups means reordering this list.
    static constexpr std::array<std::string_view, DesktopPickup::count> names{
        "shield.fill", "bolt.batteryblock.fill", "doc.on.doc.fill", "window", "ladybug.fill", "hourglass"};
    return names[pickup.index()];
}

std::string resourcePath(std::string_view name) { return "LauncherArt/Glyphs/" + std::string(name) + ".png"; }

std::shared_ptr<const Texture> texture(std::string_view name)
{
    static std::map<std::string, std::shared_ptr<const Texture>, std::less<>> loaded;
    if (auto found = loaded.find(name); found != loaded.end()) return found->second;
    std::shared_ptr<const Texture> image = Texture::fromResource(resourcePath(name));
    // A null result is stored as well, which keeps a failed load from being repeated.
    loaded.emplace(std::string(name), image);
    return image;
}

} // namespace clanktide::PickupGlyphs
