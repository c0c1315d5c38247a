/*
 * Turns part outlines into scene nodes that wear atlas art, chooses the hardware face of a
 * blueprint part, and scratches scars into armour sprites. The free panel and hardwareFace pass to
 * one shared ArmorAtlases, which fetches baked slices under a text key and lays them over the
 * outline's bounding box. Slice rectangles are fractions of that box, so a cached bake fits
 * whatever size the next outline has. score uses none of the bakes directly: it reads a sprite's
 * texture and size and keeps its count in the sprite's own children.
 */
#include "ClanktideCore/Machines/FactoryArmor.hpp"

#include "ClanktideCore/Machines/FactoryBake.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace clanktide::FactoryArmor {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr std::string_view scarsName = "impact-scars";
// Counted in scars, not nodes: each scar is two strokes, so score stops at 8 children.
constexpr int maximumScars = 4;
constexpr int barCell = int(Hardware::bar);

// Maps a slice's unit rectangle (y up) onto the box. Sprites are placed by their centre, hence
// midX and midY: slice {0, 0.5, 0.18, 0.5} in a 100 × 50 box at the origin becomes 18 × 25 at (9,
// 37.5).
std::shared_ptr<SpriteNode> sliceSprite(const Slice& slice, Rect box)
{
    const Rect& r = slice.rect;
    auto sprite =
        std::make_shared<SpriteNode>(slice.texture, Size{r.width() * box.width(), r.height() * box.height()});
    sprite->setPosition({box.minX() + r.midX() * box.width(), box.minY() + r.midY() * box.height()});
    return sprite;
}

std::shared_ptr<ShapeNode> scarStroke(const Path& path, Color color, double width)
{
    auto shape = ShapeNode::make(path);
    shape->setFillColor(Color::clear());
    shape->setStrokeColor(color);
    shape->setLineWidth(width);
    return shape;
}

} // namespace

NodePtr ArmorAtlases::panel(BotKind kind, std::string_view part, const Path& path, bool primary)
{
    auto node = Node::make();
    node->setName("factory-armor-" + std::string(part));
    const Rect box = path.boundingBox();
    // An outline that cannot be baked still yields the named node, just without children.
    if (!bakeSize(box)) return node;

    const int cell = primary ? baseTile(kind) : genericArmorCell;
    // The key holds both the cell and the primary flag, so a part drawn once split and once whole
    // gets two cache entries instead of sharing the wrong slices.
    std::string key;
    key.reserve(48);
    key.append(kind.rawValue()).append("/").append(part).append("/").append(std::to_string(cell));
    key.append(primary ? "/true" : "/false");
    const auto& pieces = slices(key, armorAtlas(), cell, primary, false, path);
    for (size_t i = 0; i < pieces.size(); ++i) {
        auto sprite = sliceSprite(pieces[i], box);
        if (pieces[i].detachable) {
            // Strips keep their numbers 1…4 even when a hair-thin part has no centre.
            const size_t number = pieces.size() == 5 ? i : i + 1;
            sprite->setName("ablative-" + std::string(part) + "-" + std::to_string(number));
        }
        node->addChild(std::move(sprite));
    }
    return node;
}

std::shared_ptr<SpriteNode> ArmorAtlases::hardwareFace(Hardware face, BotKind kind, std::string_view key,
                                                       const Path& path)
{
    const Rect box = path.boundingBox();
    const int cell = int(face);
    if (!bakeSize(box) || cell < 0 || cell >= hardwareCount) {
        auto empty = std::make_shared<SpriteNode>(Color::clear(), Size{0, 0});
        empty->setHidden(true);
        return empty;
    }
    std::string cacheKey;
    cacheKey.reserve(48);
    cacheKey.append("hardware/").append(kind.rawValue()).append("/").append(key).append("/");
    cacheKey.append(std::to_string(cell));
    const auto& pieces = slices(cacheKey, hardwareAtlas(), cell, false, cell == barCell, path);
    // front() relies on the bakeSize check above: a bakeable box gives at least 2 × 2 pixels, and
    // an unsplit bake of that is exactly one slice, even without an atlas.
    auto sprite = std::make_shared<SpriteNode>(pieces.front().texture, box.size);
    sprite->setPosition(box.center());
    return sprite;
}

NodePtr panel(BotKind kind, const std::optional<std::string>& /*edition*/, std::string_view part,
              const Path& path, bool primary)
{
    return ArmorAtlases::shared().panel(kind, part, path, primary);
}

std::shared_ptr<SpriteNode> hardwareFace(Hardware face, BotKind kind, std::string_view key, const Path& path)
{
    return ArmorAtlases::shared().hardwareFace(face, kind, key, path);
}

// The first match wins, so the order is the rule: edge material, hub role, "saw" anywhere in the
// id, an exact id from the table, then the weapon role. A weapon with id "crossbar" therefore
// wears the bar face, not the generic weapon one. Drum, die, tire and pod are never returned here;
// callers name those faces themselves.
std::optional<Hardware> material(const BotPartSpec& part)
{
    if (part.material == BotPartMaterial::cuttingEdge) return Hardware::cuttingEdge;
    if (part.role == BotPartRole::hub) return Hardware::hub;
    const std::string_view id = part.id;
    if (id.find("saw") != std::string_view::npos) return Hardware::saw;

    struct Named {
        std::string_view id;
        Hardware face;
    };
    static constexpr std::array<Named, 13> named{{
        {"crossbar", Hardware::bar},
        {"plate", Hardware::plate},
        {"rotor-arms", Hardware::rotorArms},
        {"left-jaw", Hardware::jaw},
        {"right-jaw", Hardware::jaw},
        {"flywheel-edge", Hardware::flywheelEdge},
        {"beater-edge", Hardware::flywheelEdge},
        {"actuator-bed", Hardware::actuator},
        {"swing-arm", Hardware::actuator},
        {"boom", Hardware::actuator},
        {"axle", Hardware::actuator},
        {"wedgelets", Hardware::forks},
        {"forks", Hardware::forks},
    }};
    for (const Named& n : named)
        if (n.id == id) return n.face;
    if (part.role == BotPartRole::weapon) return Hardware::weapon;
    return std::nullopt;
}

void score(SpriteNode& sprite, Point at)
{
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    auto crop = sprite.childNodeAs<CropNode>(scarsName);
    if (!crop) {
        crop = CropNode::make();
        crop->setName(std::string(scarsName));
        // The sprite's own texture is the mask, so strokes show only where the armour is opaque.
        crop->setMaskNode(std::make_shared<SpriteNode>(sprite.texture(), sprite.size()));
        crop->setZPosition(0.1);
        sprite.addChild(crop);
    }
    const size_t n = crop->children().size();
    if (n >= 2 * maximumScars) return;

    const double w = sprite.size().width, h = sprite.size().height;
    // Clamping keeps the scar's middle on the sprite; its ends may still overshoot and are cut by
    // the mask. For a 100 × 50 sprite hit at (60, 0), x becomes 34 and the first scar runs from
    // (7, -6) to (63, 10), past the edge at 50.
    const double x = std::clamp(at.x, -0.34 * w, 0.34 * w), y = std::clamp(at.y, -0.35 * h, 0.35 * h);
    // n grows by two per scar (0, 2, 4, 6), so f alternates 1, -1, 1, -1 and neighbouring scars
    // slant opposite ways.
    const double f = n % 4 != 0 ? -1 : 1;
    const std::array<Point, 4> points{{{x - 0.27 * w, y - 0.12 * h * f},
                                       {x - 0.04 * w, y + 0.03 * h * f},
                                       {x + 0.10 * w, y + 0.015 * h * f},
                                       {x + 0.29 * w, y + 0.20 * h * f}}};
    Path scar;
    scar.addLines(points);
    crop->addChild(scarStroke(scar, Color::black(), 2.1));
    auto highlight = scarStroke(scar, Color::grey(0.83, 0.86), 0.75);
    highlight->setPosition({0, 0.7});
    crop->addChild(std::move(highlight));
}

} // namespace clanktide::FactoryArmor
