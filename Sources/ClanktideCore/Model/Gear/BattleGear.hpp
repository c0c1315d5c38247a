#pragma once

#include "Platform/Graphics/Color.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace clanktide {

// A machine's special gear, fired with E during a match. Identified by its display name.
class BattleGear {
public:
    enum class Value : std::uint8_t {
        flame,
        missiles,
        shock,
        malware,
        laser,
        hook,
        weight,
        net,
        oil,
        saw,
        drone
    };
    using enum Value;

    static constexpr std::size_t count = 11;

    constexpr BattleGear(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }
    constexpr std::size_t index() const { return static_cast<std::size_t>(value_); }

    // The display name, as the launcher, garage and HUD show it.
    std::string_view rawValue() const;
    // Exact display names only.
    static std::optional<BattleGear> fromRawValue(std::string_view name);
    static const std::array<BattleGear, count>& allCases();

    // The colour of the gear's effects.
    platform::graphics::Color tint() const;
    // One sentence on how to use the gear.
    std::string_view briefing() const;

private:
    Value value_;
};

} // namespace clanktide

template <> struct std::hash<clanktide::BattleGear> {
    std::size_t operator()(clanktide::BattleGear gear) const noexcept { return gear.index(); }
};
