/*
 * Cuts holes in a machine's picture by placing a masked node between it and its parent. wrap()
 * inserts the shell, punch() records a hole and redraws the whole mask, and release() undoes the
 * wrapping.
 */
#include "ClanktideCore/Match/MeltShell.hpp"

#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/Texture.hpp"

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Pixel;
using platform::scene::Node;
using platform::scene::SpriteNode;

std::shared_ptr<MeltShell> MeltShell::wrap(BotNode& bot, Node& parent)
{
    auto shell = std::make_shared<MeltShell>(Key{}, bot);
    shell->setZPosition(bot.zPosition());
    parent.addChild(shell);
    // Held while it changes parents: the old parent may have been its only owner.
    std::shared_ptr<Node> machine = bot.shared_from_this();
    // The shell has taken over the machine's z, and release() reads it back from there.
    machine->removeFromParent();
    machine->setZPosition(0);
    shell->addChild(machine);
    shell->setMaskNode(shell->stencil_);
    return shell;
}

MeltShell::MeltShell(Key, BotNode& bot) : stencil_(std::make_shared<SpriteNode>())
{
    setName(nodeName);
    // The shell itself is given no position, so the mask takes the machine's own place and heading
    // to line up with it.
    stencil_->setPosition(bot.position());
    stencil_->setZRotation(bot.zRotation());
}

std::shared_ptr<BotNode> MeltShell::machine() const
{
    for (const auto& child : children())
        if (auto bot = std::dynamic_pointer_cast<BotNode>(child)) return bot;
    return nullptr;
}

void MeltShell::punch(Point at, double radius)
{
    // At the origin with radius 10 this is a rectangle from (-7.2, -10), 14.4 wide and 20 high.
    holes_.push_back(Rect(at.x - 0.72 * radius, at.y - radius, 1.44 * radius, 2 * radius));
    if (holes_.size() > holeLimit) holes_.erase(holes_.begin());
    Bitmap image = stencilImage(holes_);
    // The old mask stays if no image resulted; the hole is already listed, so the next successful
    // punch draws it.
    if (image.isEmpty()) return;
    stencil_->setTexture(platform::scene::Texture::fromBitmap(std::move(image)));
    stencil_->setSize({double(stencilSide), double(stencilSide)});
}

void MeltShell::release()
{
    // Keeps the shell alive to the end of the call, as its parent may hold the last reference.
    std::shared_ptr<Node> self = shared_from_this();
    Node* parent = this->parent();
    if (std::shared_ptr<BotNode> bot = machine()) {
        bot->removeFromParent();
        bot->setZPosition(zPosition());
        if (parent) parent->addChild(bot);
    }
    removeFromParent();
}

Bitmap MeltShell::stencilImage(const std::vector<Rect>& holes)
{
    Bitmap image(stencilSide, stencilSide);
    // Filled directly: the canvas would blend every pixel for the same result.
    image.fill(Pixel{255, 255, 255, 255});
    Canvas canvas(image);
    // Moves the origin to the middle, so a hole at the machine's (0, 0) lands at pixel (192, 192).
    canvas.translate(stencilSide / 2.0, stencilSide / 2.0);
    canvas.setBlendMode(platform::graphics::BlendMode::clear);
    for (const Rect& hole : holes)
        canvas.fill(Path::ellipse(hole));
    return image;
}

} // namespace clanktide
