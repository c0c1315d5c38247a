/*
 * Reads a checkpoint's name into a state: two names must match whole, and what follows the
 * 12-character close-up prefix must be an id that BotKind::fromRawValue accepts.
 */
#include "Clanktide/Diagnostics/CheckpointState.hpp"

namespace clanktide {

std::optional<CheckpointState> CheckpointState::parse(std::string_view name)
{
    constexpr std::string_view closeup = "bot-closeup-";
    if (name == "arena-gameplay") return CheckpointState{Kind::arenaGameplay, std::nullopt};
    if (name == "garage-hud") return CheckpointState{Kind::garageHud, std::nullopt};
    if (name.starts_with(closeup))
        if (auto kind = BotKind::fromRawValue(name.substr(closeup.size())))
            return CheckpointState{Kind::botCloseup, *kind};
    return std::nullopt;
}

} // namespace clanktide
