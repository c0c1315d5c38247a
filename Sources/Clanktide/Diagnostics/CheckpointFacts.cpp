/*
 * Copies the state of the app's windows, views, scene and screen into one plain value for
 * diagnostics. gather reads the host and passes each object to a helper that returns a small
 * struct, so the result holds no pointer into the live app. Views and scene nodes that are absent
 * become empty optionals rather than errors. Whether a checkpoint was requested decides which
 * window is described and whether timing figures are included.
 */
#include "Clanktide/Diagnostics/CheckpointFacts.hpp"

#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/CheckpointHost.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/LaunchOptions.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/Diagnostics/CheckpointState.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"
#include "Platform/Scene/CameraNode.hpp"
#include "Platform/Shell/View.hpp"

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::shell::Screen;
using platform::shell::Window;

namespace {

ScreenFacts screenFacts(const Screen& screen)
{
    return {screen.number, screen.visibleFrame, screen.backingScale};
}

WindowFacts windowFacts(const Window& window)
{
    WindowFacts w;
    w.number = window.number();
    w.frame = window.frame();
    w.styleMask = window.styleMask();
    // Reported as a number: 3 for a floating window, 0 for any other level.
    w.level = window.level() == platform::shell::WindowLevel::floating ? 3 : 0;
    w.visible = window.isVisible();
    w.key = window.isKeyWindow();
    w.ignoresMouse = window.ignoresMouseEvents();
    w.opaque = window.isOpaque();
    w.alpha = window.alphaValue();
    w.backgroundAlpha = window.backgroundColor().alpha;
    w.backingScale = window.backingScale();
    // Without a content view the three content rectangles keep their defaults.
    if (const auto& content = window.contentView()) {
        w.contentBounds = content->bounds();
        w.contentFrameInWindow = content->convertRectTo(content->bounds(), nullptr);
        const Point origin = window.contentRect().origin;
        // Shifts the rectangle from window to screen coordinates: with the content origin at (100,
        // 50), a view at (0, 0) is reported at (100, 50).
        w.contentFrameOnScreen = w.contentFrameInWindow.offsetBy(origin.x, origin.y);
    }
    if (auto screen = window.screen()) w.screen = screenFacts(*screen);
    return w;
}

std::optional<ViewFacts> viewFacts(const platform::shell::View* view)
{
    if (!view) return std::nullopt;
    return ViewFacts{view->frame(), view->bounds(), view->isHidden()};
}

std::optional<NodePlacement> placement(const platform::scene::Node* node)
{
    if (!node) return std::nullopt;
    return NodePlacement{node->position().x, node->position().y, node->xScale(), node->yScale(),
                         node->zRotation()};
}

std::vector<std::pair<std::string, double>> performance(const ArenaScene& scene)
{
    // A copy of the snapshot, because the lookup by key below inserts missing entries. A figure
    // the scene does not supply is therefore reported as 0.
    std::map<std::string, double> frames = scene.performanceSnapshot();
    std::vector<std::pair<std::string, double>> out;
    for (const char* key : {"frames", "firstUpdateCPUMS", "worstUpdateCPUMS", "recentUpdateP95MS",
                            "worstFrameIntervalMS", "recentFrameIntervalP95MS"})
        out.emplace_back(key, frames[key]);
    const BotNode& player = scene.match().player();
    const BotNode& opponent = scene.match().opponent();
    out.insert(out.end(), {{"playerX", player.position().x},
                           {"playerY", player.position().y},
                           {"playerHeading", player.zRotation()},
                           {"opponentX", opponent.position().x},
                           {"opponentY", opponent.position().y},
                           {"opponentHeading", opponent.zRotation()},
                           {"maximumAcceptedSegmentWorldPoints", scene.maximumAcceptedSegment()},
                           {"prewarmCompletedJobs", double(scene.prewarming().completedJobs)},
                           {"prewarmTotalJobs", double(MatchPrewarming::botJobs + 4)},
                           {"prewarmCPUSeconds", scene.prewarming().cpuSeconds},
                           {"prewarmHoldSeconds", scene.lifecycle().prewarmHoldSeconds},
                           {"resultPresentationSeconds", scene.lifecycle().resultElapsed}});
    return out;
}

SceneFacts sceneFacts(const ArenaScene& scene, bool withPerformance)
{
    SceneFacts s;
    s.size = scene.size();
    if (auto camera = scene.camera()) s.camera = placement(camera.get());
    s.logicalWorldSize = scene.logicalWorldSize();
    s.projectedWorldSize = ArenaProjection::worldSize(s.size);
    const double w = s.logicalWorldSize.width, h = s.logicalWorldSize.height;
    // The images of the origin and of a point 100 units along each axis show how the world maps to
    // the scene. If (0, 0) lands on (50, 20) and (100, 0) on (250, 20), one world unit along x
    // covers two scene units.
    s.basis = {scene.scenePoint({0, 0}), scene.scenePoint({100, 0}), scene.scenePoint({0, 100})};
    // Listed in order around the outline, starting at the world origin; the rail corners follow
    // the same order.
    s.worldCorners = {scene.scenePoint({0, 0}), scene.scenePoint({w, 0}), scene.scenePoint({w, h}),
                      scene.scenePoint({0, h})};
    // Inset by 16 on each side, with a floor of 40: a width of 1000 gives 968, while a width of 60
    // would give 28 and is raised to 40.
    const Rect field(16, 16, std::max(w - 32, 40.0), std::max(h - 32, 40.0));
    s.railCorners = {
        scene.scenePoint({field.minX(), field.minY()}), scene.scenePoint({field.maxX(), field.minY()}),
        scene.scenePoint({field.maxX(), field.maxY()}), scene.scenePoint({field.minX(), field.maxY()})};
    // The leading slashes search the whole node tree. A name that is not found gives a null node,
    // and so an empty placement.
    s.projection = placement(scene.childNode("//arena-projection").get());
    s.logicalWorld = placement(scene.childNode("//logical-arena-world").get());
    // The qualified call reads the base node's own flag and bypasses any override in the scene.
    // The HUD's idea of paused is recorded separately below.
    s.paused = scene.platform::scene::Node::isPaused();
    s.gameplayInputEnabled = scene.gameplayInputEnabled();
    // Taken once, so the three values read from it belong to the same moment.
    const HUDSnapshot hud = scene.hudSnapshot();
    s.snapshotPaused = hud.paused;
    s.matchOver = hud.matchOver;
    s.secondsRemaining = hud.secondsRemaining;
    s.backgroundAlpha = scene.backgroundColor().alpha;
    if (withPerformance) s.performance = performance(scene);
    return s;
}

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined: 12 s and 500000000 ns give 12.5.
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

CheckpointFacts CheckpointFacts::gather(CheckpointHost& host, bool withPerformance)
{
    const LaunchOptions& options = host.launchOptions();
    CheckpointFacts f;
    f.checkpoint = options.checkpoint;
    f.contentSize = options.checkpointContentSize;
    f.displayID = options.checkpointDisplayID;
    f.nativeRender = options.nativeRenderPath.has_value();
    f.windowed = options.presentationMode == ArenaWindowMode::windowed;
    f.background = options.checkpointBackground;
    f.savedWindowed = host.savedWindowed();
    f.phase = host.currentPhase();
    f.pid = std::int32_t(::getpid());

    OverlayWindow* arena = host.window();
    OverlayWindow* controls = host.controlsWindow();
    if (arena) f.arenaWindow = windowFacts(*arena);
    if (controls) f.controlsWindow = windowFacts(*controls);
    // Without a checkpoint the overlay phase decides: the controls window is described except
    // during play. A checkpoint overrides this with its own state, and one that cannot be parsed
    // selects the arena.
    bool controlsDescribed = f.phase != OverlayPhase::playing;
    if (f.checkpoint) {
        const auto state = CheckpointState::parse(*f.checkpoint);
        controlsDescribed = state && state->usesControlsWindow();
    }
    // If the chosen window does not exist, described keeps its default and the other window is not
    // used instead.
    if (controlsDescribed ? controls != nullptr : arena != nullptr)
        f.described = controlsDescribed ? DescribedWindow::controls : DescribedWindow::arena;

    ArenaView* view = host.arenaView();
    f.arenaView = viewFacts(view);
    if (view) {
        f.arenaViewAllowsTransparency = view->allowsTransparency();
        f.arenaLayerOpaque = view->isOpaque();
        // A scene of another type leaves f.scene unset. Performance figures are left out for a
        // checkpoint even when the caller asks for them.
        if (auto scene = std::dynamic_pointer_cast<ArenaScene>(view->scene()))
            f.scene = sceneFacts(*scene, withPerformance && !f.checkpoint);
    }
    if (MatchHUDControl* hud = host.matchHUD()) f.hud = viewFacts(hud->view().get());
    if (GarageControl* garage = host.garage()) {
        f.garage = viewFacts(garage->view().get());
        f.garageShowsGarage = garage->showsGarageScreen();
    }

    if (f.displayID) {
        // A requested display that is not found leaves the screen unset; there is no fallback to
        // the current one.
        if (auto screen = Screen::withNumber(*f.displayID)) f.checkpointScreen = screenFacts(*screen);
    } else {
        // May be null when the arena window does not exist, and is passed to the host as it is.
        const Window* preferred =
            f.described == DescribedWindow::controls ? static_cast<Window*>(controls) : arena;
        if (auto screen = host.currentScreen(preferred)) f.checkpointScreen = screenFacts(*screen);
    }
    // Read from the monotonic clock, so it differs from run to run; a checkpoint goes without it.
    if (!f.checkpoint) f.uptime = monotonicSeconds();
    return f;
}

} // namespace clanktide
