/*
 * Steps a scene's actions and maps its coordinates to a view. Action evaluation first gathers the
 * acting nodes with their combined speeds, then advances the scene, then those nodes. By default
 * the frame hooks forward to callbacks that are set.
 */
#include "Platform/Scene/Scene.hpp"

#include "Platform/Scene/CameraNode.hpp"

#include <algorithm>
#include <cmath>

namespace platform::scene {
namespace {

bool usableSpeed(double s) { return std::isfinite(s) && s > 0; }

// Lists parents before their children and multiplies speeds on the way down: 2 above 0.5 gives 1.
// A paused child or an unusable product drops its whole subtree.
void collectActing(const Node& node, double speed, std::vector<std::pair<NodePtr, double>>& out)
{
    for (const NodePtr& child : node.children()) {
        if (child->isPaused()) continue;
        double s = speed * child->speed();
        if (!usableSpeed(s)) continue;
        if (child->hasActions()) out.emplace_back(child, s);
        if (!child->children().empty()) collectActing(*child, s, out);
    }
}

} // namespace

// Camera, host and callbacks are not carried over; a copied camera pointer would still name a node
// outside the new tree.
Scene::Scene(const Scene& other)
    : Node(other), size_(other.size_), anchor_(other.anchor_), background_(other.background_),
      scaleMode_(other.scaleMode_), physics_(other.physics_)
{
}

void Scene::setSize(geometry::Size size)
{
    geometry::Size old = size_;
    size_ = size;
    didChangeSize(old);
}

void Scene::update(double currentTime)
{
    if (onUpdate) onUpdate(currentTime);
}

void Scene::didEvaluateActions()
{
    if (onDidEvaluateActions) onDidEvaluateActions();
}

void Scene::didSimulatePhysics()
{
    if (onDidSimulatePhysics) onDidSimulatePhysics();
}

void Scene::didChangeSize(geometry::Size) {}
void Scene::didMove(FrameHost&) {}
void Scene::willMove(FrameHost&) {}

void Scene::evaluateActions(double dt)
{
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (isPaused() || !usableSpeed(speed())) return;
    // Gather first: actions may add, remove or reorder nodes while they run.
    acting_.clear();
    collectActing(*this, speed(), acting_);
    advanceActions(dt * speed());
    // The list's shared pointers keep nodes alive through the pass, even those an earlier action
    // removed.
    for (auto& [node, s] : acting_)
        if (node->scene() == this) node->advanceActions(dt * s);
    acting_.clear();
}

geometry::AffineTransform Scene::viewTransform(geometry::Size view) const
{
    using geometry::AffineTransform;
    const geometry::Size s = size_;
    AffineTransform t;
    // A camera outside this tree is ignored. Otherwise its origin goes to the middle of the
    // scene's frame, and so to the view's centre.
    auto cam = camera_.lock();
    if (cam && cam->scene() == this)
        t = cam->transformToRoot().inverted().concatenating(
            AffineTransform::translation(s.width / 2, s.height / 2));
    else
        t = AffineTransform::translation(anchor_.x * s.width, anchor_.y * s.height);

    double kx = 1, ky = 1;
    // A 100 by 50 scene in a 200 by 200 view scales by (2, 4) for fill, 4 for aspectFill and 2 for
    // aspectFit. An empty scene size skips the division and keeps scale 1.
    if (s.width > 0 && s.height > 0 && scaleMode_ != SceneScaleMode::resizeFill) {
        double fx = view.width / s.width, fy = view.height / s.height;
        switch (scaleMode_) {
        case SceneScaleMode::fill:
            kx = fx, ky = fy;
            break;
        case SceneScaleMode::aspectFill:
            kx = ky = std::max(fx, fy);
            break;
        case SceneScaleMode::aspectFit:
            kx = ky = std::min(fx, fy);
            break;
        case SceneScaleMode::resizeFill:
            break;
        }
    }
    // The scene's frame is centred in the view.
    return t.concatenating(AffineTransform::translation(-s.width / 2, -s.height / 2))
        .concatenating(AffineTransform::scale(kx, ky))
        .concatenating(AffineTransform::translation(view.width / 2, view.height / 2));
}

} // namespace platform::scene
