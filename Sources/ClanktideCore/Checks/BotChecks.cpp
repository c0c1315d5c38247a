/*
 * Builds a slagbar and a kilnjaw and tests their nodes for missing or unwanted parts, sizes,
 * places and colours. A check returns a short message on failure and nullopt on success, and
 * checkBots passes the first failure on. The order of the lists matters: the parts checks come
 * first because later ones use the nodes without testing them again, and kilnjawParts also fills
 * the KilnjawBoxes that the checks after it read.
 */
#include "ClanktideCore/Checks/BotChecks.hpp"

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <cmath>
#include <numbers>

namespace clanktide::SelfCheck {

using platform::geometry::Rect;
using platform::scene::ShapeNode;

namespace {

constexpr double detail = 1.5;

// The machine as the player drives it, without an edition.
std::shared_ptr<BotNode> machine(BotKind kind) { return BotNode::make(kind, detail, true); }

bool has(const BotNode& bot, std::string_view name) { return bot.childNode(name) != nullptr; }

// Slagbar ---------------------------------------------------------------------------------------

Failure slagbarParts(const BotNode& bot)
{
    if (!has(bot, "//axle")) return "missing bar";
    if (!has(bot, "//tooth-left")) return "missing tooth";
    if (has(bot, "//tooth-right")) return "second tooth";
    if (has(bot, "//oxide-stripe")) return "oxide stripe crosses the bar";
    return std::nullopt;
}

Failure slagbarBar(const BotNode& bot)
{
    Rect axle = bot.childNode("//axle")->frame();
    if (axle.size.width < 2 * axle.size.height) return "bar is not a bar";
    if (bot.childNode("//tooth-left")->frame().minX() > -55) return "tooth does not reach the left";
    return std::nullopt;
}

Failure slagbarHex(const BotNode& bot)
{
    auto hex = bot.childNodeAs<ShapeNode>("//hex");
    if (!hex) return "missing hex";
    // Either fault is enough: a thin outline in the enemy colour fails, and so does a thick one in
    // another colour.
    if (same(hex->strokeColor(), Palette::enemy()) || hex->lineWidth() > detail) return "neon hex perimeter";
    return std::nullopt;
}

// Kilnjaw ---------------------------------------------------------------------------------------

struct KilnjawBoxes {
    const BotNode& bot;
    std::shared_ptr<ShapeNode> drum;
    std::shared_ptr<platform::scene::Node> left, right;
    Rect d, l, r;
};

Failure kilnjawParts(KilnjawBoxes& k)
{
    k.drum = k.bot.childNodeAs<ShapeNode>("//drum");
    if (!k.drum) return "missing drum";
    k.left = k.bot.childNode("//pod-left");
    k.right = k.bot.childNode("//pod-right");
    if (!k.left || !k.right) return "missing pods";
    if (has(k.bot, "//wedge")) return "wedge";
    k.d = box(*k.drum, k.bot);
    k.l = box(*k.left, k.bot);
    k.r = box(*k.right, k.bot);
    return std::nullopt;
}

Failure kilnjawPods(KilnjawBoxes& k)
{
    if (k.l.maxX() > k.d.midX() + 2) return "left pod covers drum center";
    if (k.r.minX() < k.d.midX() - 2) return "right pod covers drum center";
    // The pods must reach at least the drum's middle, yet the drum must stick out past them. For a
    // drum from y = 34 to 54 the pod may end anywhere from 44 to just under 54. The left pod alone
    // is measured.
    if (!(k.l.maxY() >= k.d.midY() && k.d.maxY() > k.l.maxY())) return "forward axle is not guarded by pods";
    // The drum's depth is judged by its parent where it has one; a drum without a parent stands
    // for itself.
    const platform::scene::Node* drumHolder = k.drum->parent() ? k.drum->parent() : k.drum.get();
    if (!(k.left->zPosition() > drumHolder->zPosition())) return "drum is not behind the pods";
    return std::nullopt;
}

Failure kilnjawDrum(KilnjawBoxes& k)
{
    if (!has(k.bot, "//drum-tooth-0")) return "drum teeth";
    if (!same(k.drum->fillColor(), Palette::steel())) return "drum is not steel";
    // The path is measured in the drum's own units, before its node is placed, so the sizes follow
    // detail alone: 36 by 30 at 1.5.
    Rect path = k.drum->path().boundingBox();
    if (std::abs(path.size.width - 24 * detail) > 0.001 || std::abs(path.size.height - 20 * detail) > 0.001)
        return "horizontal barrel path size";
    if (!has(k.bot, "//drum-axle-ribs")) return "missing axle ribs";
    return std::nullopt;
}

Failure kilnjawShards(KilnjawBoxes&)
{
    // Seventeen phases in steps of pi / 8 go once round, from 0 to 2 pi with both ends included.
    for (int i = 0; i <= 16; ++i) {
        const double phase = i * std::numbers::pi / 8;
        for (const Polygon& shard : KilnjawShape::cuttingPolygons(phase)) {
            // Starting from the infinities, the first point sets both limits. A shard without
            // points keeps them and passes the test below.
            double minY = INFINITY, maxY = -INFINITY;
            for (auto p : shard) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            if (maxY - minY > 6.001 || minY < 52 || maxY > 58.001) return "oversized drum cutting shard";
        }
    }
    return std::nullopt;
}

} // namespace

Failure checkBots()
{
    auto slagbar = machine(BotKind::slagbar);
    const BotNode& bar = *slagbar;
    if (Failure failure = firstFailure(bar, {slagbarParts, slagbarBar, slagbarHex})) return failure;
    auto kilnjaw = machine(BotKind::kilnjaw);
    KilnjawBoxes boxes{*kilnjaw, nullptr, nullptr, nullptr, {}, {}, {}};
    return firstFailure(boxes, {kilnjawParts, kilnjawPods, kilnjawDrum, kilnjawShards});
}

} // namespace clanktide::SelfCheck
