#pragma once

#include "ClanktideCore/Model/Match/HUDMatchPhase.hpp"
#include "ClanktideCore/Model/Match/HUDMechanicsEvent.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace clanktide {

// What the HUD remembers between snapshots: the centred announcement (countdown digit, "GO", the
// result) with its winner, and each side's current mechanics call-out. All timing is match time,
// so everything freezes while the match clock stands still. Resets itself at a new round.
struct HUDPresentationState {
    static constexpr double calloutLife = 1.5;
    static constexpr double goLife = 0.6;
    static constexpr int highestCountdownDigit = 3;

    std::optional<std::uint64_t> roundID;
    std::optional<HUDMatchPhase> previousPhase;
    std::optional<double> goStartedAt;
    std::unordered_set<std::uint64_t> seenEvents;
    std::optional<HUDMechanicsEvent> playerEvent;
    std::optional<HUDMechanicsEvent> opponentEvent;
    std::string announcement;
    std::string announcementDetail;
    std::optional<HUDCombatantSlot> winner;

    // Advances by one snapshot. A steady frame allocates nothing: the seen set and the sort
    // scratch keep their storage for the round.
    void update(const HUDSnapshot& snapshot);

private:
    std::vector<const HUDMechanicsEvent*> order_;
};

} // namespace clanktide
