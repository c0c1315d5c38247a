/*
 * Derives the centred announcement and the per-side call-outs from a stream of match snapshots.
 * One update first settles which round it is in, then takes in new events, expires old ones, and
 * rebuilds the announcement from the current phase. The order matters: the event filter reads the
 * round id set at the start, and the "GO" start time set there is read in the fight case.
 */
#include "ClanktideCore/Screens/HUDPresentationState.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

namespace {

// A negative age, from an event ahead of the clock, counts as not alive, and so does NaN because
// both comparisons fail.
bool alive(double age) { return age >= 0 && age < HUDPresentationState::calloutLife; }

} // namespace

void HUDPresentationState::update(const HUDSnapshot& s)
{
    const double now = s.matchSimulationTime;

    // 1–2. A new round forgets everything; a countdown followed by a fight starts "GO".
    if (!roundID || *roundID != s.mechanicsRoundID) {
        roundID = s.mechanicsRoundID;
        seenEvents.clear();
        playerEvent.reset();
        opponentEvent.reset();
        previousPhase.reset();
        goStartedAt.reset();
    } else if (previousPhase == HUDMatchPhase::countdown && s.matchPhase == HUDMatchPhase::fight) {
        if (std::isfinite(now)) goStartedAt = now;
    }
    previousPhase = s.matchPhase;

    // 3. New call-outs, oldest first; on equal times the larger id comes later and wins.
    order_.clear();
    // These pointers lead into the snapshot's own events, so they are good for this call and must
    // not be read after it.
    for (const HUDMechanicsEvent& e : s.mechanicsEvents)
        if (e.roundID == *roundID) order_.push_back(&e);
    std::sort(order_.begin(), order_.end(), [](const HUDMechanicsEvent* a, const HUDMechanicsEvent* b) {
        if (a->simulationTime != b->simulationTime) return a->simulationTime < b->simulationTime;
        return a->id < b->id;
    });
    for (const HUDMechanicsEvent* e : order_) {
        // An id is spent on first sight, before its age is tested, so an event repeated in later
        // snapshots does not start its call-out again.
        if (!seenEvents.insert(e->id).second) continue;
        if (!alive(now - e->simulationTime)) continue;
        auto& side = e->slot == HUDCombatantSlot::player ? playerEvent : opponentEvent;
        // With the sorted order, >= lets the later of two events with equal times replace the
        // earlier one.
        if (!side || e->simulationTime >= side->simulationTime) side = *e;
    }

    // 4. Expiry.
    if (playerEvent && !alive(now - playerEvent->simulationTime)) playerEvent.reset();
    if (opponentEvent && !alive(now - opponentEvent->simulationTime)) opponentEvent.reset();

    // 5–6. The announcement of the phase.
    announcement.clear();
    announcementDetail.clear();
    winner.reset();
    switch (s.matchPhase) {
    case HUDMatchPhase::countdown: {
        goStartedAt.reset();
        double remaining = s.countdownSecondsRemaining;
        if (std::isfinite(remaining) && remaining > 0) {
            // Rounds up and caps before the cast: 2.3 shows 3, 0.4 shows 1, and 10 stays at 3
            // until the count gets there.
            int digit = int(std::min(std::ceil(remaining), double(highestCountdownDigit)));
            announcement = std::to_string(digit);
            announcementDetail = "GET READY";
        }
        break;
    }
    case HUDMatchPhase::fight:
        // Once this fails the start time is dropped, so "GO" does not return if the clock later
        // steps back into the window.
        if (goStartedAt && std::isfinite(now) && now >= *goStartedAt && now - *goStartedAt < goLife)
            announcement = "GO";
        else
            goStartedAt.reset();
        break;
    case HUDMatchPhase::result: {
        goStartedAt.reset();
        // A result phase without a result leaves the announcement and the winner empty.
        if (!s.matchResult) break;
        if (s.matchResult->kind == HUDMatchResult::Kind::draw) {
            announcement = "DRAW";
            break;
        }
        HUDCombatantSlot side = s.matchResult->slot;
        const std::string& name = side == HUDCombatantSlot::player ? s.playerName : s.opponentName;
        winner = side;
        if (s.matchFinishReason == HUDMatchFinishReason::knockout) {
            announcement = "KNOCKOUT";
            announcementDetail.assign(name);
        } else if (s.matchFinishReason == HUDMatchFinishReason::timeLimit) {
            announcement = "TIME";
            announcementDetail.assign(name).append(" WINS ON DAMAGE");
        } else {
            announcement = "WINS";
            announcementDetail.assign(name);
        }
        break;
    }
    }
}

} // namespace clanktide
