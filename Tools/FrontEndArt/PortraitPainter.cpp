#include "FrontEndArt/PortraitPainter.hpp"

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"

#include <algorithm>

namespace frontendart {

using clanktide::BotKind;
using clanktide::BotNode;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;

namespace {

// Alpha at or below this is a soft edge, not the machine.
constexpr int inkAlpha = 8;

// The machine posed for its portrait in a holder node at the origin.
std::shared_ptr<BotNode> posed(platform::scene::Node& holder, BotKind kind, double detail)
{
    holder.removeAllChildren();
    auto machine = BotNode::make(kind, detail, true);
    // Without a body the rig turns with the heading at once.
    machine->setPhysicsBody(std::nullopt);
    holder.addChild(machine);
    machine->setZRotation(portraitHeading);
    machine->resetVisualMotion();
    machine->advance(0);
    return machine;
}

// What the machine shows, in the holder's coordinates: its rig's render, or its whole drawing.
Rect shownBounds(const platform::scene::Node& holder, const BotNode& machine)
{
    const auto& rig = machine.rig3D();
    if (!rig) return machine.accumulatedFrame(holder);
    const Rect b = rig->projectedBounds();
    Rect out = Rect::null();
    for (Point corner : {Point{b.minX(), b.minY()}, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()},
                         Point{b.maxX(), b.maxY()}})
        out = out.united(holder.convertPoint(corner, *rig));
    return out;
}

// The box of the pixels that are not all but transparent; empty for none.
Rect inkBounds(const Bitmap& image)
{
    int left = image.width(), right = -1, bottom = image.height(), top = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.at(x, y).a > inkAlpha) {
                left = std::min(left, x), right = std::max(right, x);
                bottom = std::min(bottom, y), top = std::max(top, y);
            }
    if (right < 0) return {};
    return {double(left), double(bottom), double(right + 1 - left), double(top + 1 - bottom)};
}

} // namespace

Bitmap paintPortrait(platform::render::Renderer& renderer, BotKind kind)
{
    const double side = portraitSize;
    auto scene = platform::scene::Scene::make({side, side});
    scene->setBackgroundColor(Color::clear());
    auto holder = platform::scene::Node::make();
    scene->addChild(holder);

    // Drawn once to measure, then again at the detail that fills the square, so lines and
    // textures are drawn at the size they show at.
    auto machine = posed(*holder, kind, 1);
    const Rect unit = shownBounds(*holder, *machine);
    const double detail = portraitFill * side / std::max(unit.width(), unit.height());
    machine = posed(*holder, kind, detail);
    const Rect box = shownBounds(*holder, *machine);
    double fit = portraitFill * side / std::max(box.width(), box.height());
    Point at{side / 2 - box.midX() * fit, side / 2 - box.midY() * fit};
    holder->setScale(fit);
    holder->setPosition(at);

    // The frame counts hidden parts too: fit what the render shows.
    const Rect ink = inkBounds(renderer.snapshot(*scene, portraitSize, portraitSize));
    if (!ink.isEmpty()) {
        const double k = portraitFill * side / std::max(ink.width(), ink.height());
        at = {side / 2 - k * (ink.midX() - at.x), side / 2 - k * (ink.midY() - at.y)};
        fit *= k;
        holder->setScale(fit);
        holder->setPosition(at);
    }
    return renderer.snapshot(*scene, portraitSize, portraitSize);
}

} // namespace frontendart
