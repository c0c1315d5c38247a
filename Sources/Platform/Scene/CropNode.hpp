#pragma once

#include "Platform/Scene/Node.hpp"

#include <memory>

namespace platform::scene {

// Shows its children only where its mask node covers them: mask alpha below `maskThreshold` is
// outside. The mask is not a child; it is drawn in the crop node's coordinates. Without a mask
// the children are not clipped; a hidden mask covers nothing. Crops nest: an inner crop's
// contents are clipped by both masks. Inside a mask, crop nodes do not clip.
class CropNode : public Node {
public:
    static constexpr double maskThreshold = 0.05;

    CropNode() : Node(Kind::crop) {}
    static std::shared_ptr<CropNode> make() { return std::make_shared<CropNode>(); }

    const NodePtr& maskNode() const { return mask_; }
    // Refuses the crop node itself or one of its ancestors as its mask.
    void setMaskNode(NodePtr mask);

protected:
    CropNode(const CropNode& other);
    NodePtr copySelf() const override { return NodePtr(new CropNode(*this)); }

private:
    NodePtr mask_;
};

} // namespace platform::scene
