#pragma once

#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <memory>

namespace clanktide {

// The drive-over pickup housing: an octagonal plate whose rim, glyph and caption show the pickup
// on offer. Whether it has been collected is the scene's to keep; the housing looks the same.
class SkillFile : public platform::scene::Node {
public:
    // The box a glyph is fitted into.
    static constexpr double glyphWidth = 18;
    static constexpr double glyphHeight = 20;

    SkillFile();
    static std::shared_ptr<SkillFile> make() { return std::make_shared<SkillFile>(); }

    void show(DesktopPickup pickup);
    // Fits the image into the glyph box at its own aspect; no image (or an empty one) hides the
    // glyph, as an untextured sprite would draw a plain white block.
    void setGlyph(std::shared_ptr<const platform::scene::Texture> image);

    // The rectangle with its corners cut off by 5 points.
    static platform::geometry::Path housing(platform::geometry::Rect r);

    const std::shared_ptr<platform::scene::ShapeNode>& rim() const { return rim_; }
    const std::shared_ptr<platform::scene::SpriteNode>& glyph() const { return glyph_; }
    const std::shared_ptr<platform::scene::LabelNode>& caption() const { return caption_; }

    bool collected = false;

private:
    std::shared_ptr<platform::scene::ShapeNode> rim_;
    std::shared_ptr<platform::scene::SpriteNode> glyph_;
    std::shared_ptr<platform::scene::LabelNode> caption_;
};

} // namespace clanktide
