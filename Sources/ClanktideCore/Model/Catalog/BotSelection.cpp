/*
 * Wraps a machine kind and passes questions about it on: weapon and trade-off texts come from the
 * identity catalogue, the special's name and briefing from the kind's gear. An id that matches no
 * machine gives no selection.
 */
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"

namespace clanktide {

std::optional<BotSelection> BotSelection::fromRawValue(std::string_view id)
{
    if (auto kind = BotKind::fromRawValue(id)) return BotSelection{*kind};
    return std::nullopt;
}

std::string BotSelection::displayName() const
{
    std::string name{rawValue()};
    // Only ASCII a to z changes, whatever the locale, so "keel" becomes "KEEL".
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

const std::string& BotSelection::weaponName() const { return BotIdentity::of(kind).weaponName; }

const std::string& BotSelection::tradeoff() const { return BotIdentity::of(kind).specialty; }

std::string_view BotSelection::specialName() const { return kind.gear().rawValue(); }

std::string_view BotSelection::specialBriefing() const { return kind.gear().briefing(); }

const std::array<BotSelection, BotKind::count>& BotSelection::allCases()
{
    static const std::array<BotSelection, BotKind::count> cases = [] {
        std::array<BotSelection, BotKind::count> result{};
        const auto& kinds = BotKind::allCases();
        // The order is copied from BotKind, so index 2 is keel in both lists.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            result[i] = BotSelection{kinds[i]};
        return result;
    }();
    return cases;
}

} // namespace clanktide
