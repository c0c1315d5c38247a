#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/HUDMatchResult.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace clanktide {

// A run of three bouts against fixed rivals with one machine. The host holds it; the match only
// knows that a bout is being fought.
class ArenaCircuit {
public:
    struct Bout {
        BotSelection rival;
        // The one-line hint the host shows.
        std::string_view tip;
    };
    static constexpr int boutCount = 3;

    explicit ArenaCircuit(BotSelection machine) : machine_(machine) {}

    static const std::array<Bout, boutCount>& bouts();

    BotSelection machine() const { return machine_; }
    // The current bout, 0 … 2.
    int index() const { return index_; }
    const Bout& bout() const { return bouts()[std::size_t(index_)]; }
    // None at the third bout.
    std::optional<Bout> next() const;
    // Only a win moves on, and never past the third bout.
    void advance(HUDMatchResult after);

    friend bool operator==(const ArenaCircuit&, const ArenaCircuit&) = default;

private:
    BotSelection machine_;
    int index_ = 0;
};

} // namespace clanktide
