#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "Platform/Storage/UserDefaults.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace clanktide {

// The player's choices that outlive the process: the machine, the framed-window mode and the
// garage finish. Holds no copies: every read asks the store and every write goes straight to it,
// so two objects over the suite agree. A read never writes.
class PlayerPreferences {
public:
    static constexpr std::string_view suiteName = "game.clanktide.local-preferences.v1";

    PlayerPreferences();
    explicit PlayerPreferences(platform::storage::UserDefaults defaults);

    const platform::storage::UserDefaults& defaults() const { return defaults_; }

    // Kilnjaw unless a known machine id is stored.
    BotSelection selectedBot() const;
    void setSelectedBot(BotSelection selection);

    // False unless a boolean true is stored.
    bool windowed() const;
    void setWindowed(bool windowed);

    std::optional<std::string> preferredFinishID() const;
    // Nothing removes the stored finish.
    void setPreferredFinishID(std::optional<std::string_view> finishID);

private:
    platform::storage::UserDefaults defaults_;
};

} // namespace clanktide
