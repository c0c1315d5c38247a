/*
 * Declares the adapters through which the controller drives the real views without including their
 * headers. Each one implements a control interface and holds its view by shared pointer, which
 * view() also hands out as a plain shell view. The callback slots used by the implementation are
 * not declared here but inherited from those interfaces.
 */
#pragma once

#include "Clanktide/App/Collaborators.hpp"

#include <memory>

namespace clanktide {

// Forward declarations are enough because a shared_ptr member may point to an incomplete type.
// Code that uses the views' own members must include their headers.
class GarageUI;
class MatchHUD;
class OverlayControls;
class PlayerPreferences;

// The controller's view of the real match HUD.
class MatchHUDBridge final : public MatchHUDControl {
public:
    explicit MatchHUDBridge(platform::geometry::Rect frame);
    std::shared_ptr<platform::shell::View> view() override;
    void update(const HUDSnapshot& snapshot) override;
    void setFightLabel(const std::string& label) override;
    void layout() override;

private:
    // Created in the constructor and not reassigned by the bridge, so the methods use it without a
    // null check.
    std::shared_ptr<MatchHUD> hud_;
};

// The controller's view of the real launcher panel.
class OverlayControlsBridge final : public LauncherControl {
public:
    explicit OverlayControlsBridge(platform::geometry::Rect frame);
    std::shared_ptr<platform::shell::View> view() override;
    platform::graphics::Color surface() const override;
    void show(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
              const std::optional<std::string>& result, const std::optional<HUDSnapshot>& snapshot,
              bool wantsCircuit, const std::optional<ArenaCircuit>& circuit, bool clearFloor) override;
    void setVorkaAvailable(bool available) override;
    bool navigate(const platform::shell::KeyEvent& event) override;

private:
    std::shared_ptr<OverlayControls> panel_;
};

// The controller's view of the real garage.
class GarageBridge final : public GarageControl {
public:
    GarageBridge(platform::geometry::Rect frame, const PlayerPreferences& preferences);
    std::shared_ptr<platform::shell::View> view() override;
    void showGarage() override;
    void setArenaWindowMode(ArenaWindowMode mode) override;
    void setRenderingEnabled(bool enabled) override;
    platform::geometry::Size preferredSize(platform::geometry::Size available) const override;
    bool showsGarageScreen() const override;

    // Gives direct access to the concrete garage, and a mutable one even from a const bridge. The
    // reference does not extend the garage's life.
    GarageUI& garage() const { return *garage_; }

private:
    std::shared_ptr<GarageUI> garage_;
};

} // namespace clanktide
