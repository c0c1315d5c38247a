/*
 * Answers what a machine is called, what it carries and which key picks it, from constant tables
 * that run parallel to the enumeration. A kind's place in the declaration is its index into them,
 * so ids, gears and spinner flags have to be reordered together with it. Looking up an unknown id
 * or key gives nothing.
 */
#include "ClanktideCore/Model/Catalog/BotKind.hpp"

#include "ClanktideCore/Model/Enumeration.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "Platform/Shell/KeyCodes.hpp"

namespace clanktide {

namespace {

// A list longer than count does not compile, but a shorter one does and leaves empty ids at the
// end.
constexpr std::array<std::string_view, BotKind::count> ids{
    "kilnjaw",  "slagbar", "keel",      "dropforge", "wedge",     "brasscap", "triarch",   "redshift",
    "splitjaw", "rivet",   "jackknife", "mandible",  "sawbridge", "compass",  "razorwake",
};

// Number keys of the legacy machines, in declaration order; blueprint machines have none.
namespace KeyCode = platform::shell::KeyCode;
constexpr std::array<std::uint16_t, 5> numberKeys{
    KeyCode::digit1, KeyCode::digit2, KeyCode::digit3, KeyCode::digit4, KeyCode::digit5,
};

using enum BattleGear::Value;
constexpr std::array<BattleGear, BotKind::count> gears{
    drone, missiles, hook, weight, oil, shock, shock, missiles, flame, flame, net, malware, saw, flame, laser,
};

// Drums, bars and disks spin; hammers, wedges and the stroke mechanisms (plate, jaws, the saws'
// committed arc) do not.
constexpr std::array<bool, BotKind::count> continuousSpinners{
    true, true, true, false, false, true, true, true, true, true, false, false, false, true, true,
};

} // namespace

std::string_view BotKind::rawValue() const { return ids[index()]; }

std::optional<BotKind> BotKind::fromRawValue(std::string_view id)
{
    return Enumeration::fromRawValue<BotKind>(id);
}

const std::array<BotKind, BotKind::count>& BotKind::allCases()
{
    static constexpr auto cases = Enumeration::allCases<BotKind>();
    return cases;
}

std::optional<BotKind> BotKind::from(std::uint16_t numberKey)
{
    // The size test has to come first: numberKeys has five entries, while index() runs up to 14.
    // Digit 3 matches at index 2 and gives keel.
    for (BotKind kind : allCases())
        if (kind.index() < numberKeys.size() && numberKeys[kind.index()] == numberKey) return kind;
    return std::nullopt;
}

BattleGear BotKind::gear() const { return gears[index()]; }

bool BotKind::continuousSpinner() const { return continuousSpinners[index()]; }

} // namespace clanktide
