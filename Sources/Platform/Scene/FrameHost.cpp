#include "Platform/Scene/FrameHost.hpp"

#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Texture.hpp"

#include <cmath>

namespace platform::scene {

FrameHost::~FrameHost()
{
    if (scene_ && scene_->host_ == this) scene_->host_ = nullptr;
}

void FrameHost::presentScene(std::shared_ptr<Scene> scene)
{
    if (scene == scene_) return;
    if (scene_) {
        scene_->willMove(*this);
        scene_->host_ = nullptr;
    }
    scene_ = std::move(scene);
    lastTime_.reset();
    if (!scene_) return;
    scene_->host_ = this;
    if (scene_->scaleMode() == SceneScaleMode::resizeFill) scene_->setSize(viewSize_);
    scene_->didMove(*this);
}

void FrameHost::setViewSize(geometry::Size size)
{
    viewSize_ = size;
    if (scene_ && scene_->scaleMode() == SceneScaleMode::resizeFill) scene_->setSize(size);
}

void FrameHost::step(double t)
{
    if (paused_ || !scene_) return;
    // The scene may replace itself from a hook; this frame finishes on the one it began with.
    std::shared_ptr<Scene> scene = scene_;
    double dt = 0;
    if (std::isfinite(t)) {
        if (lastTime_) dt = std::max(t - *lastTime_, 0.0);
        lastTime_ = t;
    }
    // A paused scene waits whole: no update, no actions, no physics hooks. The time is still
    // remembered, so its actions do not leap when it resumes.
    if (scene->isPaused()) return;
    ++frames_;
    scene->update(t);
    if (runsActions_) scene->evaluateActions(dt);
    scene->didEvaluateActions();
    scene->didSimulatePhysics();
}

void FrameHost::run(double start, double interval, int count)
{
    for (int i = 0; i < count; ++i)
        step(start + interval * i);
}

std::shared_ptr<Texture> FrameHost::textureFromNode(const Node& node) const
{
    return renderNode ? renderNode(node) : nullptr;
}

} // namespace platform::scene
