/*
 * Draws a pickup as a housing with a coloured rim, a glyph and a caption. The constructor builds
 * the fixed parts and keeps the rim, glyph and caption, which `show` then restyles for a given
 * pickup without building new nodes.
 */
#include "ClanktideCore/Arena/SkillFile.hpp"

#include "ClanktideCore/Arena/PickupGlyphs.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Color.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::graphics::FontWeight;
using platform::scene::LabelNode;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;
using platform::scene::VerticalAlignment;

namespace {

// Centred on the origin, so the node's position is the middle of the housing.
constexpr Rect housingBounds{-13, -17, 26, 34};
constexpr double cornerCut = 5;

std::shared_ptr<LabelNode> label(const std::string& face, double size, Color color, Point at)
{
    auto text = LabelNode::make();
    text->setFontName(face);
    text->setFontSize(size);
    text->setFontColor(color);
    // Text hangs from its position, so the caption at y -19 starts just past the housing's edge at
    // -17.
    text->setVerticalAlignment(VerticalAlignment::top);
    text->setPosition(at);
    text->setZPosition(2);
    return text;
}

std::string upperCased(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

} // namespace

SkillFile::SkillFile()
{
    setName("skill-file");
    setZPosition(6);

    auto body = ShapeNode::make(housing(housingBounds));
    body->setFillColor(Color::grey(0.14));
    body->setStrokeColor(Color::grey(0.52));
    body->setLineWidth(1);
    addChild(body);

    // The same 5-point cut on a rectangle inset by 2. Its stroke colour is left to `show`.
    rim_ = ShapeNode::make(housing(housingBounds.insetBy(2, 2)));
    rim_->setFillColor(Color::grey(0.075));
    rim_->setLineWidth(1.4);
    rim_->setZPosition(1);
    addChild(rim_);

    glyph_ = std::make_shared<SpriteNode>();
    glyph_->setZPosition(2);
    // Glyph images are white already; the tint keeps any image white.
    glyph_->setColor(Color::white());
    glyph_->setColorBlendFactor(1);
    addChild(glyph_);

    const std::string face = PitTheme::font(14, FontWeight::bold).postScriptName();
    caption_ = label(face, 10, Color::white(), {0, -19});
    addChild(caption_);
    auto hint = label(face, 7.5, Color::grey(0.82), {0, -30});
    hint->setText("DRIVE OVER");
    addChild(hint);

    // Comes last because it writes to the rim, caption and glyph made above.
    show(DesktopPickup::shield);
}

void SkillFile::show(DesktopPickup pickup)
{
    rim_->setStrokeColor(pickup.color());
    caption_->setText(upperCased(pickup.rawValue()));
    setGlyph(PickupGlyphs::texture(PickupGlyphs::name(pickup)));
}

void SkillFile::setGlyph(std::shared_ptr<const Texture> image)
{
    const double w = image ? image->size().width : 0, h = image ? image->size().height : 0;
    // Catches a missing image and an empty or NaN size, which would spoil the division below.
    if (!(w > 0 && h > 0)) {
        glyph_->setTexture(nullptr);
        glyph_->setHidden(true);
        return;
    }
    // The smaller ratio fits both limits and keeps the proportions: an image twice the height
    // limit and three times the width limit is scaled by a third.
    const double k = std::min(glyphHeight / h, glyphWidth / w);
    glyph_->setTexture(std::move(image));
    glyph_->setSize({w * k, h * k});
    glyph_->setHidden(false);
}

Path SkillFile::housing(Rect r)
{
    // Trims each corner into two points, making an octagon: the housing bounds start with (-8,
    // -17), (8, -17), (13, -12). Sides shorter than twice the cut would make the outline cross
    // itself.
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY(), c = cornerCut;
    const Point corners[] = {{x0 + c, y0}, {x1 - c, y0}, {x1, y0 + c}, {x1, y1 - c},
                             {x1 - c, y1}, {x0 + c, y1}, {x0, y1 - c}, {x0, y0 + c}};
    return Path::polygon(corners);
}

} // namespace clanktide
