#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/BlendMode.hpp"
#include "Platform/Scene/Node.hpp"

#include <memory>

namespace platform::scene {

// A textured or plain-coloured rectangle of `size`, placed so that `anchorPoint` (fractions of
// the size, (0.5, 0.5) the centre) sits at the node's origin. The texture is tinted towards
// `color` by `colorBlendFactor`; without a texture the rectangle is filled with `color`.
class SpriteNode : public Node {
public:
    SpriteNode() : Node(Kind::sprite) {}
    SpriteNode(graphics::Color color, geometry::Size size) : Node(Kind::sprite), color_(color), size_(size) {}
    // Sized as the texture.
    explicit SpriteNode(std::shared_ptr<const Texture> texture);
    SpriteNode(std::shared_ptr<const Texture> texture, geometry::Size size);

    static std::shared_ptr<SpriteNode> make(graphics::Color color, geometry::Size size)
    {
        return std::make_shared<SpriteNode>(color, size);
    }
    static std::shared_ptr<SpriteNode> make(std::shared_ptr<const Texture> texture)
    {
        return std::make_shared<SpriteNode>(std::move(texture));
    }

    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    // Keeps the size, as assigning a texture to an existing sprite does.
    void setTexture(std::shared_ptr<const Texture> texture) { texture_ = std::move(texture); }
    graphics::Color color() const { return color_; }
    void setColor(graphics::Color c) { color_ = c; }
    double colorBlendFactor() const { return colorBlendFactor_; }
    void setColorBlendFactor(double f) { colorBlendFactor_ = f; }
    geometry::Size size() const { return size_; }
    void setSize(geometry::Size s) { size_ = s; }
    geometry::Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(geometry::Point a) { anchor_ = a; }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m) { blendMode_ = m; }
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void setShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }

    geometry::Rect contentBounds() const override;

protected:
    SpriteNode(const SpriteNode&) = default;
    NodePtr copySelf() const override { return NodePtr(new SpriteNode(*this)); }

private:
    std::shared_ptr<const Texture> texture_;
    graphics::Color color_ = graphics::Color::white();
    double colorBlendFactor_ = 0;
    geometry::Size size_;
    geometry::Point anchor_{0.5, 0.5};
    BlendMode blendMode_ = BlendMode::alpha;
    std::shared_ptr<Shader> shader_;
};

} // namespace platform::scene
