/*
 * Connects the controller's abstract screen interfaces to the concrete HUD, launcher panel and
 * garage views. Calls from the controller go straight down to the owned view, while user actions
 * come back up through lambdas installed in each constructor. Those lambdas look at the bridge's
 * slot when the action happens, so the controller may set or replace a slot at any time after
 * construction, and an action whose slot is unset is dropped.
 */
#include "Clanktide/App/ViewBridges.hpp"

#include "Clanktide/Launcher/OverlayControls.hpp"
#include "ClanktideCore/Screens/GarageUI.hpp"
#include "ClanktideCore/Screens/MatchHUD.hpp"

namespace clanktide {

// The views' callbacks lead to the bridge's own slots, which the controller sets.

MatchHUDBridge::MatchHUDBridge(platform::geometry::Rect frame) : hud_(std::make_shared<MatchHUD>(frame))
{
    // The lambda holds a bare pointer to the bridge, while view() shares ownership of the HUD. The
    // bridge must therefore stay at its address and outlive every pause the HUD can still report;
    // the same holds for the other two bridges.
    hud_->onPause = [this] {
        if (onPause) onPause();
    };
}

std::shared_ptr<platform::shell::View> MatchHUDBridge::view() { return hud_; }
void MatchHUDBridge::update(const HUDSnapshot& snapshot) { hud_->update(snapshot); }
void MatchHUDBridge::setFightLabel(const std::string& label) { hud_->setFightLabel(label); }
void MatchHUDBridge::layout() { hud_->layout(); }

OverlayControlsBridge::OverlayControlsBridge(platform::geometry::Rect frame)
    : panel_(std::make_shared<OverlayControls>(frame))
{
    panel_->onVorka = [this] {
        if (onVorka) onVorka();
    };
    panel_->onPrimary = [this] {
        if (onPrimary) onPrimary();
    };
    panel_->onSecondary = [this] {
        if (onSecondary) onSecondary();
    };
    // The new circuit setting travels with the call, so the controller need not ask the panel for
    // it.
    panel_->onCircuit = [this](bool on) {
        if (onCircuit) onCircuit(on);
    };
    panel_->onQuit = [this] {
        if (onQuit) onQuit();
    };
    panel_->onSelection = [this](BotSelection selection) {
        if (onSelection) onSelection(selection);
    };
    panel_->onMode = [this](ArenaWindowMode mode, bool clear) {
        if (onMode) onMode(mode, clear);
    };
}

std::shared_ptr<platform::shell::View> OverlayControlsBridge::view() { return panel_; }
// A static colour of the panel class, so it does not depend on what the panel currently shows.
platform::graphics::Color OverlayControlsBridge::surface() const { return OverlayControls::surface(); }

void OverlayControlsBridge::show(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
                                 const std::optional<std::string>& result,
                                 const std::optional<HUDSnapshot>& snapshot, bool wantsCircuit,
                                 const std::optional<ArenaCircuit>& circuit, bool clearFloor)
{
    // The whole launcher state is handed over in one call; the bridge keeps no copy of it.
    panel_->show(phase, selection, mode, result, snapshot, wantsCircuit, circuit, clearFloor);
}

void OverlayControlsBridge::setVorkaAvailable(bool available) { panel_->setVorkaAvailable(available); }
bool OverlayControlsBridge::navigate(const platform::shell::KeyEvent& event)
{
    // The panel's answer goes back unchanged to whoever delivered the key event.
    return panel_->navigate(event);
}

GarageBridge::GarageBridge(platform::geometry::Rect frame, const PlayerPreferences& preferences)
    : garage_(std::make_shared<GarageUI>(frame, preferences))
{
    auto& g = *garage_;
    g.onReady = [this](BotSelection selection) {
        if (onReady) onReady(selection);
    };
    g.onStart = [this](BotSelection selection) {
        if (onStart) onStart(selection);
    };
    g.onGarage = [this] {
        if (onGarage) onGarage();
    };
    g.onResume = [this] {
        if (onResume) onResume();
    };
    g.onRematch = [this] {
        if (onRematch) onRematch();
    };
    g.onLauncher = [this] {
        if (onLauncher) onLauncher();
    };
    g.onQuit = [this] {
        if (onQuit) onQuit();
    };
    g.onFinishChanged = [this](std::optional<std::string> finish) {
        // The optional string arrives by value, so it can be moved on to the slot without another
        // copy.
        if (onFinishChanged) onFinishChanged(std::move(finish));
    };
    g.onWindowedChanged = [this](bool windowed) {
        if (onWindowedChanged) onWindowedChanged(windowed);
    };
}

std::shared_ptr<platform::shell::View> GarageBridge::view() { return garage_; }
void GarageBridge::showGarage() { garage_->showGarage(); }
void GarageBridge::setArenaWindowMode(ArenaWindowMode mode) { garage_->setArenaWindowMode(mode); }
void GarageBridge::setRenderingEnabled(bool enabled) { garage_->setRenderingEnabled(enabled); }

// Asked of the garage each time instead of being remembered here, so it follows screen changes the
// garage makes itself.
bool GarageBridge::showsGarageScreen() const { return garage_->screen() == GarageScreen::garage; }

// The garage scales to whatever it is given.
platform::geometry::Size GarageBridge::preferredSize(platform::geometry::Size available) const
{
    return available;
}

} // namespace clanktide
