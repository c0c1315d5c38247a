#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace clanktide {

// A chosen machine, as the launcher, garage, preferences and match pass it around. It is
// identified by its machine's id.
struct BotSelection {
    BotKind kind;

    static std::optional<BotSelection> fromRawValue(std::string_view id);
    std::string_view rawValue() const { return kind.rawValue(); }
    // The id in capital letters, as rosters, the HUD and result texts show it.
    std::string displayName() const;
    const std::string& weaponName() const;
    const std::string& tradeoff() const;
    // The display name and briefing of the machine's special gear.
    std::string_view specialName() const;
    std::string_view specialBriefing() const;

    // One selection per machine, in machine order; roster tiles are addressed by index into it.
    static const std::array<BotSelection, BotKind::count>& allCases();

    static const BotSelection kilnjaw;
    static const BotSelection slagbar;
    static const BotSelection keel;
    static const BotSelection dropforge;
    static const BotSelection wedge;

    friend bool operator==(BotSelection a, BotSelection b) { return a.rawValue() == b.rawValue(); }
};

inline constexpr BotSelection BotSelection::kilnjaw{BotKind::kilnjaw};
inline constexpr BotSelection BotSelection::slagbar{BotKind::slagbar};
inline constexpr BotSelection BotSelection::keel{BotKind::keel};
inline constexpr BotSelection BotSelection::dropforge{BotKind::dropforge};
inline constexpr BotSelection BotSelection::wedge{BotKind::wedge};

} // namespace clanktide

template <> struct std::hash<clanktide::BotSelection> {
    std::size_t operator()(clanktide::BotSelection selection) const noexcept
    {
        return std::hash<std::string_view>{}(selection.rawValue());
    }
};
