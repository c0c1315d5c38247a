#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include <optional>
#include <string_view>

namespace clanktide {

// A state a checkpoint run can stage, read from its exact name: "arena-gameplay", "garage-hud" or
// "bot-closeup-" followed by a machine id. Nothing else is a state (no case folding, no trimming).
struct CheckpointState {
    enum class Kind { arenaGameplay, botCloseup, garageHud };
    Kind kind = Kind::arenaGameplay;
    std::optional<BotKind> machine; // the close-up's

    static std::optional<CheckpointState> parse(std::string_view name);

    // The garage state describes the controls window; the others the arena window.
    bool usesControlsWindow() const { return kind == Kind::garageHud; }
    // Whether the HUD is on screen in a stable picture of this state.
    bool showsHUD() const { return kind == Kind::arenaGameplay; }
};

} // namespace clanktide
