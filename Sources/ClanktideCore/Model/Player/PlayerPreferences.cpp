/*
 * Maps each preference to one key of the store, shared by its getter and setter, and supplies the
 * fallback when a read finds nothing usable.
 */
#include "ClanktideCore/Model/Player/PlayerPreferences.hpp"

namespace clanktide {

namespace {

// Changing a key's text orphans what is already stored under it, and reads then return the
// fallback.
constexpr std::string_view selectedBotKey = "selectedBot";
constexpr std::string_view windowedKey = "windowed";
constexpr std::string_view preferredFinishKey = "preferredFinishID";

} // namespace

PlayerPreferences::PlayerPreferences() : defaults_(suiteName) {}

PlayerPreferences::PlayerPreferences(platform::storage::UserDefaults defaults)
    : defaults_(std::move(defaults))
{
}

BotSelection PlayerPreferences::selectedBot() const
{
    // Both a missing string and an unknown id end at the fallback; the stored id is left as it
    // was.
    if (auto id = defaults_.string(selectedBotKey))
        if (auto selection = BotSelection::fromRawValue(*id)) return *selection;
    return BotSelection::kilnjaw;
}

void PlayerPreferences::setSelectedBot(BotSelection selection)
{
    defaults_.set(selectedBotKey, selection.rawValue());
}

bool PlayerPreferences::windowed() const { return defaults_.boolean(windowedKey).value_or(false); }

void PlayerPreferences::setWindowed(bool windowed) { defaults_.set(windowedKey, windowed); }

std::optional<std::string> PlayerPreferences::preferredFinishID() const
{
    return defaults_.string(preferredFinishKey);
}

void PlayerPreferences::setPreferredFinishID(std::optional<std::string_view> finishID)
{
    // Removing the key makes a later read return none rather than an empty string.
    if (finishID)
        defaults_.set(preferredFinishKey, *finishID);
    else
        defaults_.remove(preferredFinishKey);
}

} // namespace clanktide
