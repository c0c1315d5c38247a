#pragma once

#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Texture.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pure steps behind the factory armour, for tests and tools: cutting a cell, baking an
// outline, slicing, loading an atlas; and the atlas set with its cache that the free functions of
// FactoryArmor use through one process-wide instance.
namespace clanktide::FactoryArmor {

inline constexpr int gridSize = 4;
inline constexpr int genericArmorCell = 15;
// Pixels on the longer side of every bake, however large the part is drawn.
inline constexpr double bakeLength = 380;

// One baked texture piece and where it lies within the part's box (unit coordinates, y-up).
struct Slice {
    std::shared_ptr<const platform::scene::Texture> texture;
    platform::geometry::Rect rect;
    bool detachable = false;
};

// A piece of a bake in pixels, y counted from the top of the image, and its unit rectangle.
struct SliceRect {
    int x = 0, y = 0, width = 0, height = 0;
    platform::geometry::Rect unit;
    bool detachable = false;
};

// The armour cell of each machine, by `BotKind::index()`.
int baseTile(BotKind kind);

// The pixel rectangle (y-up, bitmap coordinates) cut from `cell` of an atlas of the given size:
// 3 px inside the cell, further inset by a quarter of the cell height at top and bottom with
// `barInset`, rounded outward. Null when nothing usable remains.
platform::geometry::Rect cellCrop(int atlasWidth, int atlasHeight, int cell, bool barInset);

// Whether an atlas of that size has a usable crop in every cell.
bool usableAtlas(int atlasWidth, int atlasHeight);

// The bitmap size of a bake of an outline box: 380 px on the longer side, each side at least 2.
// None for a null, empty or non-finite box.
std::optional<platform::geometry::Size> bakeSize(platform::geometry::Rect box);

// The pieces of a w × h bake: the whole image, or split into centre and four edge strips (a
// centre of width 0 is left out).
std::vector<SliceRect> sliceRects(int width, int height, bool split);

// The outline drawn with the atlas cell stretched over its box, clipped to it, with a bright inner
// rim. Without an atlas (or with an unusable one) the bake is fully transparent. Empty for an
// outline without a usable box.
platform::graphics::Bitmap bakeImage(const platform::graphics::Bitmap* atlas, int cell, bool barInset,
                                     const platform::geometry::Path& outline);

// The bake cut into its slices, which share one texture upload.
std::vector<Slice> bake(const platform::graphics::Bitmap* atlas, int cell, bool split, bool barInset,
                        const platform::geometry::Path& outline);

using LogLine = std::function<void(std::string_view)>;

// The atlas `name`.jpg of "LauncherArt" in the first of `folders` holding it, decoded; none (and
// one line to `log` naming the file and the cause) when it is missing, unreadable or too small.
std::optional<platform::graphics::Bitmap>
loadAtlas(std::string_view name, const std::vector<std::filesystem::path>& folders, const LogLine& log);

// The two atlases, each looked up once on first use, and the cache of everything baked from
// them. `shared()` is the process's own, reading the resource folders.
class ArmorAtlases {
public:
    // Atlases found in `folders`; problems go to `log`.
    ArmorAtlases(std::vector<std::filesystem::path> folders, LogLine log);
    // Atlases given in memory (none for a missing one), for tests.
    ArmorAtlases(std::optional<platform::graphics::Bitmap> armor,
                 std::optional<platform::graphics::Bitmap> hardware);

    static ArmorAtlases& shared();

    platform::scene::NodePtr panel(BotKind kind, std::string_view part, const platform::geometry::Path& path,
                                   bool primary);
    std::shared_ptr<platform::scene::SpriteNode>
    hardwareFace(Hardware face, BotKind kind, std::string_view key, const platform::geometry::Path& path);

    // The decoded atlas, loading it on first use; null when it is unavailable.
    const platform::graphics::Bitmap* armorAtlas();
    const platform::graphics::Bitmap* hardwareAtlas();

    // The slices cached under a key, baking them on first use.
    const std::vector<Slice>& slices(const std::string& key, const platform::graphics::Bitmap* atlas,
                                     int cell, bool split, bool barInset,
                                     const platform::geometry::Path& outline);

private:
    struct Source {
        std::string name;
        bool looked = false;
        std::optional<platform::graphics::Bitmap> image;
    };
    const platform::graphics::Bitmap* load(Source& source);

    std::vector<std::filesystem::path> folders_;
    LogLine log_;
    Source armor_{"armor-atlas", false, std::nullopt};
    Source hardware_{"hardware-atlas", false, std::nullopt};
    std::map<std::string, std::vector<Slice>, std::less<>> cache_;
};

} // namespace clanktide::FactoryArmor
