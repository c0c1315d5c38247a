#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Shell/Image.hpp"
#include "Platform/Shell/View.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace clanktide {

// The portrait card of one machine: its pre-rendered portrait standing in the workshop bay, with
// its id and weapon in the lower left corner. The class also owns the process-wide portraits and
// bay picture that the roster buttons, the garage and the HUD show. Coordinates are y-up.
// Main thread only.
class MachineCard : public platform::shell::View {
public:
    using ImagePtr = std::shared_ptr<const platform::shell::Image>;
    // Finds a resource by name, extension and subfolder, as `storage::findResource` does.
    using ResourceFinder = std::function<std::optional<std::filesystem::path>(
        std::string_view name, std::string_view extension, std::string_view subdirectory)>;

    static constexpr std::string_view portraitFolder = "LauncherArt/RigPortraits";
    static constexpr std::string_view bayFolder = "LauncherArt";
    // Where the machine stands in the bay picture and on the card, as fractions of the width and
    // the height.
    static constexpr double stageX = 0.661;
    static constexpr double stageY = 0.51;
    // The name never shrinks below this many points.
    static constexpr double smallestNameSize = 17;

    explicit MachineCard(platform::geometry::Rect frame = {});

    BotSelection selection() const { return selection_; }
    // Shows the machine: loads its portrait, names it for assistive technology and redraws.
    void show(BotSelection selection);

    void draw(platform::graphics::Canvas& canvas, platform::geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }

    // The machine's portrait, the same object to every caller; only loads that succeed are kept,
    // so a missing one is looked for again next time.
    static ImagePtr portrait(BotSelection selection);
    // The bay picture, loaded on first use; a missing one is remembered as missing.
    static ImagePtr bay();

    // The text sizes and margin of a card `width` points wide.
    static double margin(double width);
    static double weaponSize(double width);
    // The bold name's size: from min(max(0.078 W, 22), 51), a point smaller at a time while it is
    // wider than 0.45 W − margin, never below `smallestNameSize`.
    static double nameSize(std::string_view name, double width);
    // "KILNJAW, BRAWLER, Attack drone".
    static std::string accessibilityLabelFor(BotSelection selection);

    // For tests: replaces how resources are found (empty restores the game's lookup) and forgets
    // every loaded image.
    static void setResourceFinder(ResourceFinder finder);
    static void forgetImages();

private:
    // The portrait's soft shadow, blurred once for the size it is drawn at.
    struct PortraitShadow {
        ImagePtr source;
        int width = 0, height = 0;
        platform::graphics::Bitmap blurred;
        int pad = 0;
    };
    const PortraitShadow& shadowFor(const ImagePtr& portrait, platform::geometry::Size points, double pixels);

    // The bay picture scaled once to the pixels it covers on this card: resampling the whole
    // picture on every redraw is most of a redraw's cost.
    struct ScaledBay {
        ImagePtr source;
        int width = 0, height = 0;
        platform::graphics::Bitmap pixels;
    };
    const platform::graphics::Bitmap& scaledBay(const ImagePtr& bay, int width, int height);

    BotSelection selection_ = BotSelection::kilnjaw;
    PortraitShadow shadow_;
    ScaledBay bay_;
};

} // namespace clanktide
