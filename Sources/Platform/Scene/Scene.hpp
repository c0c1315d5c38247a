#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Node.hpp"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::scene {

// How a scene's size maps to its view's: stretched, cropped to fill, letterboxed to fit, or
// resized by its host to always match the view.
enum class SceneScaleMode { fill, aspectFill, aspectFit, resizeFill };

struct PhysicsWorld {
    geometry::Vector gravity{0, -9.8};
    double speed = 1;
};

// The root of a tree that a host shows and steps. A host runs each frame in this order:
// `update`, action evaluation, `didEvaluateActions`, the physics step (no engine: nothing moves),
// `didSimulatePhysics`. Subclasses override the hooks; tools may set the `on…` callbacks instead,
// which the default hooks call.
//
// The scene's own position, rotation and scale play no part: its coordinates are the space
// everything in it is expressed in. `anchorPoint` (fractions of the size) is the point of the
// view where the scene's origin appears when no camera is set.
class Scene : public Node {
public:
    explicit Scene(geometry::Size size = {}) : Node(Kind::scene), size_(size) {}
    static std::shared_ptr<Scene> make(geometry::Size size) { return std::make_shared<Scene>(size); }

    geometry::Size size() const { return size_; }
    // Calls `didChangeSize` on every assignment, also with the same size.
    void setSize(geometry::Size size);
    geometry::Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(geometry::Point a) { anchor_ = a; }
    graphics::Color backgroundColor() const { return background_; }
    void setBackgroundColor(graphics::Color c) { background_ = c; }
    SceneScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(SceneScaleMode m) { scaleMode_ = m; }
    // Used only while it is in this scene's tree.
    std::shared_ptr<CameraNode> camera() const { return camera_.lock(); }
    void setCamera(const std::shared_ptr<CameraNode>& camera) { camera_ = camera; }
    PhysicsWorld& physicsWorld() { return physics_; }
    const PhysicsWorld& physicsWorld() const { return physics_; }

    // The host showing this scene, null when none does.
    FrameHost* host() const { return host_; }

    // Frame hooks.
    virtual void update(double currentTime);
    virtual void didEvaluateActions();
    virtual void didSimulatePhysics();
    virtual void didChangeSize(geometry::Size oldSize);
    virtual void didMove(FrameHost& host);
    virtual void willMove(FrameHost& host);

    std::function<void(double)> onUpdate;
    std::function<void()> onDidEvaluateActions;
    std::function<void()> onDidSimulatePhysics;

    // Advances every action in the tree by `dt` seconds, each node's scaled by its own and its
    // ancestors' speed; paused subtrees wait. Nodes whose actions removed them from the scene
    // earlier in the same call are skipped.
    void evaluateActions(double dt);

    // Scene coordinates to those of a view of `viewSize` (y-up, origin at the view's bottom-left),
    // through the camera and the scale mode.
    geometry::AffineTransform viewTransform(geometry::Size viewSize) const;
    geometry::Point convertPointFromView(geometry::Point p, geometry::Size viewSize) const
    {
        return viewTransform(viewSize).inverted().apply(p);
    }
    geometry::Point convertPointToView(geometry::Point p, geometry::Size viewSize) const
    {
        return viewTransform(viewSize).apply(p);
    }

protected:
    Scene(const Scene& other);
    NodePtr copySelf() const override { return NodePtr(new Scene(*this)); }

private:
    friend class FrameHost;

    geometry::Size size_;
    geometry::Point anchor_{0, 0};
    graphics::Color background_ = graphics::Color::grey(0.15);
    SceneScaleMode scaleMode_ = SceneScaleMode::fill;
    std::weak_ptr<CameraNode> camera_;
    PhysicsWorld physics_;
    FrameHost* host_ = nullptr;
    std::vector<std::pair<NodePtr, double>> acting_; // reused by evaluateActions
};

} // namespace platform::scene
