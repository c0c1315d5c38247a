/*
 * Turns one set of facts into JSON status text and puts it in a file. build fills an ordered
 * object, so the keys come out in the order of its assignments; encode rejects numbers that are
 * not finite and then produces the text; write passes that text to the atomic file replacement and
 * reports an exception as false. Nothing is kept between calls, so each status is a whole record
 * and not an update of the last.
 */
#include "Clanktide/Diagnostics/CheckpointStatus.hpp"

#include "Clanktide/Diagnostics/JsonText.hpp"
#include "Platform/Storage/AtomicFile.hpp"

#include <cmath>
#include <stdexcept>

namespace clanktide::CheckpointStatus {

using nlohmann::ordered_json;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

ordered_json rect(Rect r) { return ordered_json::array({r.minX(), r.minY(), r.width(), r.height()}); }
ordered_json point(Point p) { return ordered_json::array({p.x, p.y}); }
template <std::size_t N> ordered_json points(const std::array<Point, N>& list)
{
    ordered_json out = ordered_json::array();
    for (Point p : list)
        out.push_back(point(p));
    return out;
}
// Fallback for points when there is no scene: N pairs of zeros, so a reader that indexes the
// corners or the basis finds the usual shape.
template <std::size_t N> ordered_json zeros()
{
    ordered_json out = ordered_json::array();
    for (std::size_t i = 0; i < N; ++i)
        out.push_back(ordered_json::array({0.0, 0.0}));
    return out;
}
ordered_json placement(const std::optional<NodePlacement>& p)
{
    // An empty array keeps a missing node distinct from one placed at zero.
    if (!p) return ordered_json::array();
    return ordered_json::array({p->x, p->y, p->xScale, p->yScale, p->zRotation});
}

std::string captureSurface(const CheckpointFacts& facts)
{
    const std::string other = facts.phase == OverlayPhase::garage ? "garage" : "quick-controls";
    // With a described window the answer follows it. Without one, an existing arena window gives
    // the other surface's name: in the launcher phase that is "quick-controls", and with no arena
    // window it is "arena".
    if (facts.describedWindow()) return facts.described == DescribedWindow::arena ? "arena" : other;
    return facts.arenaWindow ? other : "arena";
}

void requireFinite(const ordered_json& value)
{
    // The JSON library would write NaN or infinity as null without complaint, so they have to be
    // caught before the dump.
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw std::domain_error("status holds a number that is not finite");
    // Iterating an object visits its values, so nested arrays and the performance object are
    // covered as well.
    if (value.is_structured())
        for (const auto& element : value)
            requireFinite(element);
}

} // namespace

ordered_json build(const CheckpointFacts& facts, const std::string& state, bool ready,
                   const std::optional<std::string>& error)
{
    const WindowFacts* window = facts.describedWindow();
    const SceneFacts* scene = facts.scene ? &*facts.scene : nullptr;
    const bool checkpoint = facts.checkpoint.has_value();
    const bool onArena = facts.described == DescribedWindow::arena && window;

    ordered_json s = ordered_json::object();
    // These two follow from the run having a checkpoint, not from the scene; the scene's actual
    // input state is in gameplayInputEnabled.
    s["automated"] = checkpoint;
    s["inputFrozen"] = checkpoint;
    s["nativeInputValidated"] = false;
    s["state"] = state;
    s["pid"] = facts.pid;
    s["window"] = window ? window->number : 0;
    // The lowest style bit is the one isTitled tests in the checkpoint rules, so both have to read
    // it alike.
    s["windowMode"] = window && (window->styleMask & 1u) ? "windowed" : "overlay";
    s["preferredArenaMode"] = facts.savedWindowed ? "windowed" : "overlay";
    s["windowStyleMask"] = window ? window->styleMask : 0u;
    s["windowLevel"] = window ? window->level : 0;
    s["captureSurface"] = captureSurface(facts);
    s["ownedBackground"] = std::string(checkpoint_background::rawValue(facts.background));
    s["windowFrame"] = window ? rect(window->frame) : ordered_json::array();
    // The three content rectangles share this condition: without a content view they would only
    // hold default zeros, so they become empty arrays.
    const bool content = window && window->contentBounds;
    s["contentBounds"] = content ? rect(*window->contentBounds) : ordered_json::array();
    s["contentFrameInWindow"] = content ? rect(window->contentFrameInWindow) : ordered_json::array();
    s["contentFrameOnScreen"] = content ? rect(window->contentFrameOnScreen) : ordered_json::array();
    s["arenaViewFrameInContent"] =
        onArena && facts.arenaView ? rect(facts.arenaView->frame) : ordered_json::array();
    s["sceneSize"] =
        scene ? ordered_json::array({scene->size.width, scene->size.height}) : ordered_json::array();
    s["camera"] = scene ? placement(scene->camera) : ordered_json::array();
    s["logicalToSceneBasis"] = scene ? points(scene->basis) : zeros<3>();
    s["rootTransform"] = scene ? placement(scene->projection) : ordered_json::array();
    s["gameplayInputEnabled"] = scene && scene->gameplayInputEnabled;
    // A missing scene counts as paused, and so does a finished match, even if the scene itself
    // still runs.
    s["simulationPaused"] = !scene || scene->paused || scene->snapshotPaused || scene->matchOver;
    s["windowVisible"] = window && window->visible;
    s["windowKey"] = window && window->key;
    // Without a window the fallbacks describe one that takes no mouse events and is fully opaque.
    s["ignoresMouseEvents"] = !window || window->ignoresMouse;
    s["windowAlpha"] = window ? window->alpha : 1.0;
    s["windowIsOpaque"] = !window || window->opaque;
    s["windowBackgroundAlpha"] = window ? window->backgroundAlpha : 1.0;
    s["arenaViewAllowsTransparency"] = facts.arenaView && facts.arenaViewAllowsTransparency;
    s["arenaLayerIsOpaque"] = !facts.arenaView || facts.arenaLayerOpaque;
    s["sceneBackgroundAlpha"] = scene ? scene->backgroundAlpha : 1.0;
    s["logicalWorldSize"] =
        scene ? ordered_json::array({scene->logicalWorldSize.width, scene->logicalWorldSize.height})
              : ordered_json::array();
    s["railCornersInScene"] = scene ? points(scene->railCorners) : zeros<4>();
    s["hudFrameInContent"] = facts.hud ? rect(facts.hud->frame) : ordered_json::array();
    s["hudBounds"] = facts.hud ? rect(facts.hud->bounds) : ordered_json::array();
    s["secondsRemaining"] = scene ? scene->secondsRemaining : 0.0;
    // A checkpoint run leaves out the uptime and the performance numbers even when the facts hold
    // them.
    if (!checkpoint && facts.uptime) s["observedUptime"] = *facts.uptime;
    if (!checkpoint && scene && scene->performance) {
        ordered_json performance = ordered_json::object();
        // Keys keep the order of the list; a repeated key would keep its first place and take the
        // last value.
        for (const auto& [key, value] : *scene->performance)
            performance[key] = value;
        s["performanceSnapshot"] = performance;
    }
    const bool screen = window && window->screen;
    s["actualScreenVisibleFrame"] = screen ? rect(window->screen->visibleFrame) : ordered_json::array();
    s["backingScaleFactor"] = window ? window->backingScale : 1.0;
    s["checkpointContentSize"] =
        facts.contentSize ? ordered_json::array({facts.contentSize->width, facts.contentSize->height})
                          : ordered_json::array();
    s["sizeProvenance"] = facts.contentSize ? "native-window-test-dimensions-not-physical-monitor-proof"
                                            : "actual-display-points";
    // This is the screen the window is really on, not the display the command line asked for.
    if (screen) s["displayID"] = window->screen->number;
    s["coordinates"] = coordinates;
    s["ready"] = ready;
    s["failed"] = error.has_value();
    if (error) s["error"] = *error;
    return s;
}

std::string encode(const ordered_json& status)
{
    requireFinite(status);
    // Escaping can run over the finished text because a slash occurs in JSON only inside strings,
    // where "\/" means the same.
    return withEscapedSlashes(status.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool write(const std::string& path, const ordered_json& status)
{
    try {
        // The text is encoded before the file function is entered, so an encoding error cannot
        // touch the old file. The mode lets the owner write and everyone read.
        platform::storage::writeFileAtomically(path, encode(status), 0644,
                                               platform::storage::Durability::visibleOnly);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace clanktide::CheckpointStatus
