#pragma once

#include "Platform/Graphics/Color.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace clanktide {

// A desktop-themed pickup offered by the arena's drive-over housing, identified by its display
// name. Case order is the order in which the arena offers them.
class DesktopPickup {
public:
    enum class Value : std::uint8_t { shield, power, clutter, cage, malware, xp };
    using enum Value;

    static constexpr std::size_t count = 6;

    constexpr DesktopPickup(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }
    constexpr std::size_t index() const { return static_cast<std::size_t>(value_); }

    std::string_view rawValue() const;
    // Exact display names only.
    static std::optional<DesktopPickup> fromRawValue(std::string_view name);
    static const std::array<DesktopPickup, count>& allCases();

    // The housing's rim colour while it offers this pickup.
    platform::graphics::Color color() const;

private:
    Value value_;
};

} // namespace clanktide

template <> struct std::hash<clanktide::DesktopPickup> {
    std::size_t operator()(clanktide::DesktopPickup pickup) const noexcept { return pickup.index(); }
};
