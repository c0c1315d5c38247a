/*
 * Sizes sprites and places their rectangle around the anchor.
 */
#include "Platform/Scene/SpriteNode.hpp"

#include "Platform/Scene/Texture.hpp"

namespace platform::scene {

// The size reads the member, since the parameter has been moved from.
SpriteNode::SpriteNode(std::shared_ptr<const Texture> texture)
    : Node(Kind::sprite), texture_(std::move(texture)), size_(texture_ ? texture_->size() : geometry::Size{})
{
}

SpriteNode::SpriteNode(std::shared_ptr<const Texture> texture, geometry::Size size)
    : Node(Kind::sprite), texture_(std::move(texture)), size_(size)
{
}

geometry::Rect SpriteNode::contentBounds() const
{
    // Size 40 by 20 with anchor (0.5, 0.5) starts at (-20, -10).
    return {-anchor_.x * size_.width, -anchor_.y * size_.height, size_.width, size_.height};
}

} // namespace platform::scene
