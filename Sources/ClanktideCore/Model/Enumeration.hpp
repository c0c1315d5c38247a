#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace clanktide {

// The model's named enumerations (`BotKind`, `BotMechanism`, `BattleGear`, `DesktopPickup`) wrap a
// `Value` enumeration of `count` cases and give each case a raw value, its external name. These
// helpers write the lookups once for all of them.
namespace Enumeration {

// Every case in declaration order.
template <typename E> constexpr std::array<E, E::count> allCases()
{
    return []<std::size_t... i>(std::index_sequence<i...>)
    {
        return std::array<E, E::count>{E{static_cast<typename E::Value>(i)}...};
    }
    (std::make_index_sequence<E::count>{});
}

// The case whose raw value is exactly `rawValue`: no trimming, no case folding.
template <typename E> std::optional<E> fromRawValue(std::string_view rawValue)
{
    for (E value : E::allCases())
        if (value.rawValue() == rawValue) return value;
    return std::nullopt;
}

} // namespace Enumeration

} // namespace clanktide
