#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace clanktide {

class BattleGear;
class BotBlueprint;

// One of the fifteen fighting machines. Usable like an enumeration (`BotKind::keel`, switch),
// with the machine's id and lookups attached. Comparisons go through the enumeration.
class BotKind {
public:
    enum class Value : std::uint8_t {
        kilnjaw,
        slagbar,
        keel,
        dropforge,
        wedge,
        brasscap,
        triarch,
        redshift,
        splitjaw,
        rivet,
        jackknife,
        mandible,
        sawbridge,
        compass,
        razorwake,
    };
    using enum Value;

    static constexpr std::size_t count = 15;

    // The default machine wherever no valid choice exists.
    constexpr BotKind() = default;
    constexpr BotKind(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Position in declaration order, for tables indexed by machine.
    constexpr std::size_t index() const { return static_cast<std::size_t>(value_); }

    // The machine's id: its external name, stored in preferences and used in resource names.
    std::string_view rawValue() const;
    // Exact match only: no trimming, no case folding.
    static std::optional<BotKind> fromRawValue(std::string_view id);

    // All machines in declaration order; the rival cycle and every roster follow it.
    static const std::array<BotKind, count>& allCases();

    // The legacy machine picked by a top-row digit key during play.
    static std::optional<BotKind> from(std::uint16_t numberKey);

    // The first five machines are the legacy ones, whose shapes are written out per machine; the other
    // ten are built from blueprints.
    constexpr bool isLegacy() const { return index() < 5; }
    // The machine's blueprint, kept for the process; null for the legacy machines.
    const BotBlueprint* blueprint() const;

    // The special gear the machine carries.
    BattleGear gear() const;
    // Whether the primary weapon turns continuously rather than in strokes.
    bool continuousSpinner() const;

private:
    Value value_ = Value::kilnjaw;
};

} // namespace clanktide

template <> struct std::hash<clanktide::BotKind> {
    std::size_t operator()(clanktide::BotKind kind) const noexcept { return kind.index(); }
};
