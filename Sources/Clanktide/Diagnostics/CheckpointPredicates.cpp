/*
 * Decides whether a staged arena or garage picture is laid out as expected and has stopped moving,
 * using only the facts and the record passed in. The signature functions and cameraRecord flatten
 * a layout into lists of numbers that a run can keep; isStable builds the same lists again and
 * compares them with the kept ones. For runs on the current screen isStable goes through fits,
 * which calls arenaMatches first, so a garage picture also needs the arena to cover the visible
 * frame.
 */
#include "Clanktide/Diagnostics/CheckpointPredicates.hpp"

#include <cmath>

namespace clanktide::checkpoint_rules {

using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

// Strict, so a difference equal to the tolerance fails: with 0.5, a width of 800.4 passes for 800
// and 800.5 does not. NaN on either side fails too, because the comparison is then false.
bool within(double a, double b, double tolerance) { return std::abs(a - b) < tolerance; }
bool within(double a, double b, double tolerance, bool inclusive)
{
    return inclusive ? std::abs(a - b) <= tolerance : within(a, b, tolerance);
}

// Same count, every element within the tolerance.
bool close(const CheckpointSignature& now, const CheckpointSignature& kept, double tolerance)
{
    // The count depends on which optional parts exist: a geometry with content, scene and both
    // nodes has 4 + 2 + 2 + 5 + 5 = 18 numbers, and 13 once a node is gone. Such a loss is a
    // change in itself, and the check keeps the loop inside both lists.
    if (now.size() != kept.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!within(now[i], kept[i], tolerance, true)) return false;
    return true;
}

bool isTitled(const WindowFacts& window) { return (window.styleMask & 1u) != 0; }

bool viewConditionsHold(const CheckpointFacts& facts, const CheckpointState& state)
{
    // A missing garage counts as not shown, just like a hidden one, and the same goes for the HUD.
    const bool garageShown = facts.garage && !facts.garage->hidden;
    const bool hudShown = facts.hud && !facts.hud->hidden;
    switch (state.kind) {
    case CheckpointState::Kind::arenaGameplay:
        return !garageShown && hudShown;
    case CheckpointState::Kind::botCloseup:
        return !garageShown && !hudShown;
    case CheckpointState::Kind::garageHud:
        return garageShown && facts.garageShowsGarage && !hudShown;
    }
    return false;
}

} // namespace

CheckpointSignature screenSignature(const ScreenFacts& screen)
{
    const Rect v = screen.visibleFrame;
    return {v.minX(), v.minY(), v.width(), v.height(), screen.backingScale};
}

CheckpointSignature geometrySignature(const WindowFacts& window, const CheckpointFacts& facts)
{
    const Rect f = window.frame;
    CheckpointSignature out{f.minX(), f.minY(), f.width(), f.height()};
    // A missing part adds no placeholder, so new entries must be appended in a fixed order for two
    // signatures to stay comparable.
    if (window.contentBounds)
        out.insert(out.end(), {window.contentBounds->width(), window.contentBounds->height()});
    if (facts.scene) {
        out.insert(out.end(), {facts.scene->size.width, facts.scene->size.height});
        if (facts.scene->projection) facts.scene->projection->appendTo(out);
        if (facts.scene->logicalWorld) facts.scene->logicalWorld->appendTo(out);
    }
    return out;
}

std::optional<CheckpointSignature> cameraRecord(const CheckpointFacts& facts)
{
    if (!facts.scene || !facts.scene->camera) return std::nullopt;
    CheckpointSignature out;
    facts.scene->camera->appendTo(out);
    return out;
}

bool arenaMatches(const CheckpointFacts& facts, Rect visible)
{
    const auto& window = facts.arenaWindow;
    if (!window || !window->contentBounds || !facts.scene || !facts.arenaView || !facts.hud) return false;
    const Rect content = *window->contentBounds;
    // The frame is compared at the screen's own origin, but the content must start at 0, 0, so
    // only the visible frame's size carries over to it. Both comparisons are exact.
    if (window->frame != visible || content != Rect(0, 0, visible.width(), visible.height())) return false;
    if (facts.arenaView->frame != content || facts.arenaView->bounds != content ||
        facts.hud->frame != content)
        return false;

    const SceneFacts& scene = *facts.scene;
    if (scene.size != content.size || scene.logicalWorldSize != scene.projectedWorldSize) return false;
    const Rect hudBounds = facts.hud->bounds;
    // The HUD's frame matches the content, while its bounds span the logical world, so the two
    // sizes may differ.
    if (hudBounds.origin != Point(0, 0) ||
        !within(hudBounds.width(), scene.logicalWorldSize.width, hudBoundsTolerance) ||
        !within(hudBounds.height(), scene.logicalWorldSize.height, hudBoundsTolerance))
        return false;

    const double w = scene.size.width, h = scene.size.height;
    // Same corner order as worldCorners: the world's corners must land on the scene's own corners,
    // which rules out an offset, a margin or a rotation.
    const std::array<Point, 4> expected{Point(0, 0), Point(w, 0), Point(w, h), Point(0, h)};
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!within(scene.worldCorners[i].x, expected[i].x, geometryTolerance, true) ||
            !within(scene.worldCorners[i].y, expected[i].y, geometryTolerance, true))
            return false;
    return true;
}

bool fits(const CheckpointFacts& facts, const CheckpointState& state, const ScreenFacts& screen)
{
    const WindowFacts* window = facts.describedWindow();
    if (!facts.arenaWindow || !facts.arenaView || !facts.hud || !window) return false;
    const Rect visible = screen.visibleFrame;
    if (!arenaMatches(facts, visible)) return false;
    // A visible frame of 0, 0, 1440, 900 asks for a controls window of 16, 16, 1408, 868.
    const Rect expected = state.usesControlsWindow() ? visible.insetBy(garageInset, garageInset) : visible;
    if (window->frame != expected) return false;
    if (!window->contentBounds ||
        *window->contentBounds != Rect(0, 0, window->frame.width(), window->frame.height()))
        return false;
    if (facts.described == DescribedWindow::controls &&
        (!facts.garage || facts.garage->frame != *window->contentBounds))
        return false;
    return true;
}

bool isStable(const CheckpointFacts& facts, const std::optional<CheckpointState>& state,
              const CheckpointRecord& record)
{
    // 1–3. The objects, the freeze and what was kept. A build without a garage shows none, which
    // the arena states ask for anyway; only the garage state needs one.
    if (!facts.scene || !facts.hud || (!facts.garage && (!state || state->usesControlsWindow())))
        return false;
    if (!facts.scene->paused || facts.scene->gameplayInputEnabled) return false;
    const WindowFacts* window = facts.describedWindow();
    if (!facts.scene->camera || !record.camera || !window || !state) return false;

    // 4. The physical screen, when the run settles on it.
    if (facts.usesCurrentCheckpointScreen()) {
        // The screen is tested twice: the windows must fit it now, and it must be exactly the
        // screen the layout settled on, so a changed scale alone is enough to fail.
        if (!facts.checkpointScreen || !fits(facts, *state, *facts.checkpointScreen)) return false;
        if (!record.screenSignature || *record.screenSignature != screenSignature(*facts.checkpointScreen))
            return false;
    }
    // 5–6. What the command line asked for.
    if (facts.contentSize) {
        if (!window->contentBounds) return false;
        if (!within(window->contentBounds->width(), facts.contentSize->width, contentSizeTolerance) ||
            !within(window->contentBounds->height(), facts.contentSize->height, contentSizeTolerance))
            return false;
    }
    if (facts.displayID && (!window->screen || window->screen->number != *facts.displayID)) return false;

    // 7–8. The window itself.
    const bool wantsTitle = facts.described == DescribedWindow::arena && facts.windowed;
    // Only the arena window of a windowed run may have a title bar; the controls window must be
    // untitled in either mode.
    if (isTitled(*window) != wantsTitle || window->alpha != 1) return false;
    if (!facts.nativeRender && !window->visible) return false;
    // The target and the geometry are compared only once the record holds them, so earlier checks
    // pass over both. The camera has no such exception and must have been recorded.
    if (record.targetID && window->number != *record.targetID) return false;

    // 9–10. Nothing moved.
    if (record.geometry && !close(geometrySignature(*window, facts), *record.geometry, geometryTolerance))
        return false;
    CheckpointSignature camera;
    facts.scene->camera->appendTo(camera);
    // Rotation is compared as a plain number, without wrapping, so a full turn counts as movement.
    for (std::size_t i = 0; i < record.camera->size() && i < camera.size(); ++i)
        if (!within(camera[i], (*record.camera)[i], geometryTolerance, true)) return false;

    // 11.
    return viewConditionsHold(facts, *state);
}

} // namespace clanktide::checkpoint_rules
