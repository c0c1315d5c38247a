#pragma once

#include "Platform/Scene/Node.hpp"

#include <memory>

namespace platform::scene {

// The point of view of a scene: the view's centre shows the camera's position, and the camera's
// rotation and scale turn and zoom what is seen (scale 2 shows twice as much).
class CameraNode : public Node {
public:
    CameraNode() : Node(Kind::camera) {}
    static std::shared_ptr<CameraNode> make() { return std::make_shared<CameraNode>(); }

protected:
    CameraNode(const CameraNode&) = default;
    NodePtr copySelf() const override { return NodePtr(new CameraNode(*this)); }
};

} // namespace platform::scene
