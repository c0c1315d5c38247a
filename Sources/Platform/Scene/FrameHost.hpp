#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/Forward.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform::scene {

// Shows one scene and steps its frames exactly as a view does, without a display: `step` runs
// update, action evaluation, did-evaluate-actions, the physics step (nothing moves) and
// did-simulate-physics. A windowed view is meant to drive its scene through a host as well, so
// that tests and the screen share one frame sequence.
class FrameHost {
public:
    explicit FrameHost(geometry::Size viewSize = {}) : viewSize_(viewSize) {}
    ~FrameHost();
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    // Tells the old scene it leaves and the new one it arrives (after sizing a resize-fill scene
    // to the view).
    void presentScene(std::shared_ptr<Scene> scene);
    const std::shared_ptr<Scene>& scene() const { return scene_; }

    geometry::Size viewSize() const { return viewSize_; }
    // Resizes a resize-fill scene to match.
    void setViewSize(geometry::Size size);

    // A paused host runs no frames at all; nor does it for a scene whose own paused flag is set.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // Whether frames evaluate actions; a view always does.
    bool runsActions() const { return runsActions_; }
    void setRunsActions(bool runs) { runsActions_ = runs; }

    // One frame at `currentTime` seconds. Actions advance by the time since the previous frame
    // (nothing on the first; a time that is not finite advances nothing and is not remembered;
    // frames skipped for a paused scene still count as previous frames).
    void step(double currentTime);
    // `count` frames `interval` seconds apart, the first at `start`.
    void run(double start, double interval, int count);
    std::uint64_t frameCount() const { return frames_; }

    // Renders a node into a texture; set by a host that can draw. Headless it yields null.
    std::function<std::shared_ptr<Texture>(const Node&)> renderNode;
    std::shared_ptr<Texture> textureFromNode(const Node& node) const;

private:
    std::shared_ptr<Scene> scene_;
    geometry::Size viewSize_;
    bool paused_ = false;
    bool runsActions_ = true;
    std::optional<double> lastTime_;
    std::uint64_t frames_ = 0;
};

} // namespace platform::scene
