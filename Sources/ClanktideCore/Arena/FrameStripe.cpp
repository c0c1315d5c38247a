/*
 * Builds a rectangular hazard border by laying diagonal stripes over the whole area and letting a
 * mask of four edge bands show only the rim.
 */
#include "ClanktideCore/Arena/FrameStripe.hpp"

#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <cmath>
#include <numbers>

namespace clanktide::FrameStripe {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// Far more rows than any screen needs; a larger size is a mistake, not an arena.
constexpr double maximumRows = 100000;

std::shared_ptr<SpriteNode> band(Size size, Point anchor, Point at)
{
    auto sprite = SpriteNode::make(Color::white(), size);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    return sprite;
}

std::shared_ptr<ShapeNode> filled(Path path, Color fill)
{
    auto shape = ShapeNode::make(std::move(path));
    shape->setFillColor(fill);
    shape->setStrokeColor(Color::clear());
    return shape;
}

} // namespace

std::shared_ptr<CropNode> make(Size size)
{
    const double w = size.width, h = size.height;
    auto frame = CropNode::make();
    frame->setName("frame");
    frame->setZPosition(2);

    // Each band is anchored on the edge it belongs to and grows inwards: the top one hangs from y
    // = h, and the right one extends left from x = w.
    auto mask = Node::make();
    mask->addChild(band({w, bandWidth}, {0, 1}, {0, h}));
    mask->addChild(band({w, bandWidth}, {0, 0}, {0, 0}));
    mask->addChild(band({bandWidth, h}, {0, 0}, {0, 0}));
    mask->addChild(band({bandWidth, h}, {1, 0}, {w, 0}));
    frame->setMaskNode(mask);

    // The striped square reaches d from the centre each way, beyond the farthest corner, so it
    // still covers the area once turned. A size of 300 by 400 gives d = 540, while its corners lie
    // 250 away.
    const double d = std::hypot(w, h) + 40;
    const double rows = std::ceil(2 * d / stripeWidth);
    // The negated test also catches NaN, and the row limit keeps the cast to int in range. A
    // rejected size returns the frame with its mask but no stripes.
    if (!(w > 0 && h > 0 && std::isfinite(d) && rows <= maximumRows)) return frame;
    Path even, odd;
    for (int k = 0; k < int(rows); ++k) {
        const double y = -d + stripeWidth * k;
        (k % 2 == 0 ? even : odd).addRect({-d, y, 2 * d, stripeWidth});
    }
    auto stripes = Node::make();
    stripes->setPosition({w / 2, h / 2});
    stripes->setZRotation(std::numbers::pi / 4);
    stripes->addChild(filled(std::move(even), Palette::hazardYellow()));
    stripes->addChild(filled(std::move(odd), Palette::hazardBlack()));
    frame->addChild(stripes);
    return frame;
}

} // namespace clanktide::FrameStripe
