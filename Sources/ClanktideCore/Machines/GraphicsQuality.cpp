/*
 * Turns the quality setting into titles and stored integers and back. The overloads without a
 * store go through one process-wide store object, while those taking a store do the work. A
 * reading that is absent or out of range falls back to balanced without writing anything.
 */
#include "ClanktideCore/Machines/GraphicsQuality.hpp"

#include "ClanktideCore/Model/Enumeration.hpp"
#include "Platform/Storage/UserDefaults.hpp"

namespace clanktide {

using platform::storage::UserDefaults;

namespace {

// One store object for the process; it notices a file rewritten behind its back by itself.
UserDefaults& standardStore()
{
    static UserDefaults store = UserDefaults::standard();
    return store;
}

} // namespace

std::optional<GraphicsQuality> GraphicsQuality::fromRawValue(std::int64_t raw)
{
    // Checked at 64 bits before the cast to the 8-bit Value, where 256 would otherwise wrap to 0
    // and pass as performance.
    if (raw < 0 || raw >= static_cast<std::int64_t>(count)) return std::nullopt;
    return GraphicsQuality{static_cast<Value>(raw)};
}

const std::array<GraphicsQuality, GraphicsQuality::count>& GraphicsQuality::allCases()
{
    static constexpr auto cases = Enumeration::allCases<GraphicsQuality>();
    return cases;
}

std::string_view GraphicsQuality::title() const
{
    switch (value_) {
    case performance:
        return "Performance";
    case balanced:
        return "Balanced";
    case high:
        return "High";
    }
    // Reached only by a value outside the three enumerators, such as one made by a cast.
    return "Balanced";
}

GraphicsQuality GraphicsQuality::selected() { return selected(standardStore()); }

GraphicsQuality GraphicsQuality::selected(const UserDefaults& store)
{
    const std::optional<std::int64_t> raw = store.integer(defaultsKey);
    if (!raw) return balanced;
    return fromRawValue(*raw).value_or(balanced);
}

void GraphicsQuality::setSelected(GraphicsQuality quality) { setSelected(quality, standardStore()); }

void GraphicsQuality::setSelected(GraphicsQuality quality, UserDefaults& store)
{
    store.set(defaultsKey, std::int64_t{quality.rawValue()});
}

} // namespace clanktide
