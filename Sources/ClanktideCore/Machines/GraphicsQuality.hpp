#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::storage {
class UserDefaults;
}

namespace clanktide {

// The player's render-quality setting for the rendered machine rigs. Usable like an enumeration
// (`GraphicsQuality::high`, switch), with its title and raw value attached.
class GraphicsQuality {
public:
    enum class Value : std::uint8_t { performance, balanced, high };
    using enum Value;
    static constexpr std::size_t count = 3;
    static constexpr std::string_view defaultsKey = "graphicsQuality";

    constexpr GraphicsQuality(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    constexpr int rawValue() const { return static_cast<int>(value_); }
    // Only 0, 1 and 2.
    static std::optional<GraphicsQuality> fromRawValue(std::int64_t raw);
    static const std::array<GraphicsQuality, count>& allCases();
    // "Performance", "Balanced", "High".
    std::string_view title() const;

    // The saved setting, read from the store at every call: a stored whole number 0…2 gives its
    // case; none, another type or another number gives `balanced`, and what is stored stays as it is.
    static GraphicsQuality selected();
    static GraphicsQuality selected(const platform::storage::UserDefaults& store);
    // Stores the raw value as an integer.
    static void setSelected(GraphicsQuality quality);
    static void setSelected(GraphicsQuality quality, platform::storage::UserDefaults& store);

private:
    Value value_;
};

} // namespace clanktide
