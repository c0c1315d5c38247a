#pragma once

#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/LineStyle.hpp"
#include "Platform/Scene/BlendMode.hpp"
#include "Platform/Scene/Node.hpp"

#include <cstdint>
#include <memory>

namespace platform::scene {

// Shapes stroke with the canvas's own ends and corners.
using graphics::LineCap;
using graphics::LineJoin;

// A node that fills and strokes a path. An empty path draws nothing. `revision` grows with every
// change of path or style, so a renderer can keep a rasterised shape until it changes.
class ShapeNode : public Node {
public:
    ShapeNode() : Node(Kind::shape) {}
    explicit ShapeNode(geometry::Path path) : Node(Kind::shape) { setPath(std::move(path)); }
    static std::shared_ptr<ShapeNode> make(geometry::Path path = {})
    {
        return std::make_shared<ShapeNode>(std::move(path));
    }

    const geometry::Path& path() const { return path_; }
    // Virtual so that a node can follow its own reshaping.
    virtual void setPath(geometry::Path path);

    graphics::Color fillColor() const { return fillColor_; }
    void setFillColor(graphics::Color c) { fillColor_ = c, ++revision_; }
    graphics::Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(graphics::Color c) { strokeColor_ = c, ++revision_; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w, ++revision_; }
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap c) { lineCap_ = c, ++revision_; }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin j) { lineJoin_ = j, ++revision_; }
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double m) { miterLimit_ = m, ++revision_; }
    double glowWidth() const { return glowWidth_; }
    void setGlowWidth(double w) { glowWidth_ = w, ++revision_; }
    bool isAntialiased() const { return antialiased_; }
    void setAntialiased(bool a) { antialiased_ = a, ++revision_; }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m) { blendMode_ = m; }
    // Its texture coordinate spans the path's bounding box, y-up.
    const std::shared_ptr<Shader>& fillShader() const { return fillShader_; }
    void setFillShader(std::shared_ptr<Shader> s) { fillShader_ = std::move(s); }
    const std::shared_ptr<Shader>& strokeShader() const { return strokeShader_; }
    void setStrokeShader(std::shared_ptr<Shader> s) { strokeShader_ = std::move(s); }

    std::uint64_t revision() const { return revision_; }
    bool isStroked() const { return strokeColor_.alpha > 0 && lineWidth_ > 0; }

    // The path's bounding box, grown by half the line width (and the glow) when stroked.
    geometry::Rect contentBounds() const override;

protected:
    ShapeNode(const ShapeNode&) = default;
    NodePtr copySelf() const override { return NodePtr(new ShapeNode(*this)); }

private:
    geometry::Path path_;
    geometry::Rect pathBounds_ = geometry::Rect::null();
    graphics::Color fillColor_ = graphics::Color::clear();
    graphics::Color strokeColor_ = graphics::Color::white();
    double lineWidth_ = 1;
    LineCap lineCap_ = LineCap::butt;
    LineJoin lineJoin_ = LineJoin::miter;
    double miterLimit_ = 10;
    double glowWidth_ = 0;
    bool antialiased_ = true;
    BlendMode blendMode_ = BlendMode::alpha;
    std::shared_ptr<Shader> fillShader_;
    std::shared_ptr<Shader> strokeShader_;
    std::uint64_t revision_ = 0;
};

} // namespace platform::scene
