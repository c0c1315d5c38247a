/*
 * Stacks the plate inside one crop to its outline: plain texture at the bottom, then a translucent
 * white and a translucent black silhouette, then the shaded face on top. `updateLighting` turns
 * the shader's heading and slides the two silhouettes opposite ways, so the strip left bare around
 * the face reads as a lit rim.
 */
#include "ClanktideCore/Machines/WorldLitPlate.hpp"

#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// The stroke is cleared so that masks and rims end at the path itself.
std::shared_ptr<ShapeNode> filled(const Path& path, Color fill)
{
    auto shape = ShapeNode::make(path);
    shape->setFillColor(fill);
    shape->setStrokeColor(Color::clear());
    return shape;
}

} // namespace

WorldLitPlate::WorldLitPlate(const Path& path, const Path& surfacePath, Rect bounds,
                             std::shared_ptr<const platform::scene::Texture> texture, double depth,
                             MetalProfile profile)
    : rim_(depth)
{
    auto relief = MetalLighting::shader(bounds.size, depth, profile);
    surfaceShader_ = relief.shader;
    headingUniform_ = relief.heading;
    lit_ = filled(path, Color::rgb(1, 1, 1, 0.48));
    dark_ = filled(path, Color::rgb(0, 0, 0, 0.65));
    dark_->setZPosition(1);

    auto outline = CropNode::make();
    outline->setMaskNode(filled(path, Color::white()));
    auto sprite = [&] {
        auto s = std::make_shared<SpriteNode>(texture, bounds.size);
        s->setPosition(bounds.center());
        return s;
    };
    // Drawn below both silhouettes, which are only partly opaque, so the metal shows through the
    // rim.
    auto under = sprite();
    under->setZPosition(-1);
    outline->addChild(under);
    outline->addChild(lit_);
    outline->addChild(dark_);
    auto face = CropNode::make();
    face->setZPosition(2);
    face->setMaskNode(filled(surfacePath, Color::white()));
    auto shaded = sprite();
    shaded->setShader(surfaceShader_);
    face->addChild(shaded);
    outline->addChild(face);
    addChild(outline);
    updateLighting();
}

void WorldLitPlate::updateLighting()
{
    const double a = worldRotation();
    updateLighting(a, std::cos(a), std::sin(a));
}

void WorldLitPlate::updateLighting(double a, double c, double s)
{
    // With r = 10 and no rotation, `lit_` sits at (−12, 12). At a quarter turn c = 0 and s = 1
    // give (12, 12), which the plate's own rotation carries back to (−12, 12) in the world.
    lightHeading_ = a;
    headingUniform_->setFloat(a);
    const double r = rim_;
    // The world offsets (−1.2 r, 1.2 r) and (1.6 r, −1.6 r) turned into the plate's frame.
    lit_->setPosition({-1.2 * r * c + 1.2 * r * s, 1.2 * r * c + 1.2 * r * s});
    dark_->setPosition({1.6 * r * c - 1.6 * r * s, -1.6 * r * c - 1.6 * r * s});
}

} // namespace clanktide
