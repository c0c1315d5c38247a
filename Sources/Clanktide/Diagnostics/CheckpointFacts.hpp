#pragma once

#include "Clanktide/App/CheckpointBackground.hpp"
#include "Clanktide/Diagnostics/CheckpointLayoutReadiness.hpp"
#include "ClanktideCore/Screens/OverlayPhase.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace clanktide {

class CheckpointHost;

// A node's placement as the signatures and the status file read it.
struct NodePlacement {
    double x = 0, y = 0, xScale = 1, yScale = 1, zRotation = 0;
    void appendTo(CheckpointSignature& out) const
    {
        out.insert(out.end(), {x, y, xScale, yScale, zRotation});
    }
};

struct ScreenFacts {
    std::uint32_t number = 0;
    platform::geometry::Rect visibleFrame;
    double backingScale = 1;
};

struct WindowFacts {
    std::uint64_t number = 0;
    platform::geometry::Rect frame;
    std::uint32_t styleMask = 0;
    int level = 0;
    bool visible = false, key = false, ignoresMouse = false, opaque = true;
    double alpha = 1, backgroundAlpha = 1, backingScale = 1;
    std::optional<platform::geometry::Rect> contentBounds; // none without a content view
    platform::geometry::Rect contentFrameInWindow, contentFrameOnScreen;
    std::optional<ScreenFacts> screen;
};

struct ViewFacts {
    platform::geometry::Rect frame, bounds;
    bool hidden = false;
};

// The presented match scene, when the arena view presents one.
struct SceneFacts {
    platform::geometry::Size size;
    std::optional<NodePlacement> camera;
    platform::geometry::Size logicalWorldSize;
    // The projection's world size for the scene's size, which the logical size must equal.
    platform::geometry::Size projectedWorldSize;
    // Scene points of the world points (0, 0), (100, 0), (0, 100).
    std::array<platform::geometry::Point, 3> basis{};
    // Scene points of the world's corners (0, 0), (W, 0), (W, H), (0, H).
    std::array<platform::geometry::Point, 4> worldCorners{};
    // Scene points of the field rectangle's corners in the same order.
    std::array<platform::geometry::Point, 4> railCorners{};
    std::optional<NodePlacement> projection;   // "//arena-projection"
    std::optional<NodePlacement> logicalWorld; // "//logical-arena-world"
    bool paused = false;
    bool gameplayInputEnabled = false;
    bool snapshotPaused = false, matchOver = false;
    double secondsRemaining = 0;
    double backgroundAlpha = 1;
    // The scene's frame numbers and machine poses, in the order they are written.
    std::optional<std::vector<std::pair<std::string, double>>> performance;
};

// Which window a check describes.
enum class DescribedWindow { none, arena, controls };

// One plain record of everything the checkpoint checks and the status file read, gathered from
// the live objects at each check, so every rule over it is a pure function.
struct CheckpointFacts {
    // From the command line.
    std::optional<std::string> checkpoint;
    std::optional<platform::geometry::Size> contentSize;
    std::optional<std::uint32_t> displayID;
    bool nativeRender = false;
    bool windowed = false; // the presentation mode
    CheckpointBackground background = CheckpointBackground::clear;

    bool savedWindowed = false;
    OverlayPhase phase = OverlayPhase::launcher;
    std::int32_t pid = 0;

    std::optional<WindowFacts> arenaWindow, controlsWindow;
    DescribedWindow described = DescribedWindow::none;
    std::optional<ViewFacts> arenaView, hud, garage;
    bool arenaViewAllowsTransparency = false, arenaLayerOpaque = true;
    bool garageShowsGarage = false; // the garage's first screen is up
    std::optional<SceneFacts> scene;
    // The screen the checkpoint settles on (display ID, else the controller's current screen).
    std::optional<ScreenFacts> checkpointScreen;
    // Only without a checkpoint.
    std::optional<double> uptime;

    const WindowFacts* describedWindow() const
    {
        if (described == DescribedWindow::arena && arenaWindow) return &*arenaWindow;
        if (described == DescribedWindow::controls && controlsWindow) return &*controlsWindow;
        return nullptr;
    }
    bool usesCurrentCheckpointScreen() const
    {
        return checkpoint && !windowed && !contentSize && !nativeRender;
    }

    // Everything at once from the controller; `withPerformance` reads the scene's frame numbers.
    static CheckpointFacts gather(CheckpointHost& host, bool withPerformance);
};

} // namespace clanktide
