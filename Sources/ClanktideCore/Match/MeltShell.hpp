#pragma once

#include "ClanktideCore/Machines/BotNode.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <memory>
#include <vector>

namespace clanktide {

// The crop node a machine hit by the melt laser sits in: its mask is white where the machine shows
// and clear in the burnt holes, so the laser cuts real holes through the machine's art. Parts of
// the machine beyond the mask's 384 × 384 square are cut off while it is wrapped.
class MeltShell : public platform::scene::CropNode {
    struct Key {};

public:
    static constexpr const char* nodeName = "perforated-armor";
    static constexpr std::size_t holeLimit = 12;
    static constexpr int stencilSide = 384;

    // Wraps the machine: the shell joins `parent` with the machine's z, the machine moves into it
    // with z 0, and the mask stands at the machine's position and heading.
    static std::shared_ptr<MeltShell> wrap(BotNode& bot, platform::scene::Node& parent);
    MeltShell(Key, BotNode& bot);

    const std::shared_ptr<platform::scene::SpriteNode>& stencil() const { return stencil_; }
    // The ellipse rectangles of the open holes in the machine's coordinates, oldest first.
    const std::vector<platform::geometry::Rect>& holes() const { return holes_; }
    // The machine inside, if it is still there.
    std::shared_ptr<BotNode> machine() const;

    // A hole 1.44 r wide and 2 r high centred on `at` (machine coordinates); the oldest closes when
    // there are already twelve.
    void punch(platform::geometry::Point at, double radius);
    // Takes the machine out, back into the shell's parent with the shell's z, and removes the shell.
    void release();

    // The mask's pixels for a list of holes: opaque white with each hole cleared.
    static platform::graphics::Bitmap stencilImage(const std::vector<platform::geometry::Rect>& holes);

private:
    std::shared_ptr<platform::scene::SpriteNode> stencil_;
    std::vector<platform::geometry::Rect> holes_;
};

} // namespace clanktide
