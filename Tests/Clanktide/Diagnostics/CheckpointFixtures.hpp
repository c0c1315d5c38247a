/*
 * Builds one set of facts that passes the checkpoint rules and the record that goes with it, so
 * that a test can change a single value and put the outcome down to that change. The facts come
 * first; the record is then computed from them with the functions in checkpoint_rules.
 */
#pragma once

#include "Clanktide/Diagnostics/CheckpointFacts.hpp"
#include "Clanktide/Diagnostics/CheckpointPredicates.hpp"

namespace clanktide::testing {

// The facts of an overlay checkpoint of "arena-gameplay" that fits a 1280 × 800 screen exactly and
// is stable: frozen scene, HUD shown, garage hidden.
inline CheckpointFacts fittingFacts()
{
    using platform::geometry::Rect;
    CheckpointFacts f;
    f.checkpoint = "arena-gameplay";
    f.pid = 4242;
    const Rect visible(0, 0, 1280, 800);
    const ScreenFacts screen{7, visible, 1};
    f.checkpointScreen = screen;

    WindowFacts arena;
    arena.number = 42;
    arena.frame = visible;
    arena.visible = true;
    arena.ignoresMouse = true;
    arena.opaque = false;
    arena.backgroundAlpha = 0;
    arena.contentBounds = Rect(0, 0, 1280, 800);
    arena.contentFrameInWindow = *arena.contentBounds;
    arena.contentFrameOnScreen = *arena.contentBounds;
    arena.screen = screen;
    f.arenaWindow = arena;
    // Copied from the arena, so what isn't set here, such as visibility and transparency, stays
    // the arena's.
    WindowFacts controls = arena;
    controls.number = 43;
    controls.frame = Rect(160, 100, 960, 602);
    controls.contentBounds = Rect(0, 0, 960, 602);
    f.controlsWindow = controls;
    f.described = DescribedWindow::arena;

    f.arenaView = ViewFacts{visible, visible, false};
    f.hud = ViewFacts{visible, visible, false};
    f.garage = ViewFacts{Rect(0, 0, 960, 602), Rect(0, 0, 960, 602), true};
    f.garageShowsGarage = true;

    SceneFacts s;
    s.size = {1280, 800};
    s.camera = NodePlacement{640, 400, 1, 1, 0};
    s.logicalWorldSize = {1280, 800};
    s.projectedWorldSize = {1280, 800};
    // An unscaled basis: 100 logical units along each axis are 100 scene points.
    s.basis = {{{0, 0}, {100, 0}, {0, 100}}};
    s.worldCorners = {{{0, 0}, {1280, 0}, {1280, 800}, {0, 800}}};
    // The world's corners moved in by 16: 1280 - 16 = 1264 and 800 - 16 = 784.
    s.railCorners = {{{16, 16}, {1264, 16}, {1264, 784}, {16, 784}}};
    s.projection = NodePlacement{0, 0, 1, 1, 0};
    s.logicalWorld = NodePlacement{0, 0, 1, 1, 0};
    s.paused = true;
    s.secondsRemaining = 120;
    f.scene = s;
    return f;
}

// What a run keeps once the fitting facts above committed.
inline CheckpointRecord committedRecord(const CheckpointFacts& f)
{
    // Needs a described window and a checkpoint screen, since both are dereferenced. Changes made
    // to the facts afterwards count as drift from this record.
    CheckpointRecord r;
    r.camera = checkpoint_rules::cameraRecord(f);
    r.geometry = checkpoint_rules::geometrySignature(*f.describedWindow(), f);
    r.targetID = f.describedWindow()->number;
    r.screenSignature = checkpoint_rules::screenSignature(*f.checkpointScreen);
    return r;
}

} // namespace clanktide::testing
