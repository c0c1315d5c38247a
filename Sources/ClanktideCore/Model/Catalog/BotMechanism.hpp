#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace clanktide {

// How a blueprint machine's weapon works, and when it can hit.
class BotMechanism {
public:
    enum class Value : std::uint8_t {
        shellSpinner,
        triRotor,
        overheadBar,
        verticalFlywheel,
        verticalBeater,
        liftingPlate,
        closingJaws,
        sweepingSaws,
        offsetSaw,
        undercutter,
    };
    using enum Value;

    // The phases of a single stroke in which a stroke weapon can hit, both ends included.
    struct LiveWindow {
        double low = 0;
        double high = 0;
    };

    static constexpr std::size_t count = 10;

    constexpr BotMechanism(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }
    constexpr std::size_t index() const { return static_cast<std::size_t>(value_); }

    std::string_view rawValue() const;
    // Exact names only.
    static std::optional<BotMechanism> fromRawValue(std::string_view name);
    static const std::array<BotMechanism, count>& allCases();

    // The stroke window of the three stroke weapons; nothing for the spinners.
    std::optional<LiveWindow> liveWindow() const;

    // Stroke weapons hit inside their window whatever the attack state; spinners hit while
    // attacking with enough charge. Non-finite phases and charges are never live.
    bool isLive(bool attacking, double charge, double phase) const;

private:
    Value value_;
};

} // namespace clanktide
