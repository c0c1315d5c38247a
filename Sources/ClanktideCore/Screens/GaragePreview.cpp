/*
 * Builds, fits and lights the machine previews. `present` makes a paused scene holding the shadow
 * and the machine, but no backdrop and no final placement. `layout` supplies both, so it has to
 * follow each `present` and each change of size or heading. It finds the nodes again by name, and
 * the caller keeps the size the backdrop was built for, which spares a rebuild while the machine
 * is merely turned.
 */
#include "ClanktideCore/Screens/GaragePreview.hpp"

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Shell/Image.hpp"
#include "Platform/Shell/SceneView.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide::GaragePreview {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::Scene;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;
using platform::shell::SceneView;

namespace {

// The fallback plate: the bay's steel floor plate and the four bolts at its corners.
constexpr double plateWidth = 0.82, plateHeight = 0.79;
constexpr double boltRadius = 2.2;
// Where the machine stands in the bay picture across its width.
constexpr double bayStageOffset = 0.161;
// The largest share of the picture's width that the view may span. With the offset above, the
// view's centre falls at 0.661 of the picture, so the view reaches from 0.331 to 0.991 at most and
// stays inside it.
constexpr double bayVisibleWidth = 0.66;

// The bay picture as one texture for both previews, made once for the picture it came from.
std::shared_ptr<const Texture> bayTexture(const platform::shell::Image& bay)
{
    // Held weakly, so the cache does not keep the bitmap alive. Once that bitmap is gone, lock()
    // gives null, which differs from a new picture and forces a new texture.
    static std::weak_ptr<const platform::graphics::Bitmap> source;
    static std::shared_ptr<const Texture> texture;
    if (!texture || source.lock() != bay.bitmap) {
        texture = Texture::fromBitmap(*bay.bitmap);
        source = bay.bitmap;
    }
    return texture;
}

} // namespace

void configure(SceneView& view, const std::string& accessibilityLabel)
{
    view.setPreferredFramesPerSecond(30);
    view.setAllowsTransparency(false);
    view.setOpaque(true);
    view.setBackgroundColor(BroadcastStyle::steel());
    view.setToolTip(toolTip);
    view.setAccessibilityLabel(accessibilityLabel);
}

// The scene gets the view's size at this moment, at least 1 × 1 for a view not laid out yet;
// `layout` sets the real size later.
std::shared_ptr<BotNode> present(SceneView& view, BotSelection machine, double detail)
{
    auto bot = BotNode::make(machine.kind, detail, true);
    bot->setPhysicsBody(std::nullopt);
    bot->setName(std::string(modelName));

    const Size bounds = view.bounds().size;
    auto scene = Scene::make({std::max(bounds.width, 1.0), std::max(bounds.height, 1.0)});
    scene->setBackgroundColor(BroadcastStyle::steel());
    scene->setScaleMode(platform::scene::SceneScaleMode::resizeFill);
    scene->setPaused(true);

    const Size contact = bot->contactShadowSize();
    // The ellipse is centred on the origin, so the shadow can share the machine's position and
    // scale in `layout`.
    auto shadow = MetalFace::shadowSprite(
        Path::ellipse({-contact.width / 2, -contact.height / 2, contact.width, contact.height}), 0.65, 8);
    shadow->setAnchorPoint({0.5, 0.5});
    shadow->setName(std::string(shadowName));
    scene->addChild(shadow);

    // Without a physics body the heading poses the rig at once.
    bot->setZRotation(initialHeading);
    scene->addChild(bot);
    view.presentScene(scene);
    return bot;
}

std::optional<Fit> fit(Rect box, Size view)
{
    // The negated comparisons also turn away NaN, so a machine without a usable box gets no fit
    // and no division by zero.
    if (!(box.width() > 0) || !(box.height() > 0) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()))
        return std::nullopt;
    const double a = view.width, b = view.height;
    // The cap of 1.0 keeps small machines from being enlarged. A box of 800 × 200 in a 448 × 300
    // view gives min(400 / 800, 252 / 200, 1) = 0.5.
    const double k = std::min(
        {std::max(a - 2 * margin, 1.0) / box.width(), std::max(b - 2 * margin, 1.0) / box.height(), 1.0});
    // Places the origin so that the box's middle, not the origin, lands on the view's centre: with
    // midX = 10 in that example, x = 224 - 5 = 219.
    return Fit{k, {a / 2 - box.midX() * k, b / 2 - box.midY() * k}};
}

Rect measure(const Node& model)
{
    if (const auto* bot = model.as<BotNode>(); bot && bot->rig3D()) return bot->rig3D()->projectedBounds();
    return model.accumulatedFrame();
}

NodePtr stage(Size size, const platform::shell::Image* bay)
{
    const double a = size.width, b = size.height;
    auto root = Node::make();
    root->setName(std::string(stageName));
    // The backdrop is added after the machine, so its lower z, not the order of adding, puts it
    // behind.
    root->setZPosition(-1);
    if (bay && !bay->isEmpty()) {
        // The picture covers the view with the bay's stage at its centre. Only the part inside
        // the view is kept: the same picture, fewer pixels to draw.
        const Size image = bay->pointSize;
        // The larger factor wins, so the picture covers the height as well; the surplus is cut off
        // below.
        const double t = std::max(a / (bayVisibleWidth * image.width), b / image.height);
        const Size scaled{image.width * t, image.height * t};
        const Rect placed{a / 2 - bayStageOffset * scaled.width - scaled.width / 2, b / 2 - scaled.height / 2,
                          scaled.width, scaled.height};
        const Rect shown = placed.intersection({0, 0, a, b});
        // Still returns the named, empty root, which `layout` can find and replace later.
        if (shown.isNull() || shown.isEmpty()) return root;
        // The visible part as fractions of the whole picture, from 0 to 1, as the texture cut-out
        // needs it.
        const Rect unit{(shown.minX() - placed.minX()) / scaled.width,
                        (shown.minY() - placed.minY()) / scaled.height, shown.width() / scaled.width,
                        shown.height() / scaled.height};
        auto sprite = SpriteNode::make(Texture::subTexture(bayTexture(*bay), unit));
        sprite->setSize(shown.size);
        sprite->setAnchorPoint({0.5, 0.5});
        sprite->setPosition({shown.midX(), shown.midY()});
        root->addChild(sprite);
        return root;
    }
    auto plate = ShapeNode::make(Path::rect(
        {a / 2 - plateWidth * a / 2, b / 2 - plateHeight * b / 2, plateWidth * a, plateHeight * b}));
    plate->setFillColor(Color::rgb(0.145, 0.165, 0.18));
    plate->setStrokeColor(Color::grey(0.3, 0.55));
    plate->setLineWidth(1);
    root->addChild(plate);
    for (double fx : {0.12, 0.88})
        for (double fy : {0.86, 0.14}) {
            auto bolt = ShapeNode::make(Path::circle({fx * a, fy * b}, boltRadius));
            bolt->setFillColor(Color::grey(0.4));
            bolt->setStrokeColor(Color::grey(0.07));
            bolt->setLineWidth(1);
            root->addChild(bolt);
        }
    return root;
}

// Refits the machine on each call, since turning it changes its projected box, and rebuilds the
// backdrop just when needed. False can therefore also mean that the machine was refitted.
bool layout(SceneView& view, std::optional<Size>& stageSize)
{
    const auto scene = view.scene();
    const Size size = view.bounds().size;
    if (!scene || size.width <= 1 || size.height <= 1) return false;
    scene->setSize(size);

    if (NodePtr model = scene->childNode(modelName)) {
        BotSurfaceArt::updateLighting(*model, model->zRotation());
        // Back to the origin at scale 1 before measuring; otherwise the last fit would enter the
        // measured frame and the scaling would compound. If no fit comes back, the machine stays
        // like this.
        model->setPosition({0, 0});
        model->setScale(1);
        if (auto placed = fit(measure(*model), size)) {
            model->setScale(placed->scale);
            model->setPosition(placed->position);
            if (NodePtr shadow = scene->childNode(shadowName)) {
                shadow->setScale(placed->scale);
                // Right of and below the machine, in the scene's y-up space.
                shadow->setPosition(placed->position +
                                    platform::geometry::Vector{8 * placed->scale, -10 * placed->scale});
            }
        }
    }

    NodePtr old = scene->childNode(stageName);
    // The size alone is not enough: a scene fresh from `present` has no backdrop even when the
    // size is unchanged.
    if (old && stageSize && *stageSize == size) return false;
    if (old) old->removeFromParent();
    const MachineCard::ImagePtr bay = MachineCard::bay();
    scene->addChild(stage(size, bay.get()));
    stageSize = size;
    return true;
}

} // namespace clanktide::GaragePreview
