/*
 * Feeds snapshots to HUDPresentationState and checks what it decides to show: countdown digits,
 * "GO", per-side callouts and the match result. The state remembers the round, the previous phase,
 * when "GO" began and which events it has seen, so the outcome depends on the order of updates as
 * well as on the latest snapshot. Timing is driven by the match time inside the snapshots, never
 * by a real clock, which is why repeating a time acts as a pause. A change of round discards what
 * was remembered.
 */
#include "ClanktideCore/Screens/HUDPresentationState.hpp"

#include "HUDTestSnapshots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace clanktide {
namespace {

using namespace hud_testing;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(HUDPresentationState, CountdownDigits)
{
    // Remaining time rounds up and is capped at 3, so 3.7 shows "3" rather than "4", and 2.0 shows
    // "2". Zero, negative and non-finite values announce nothing.
    struct Case {
        double remaining;
        const char* announced;
    } cases[] = {{3.7, "3"}, {2.4, "3"}, {2.0, "2"}, {0.2, "1"},
                 {0, ""},    {-1, ""},   {nan, ""},  {std::numeric_limits<double>::infinity(), ""}};
    for (const Case& c : cases) {
        HUDPresentationState state;
        state.update(countdown(0, c.remaining));
        EXPECT_EQ(state.announcement, c.announced) << c.remaining;
        // Tests the first character of the expected text: the detail line must be present exactly
        // when a digit is.
        EXPECT_EQ(state.announcementDetail, *c.announced ? "GET READY" : "") << c.remaining;
        EXPECT_FALSE(state.winner);
    }
}

// What is announced at each snapshot of a sequence.
std::vector<std::string> announcements(const std::vector<HUDSnapshot>& sequence)
{
    // One state lives through the whole sequence, because "GO" depends on the phase seen in the
    // previous update. The announcement is saved after each step since the next update may replace
    // it.
    HUDPresentationState state;
    std::vector<std::string> out;
    for (const HUDSnapshot& s : sequence) {
        state.update(s);
        out.push_back(state.announcement);
    }
    return out;
}

TEST(HUDPresentationState, GoFollowsACountdownOfTheSameRoundFor0_6Seconds)
{
    using V = std::vector<std::string>;
    // Countdown then fight: "GO" while 0 ≤ age < 0.6, then gone for good.
    EXPECT_EQ(announcements({countdown(2.9, 0.1), snapshot(3), snapshot(3.3), snapshot(3.59), snapshot(3.6),
                             snapshot(3.2)}),
              (V{"1", "GO", "GO", "GO", "", ""}));
    // Frozen match time keeps it exactly as it is.
    EXPECT_EQ(announcements({countdown(2.9, 0.1), snapshot(3), snapshot(3), snapshot(3), snapshot(3)}),
              (V{"1", "GO", "GO", "GO", "GO"}));
    // A round whose first snapshot is already the fight shows none, nor does a countdown of
    // another round.
    EXPECT_EQ(announcements({snapshot(0), snapshot(0.1)}), (V{"", ""}));
    // The phases change just as in the first sequence, so only the differing round ids, 1 and then
    // 2, keep "GO" from starting.
    EXPECT_EQ(announcements({countdown(2.9, 0.1, 1), snapshot(3, HUDMatchPhase::fight, 2)}), (V{"1", ""}));
    // A non-finite time starts nothing.
    EXPECT_EQ(announcements({countdown(2.9, 0.1), snapshot(nan), snapshot(3)}), (V{"1", "", ""}));
}

TEST(HUDPresentationState, CalloutsPerSide)
{
    // Ids are compared per side after the last frame. Within a side the later event time wins, and
    // the id only breaks ties. An event is taken up at most once, and only while younger than 1.5
    // s: one from 8.5 first seen at 10 is exactly too old.
    struct Case {
        const char* name;
        std::vector<std::vector<HUDMechanicsEvent>> frames; // one list per snapshot, 0.1 s apart from 10
        std::optional<std::uint64_t> player, opponent;      // shown after the last
    } cases[] = {
        {"new event shown", {{event(1, 10)}}, 1, std::nullopt},
        {"equal times: larger id wins", {{event(5, 10), event(4, 10)}}, 5, std::nullopt},
        {"later time wins regardless of id", {{event(7, 9.9), event(3, 10)}}, 3, std::nullopt},
        {"sides apart", {{event(1, 10), event(2, 10, HUDCombatantSlot::opponent)}}, 1, 2},
        {"future event recorded, not shown",
         {{event(1, 10.5)}, {event(1, 10.5)}},
         std::nullopt,
         std::nullopt},
        {"first seen at 1.5 s never shown", {{event(1, 8.5)}}, std::nullopt, std::nullopt},
        {"other round ignored",
         {{event(1, 10, HUDCombatantSlot::player, HUDMechanicsEventKind::flipped, 9)}},
         std::nullopt,
         std::nullopt},
        {"seen event not taken again after a newer one",
         {{event(1, 10)}, {event(1, 10), event(2, 10.05)}},
         2,
         std::nullopt},
        {"older new event does not replace a newer shown one",
         {{event(2, 10)}, {event(2, 10), event(3, 9.9)}},
         2,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HUDPresentationState state;
        double t = 10;
        // A fresh state sees the frames at 10, 10.1 and so on. In the last row event 3 is only 0.2
        // s old at 10.1, so it is rejected for being older than the shown event 2, not for having
        // expired.
        for (const auto& events : c.frames) {
            HUDSnapshot s = snapshot(t);
            s.mechanicsEvents = events;
            state.update(s);
            t += 0.1;
        }
        // Reduces the shown event to its id, keeping "nothing shown" as an empty optional so that
        // it compares directly with the table.
        EXPECT_EQ(state.playerEvent ? std::optional(state.playerEvent->id) : std::nullopt, c.player);
        EXPECT_EQ(state.opponentEvent ? std::optional(state.opponentEvent->id) : std::nullopt, c.opponent);
    }
}

TEST(HUDPresentationState, CalloutExpiresAfter1_5SecondsAndFreezesWithTheClock)
{
    HUDPresentationState state;
    // The same snapshot is reused with only its time changed, so event 1 is reported again on
    // every update. That must not restart its 1.5 s.
    HUDSnapshot s = snapshot(10);
    s.mechanicsEvents = {event(1, 10)};
    state.update(s);
    s.matchSimulationTime = 11.49;
    state.update(s);
    ASSERT_TRUE(state.playerEvent);
    state.update(s); // paused: same time, still shown
    ASSERT_TRUE(state.playerEvent);
    s.matchSimulationTime = 11.5;
    state.update(s);
    EXPECT_FALSE(state.playerEvent);
    // The id outlives the callout. Without it, the event still listed in the snapshot could be
    // mistaken for a new one.
    EXPECT_TRUE(state.seenEvents.contains(1));
}

TEST(HUDPresentationState, ResultTable)
{
    // A result is required before anything is announced, so a reason alone leaves both texts
    // blank. A draw ignores the reason and has no winner. With a winner, the reason picks the
    // wording, and a missing reason falls back to "WINS" with the name.
    struct Case {
        std::optional<HUDMatchResult> result;
        std::optional<HUDMatchFinishReason> reason;
        const char* announcement;
        const char* detail;
        std::optional<HUDCombatantSlot> winner;
    } cases[] = {
        {HUDMatchResult::draw(), HUDMatchFinishReason::knockout, "DRAW", "", std::nullopt},
        {HUDMatchResult::draw(), std::nullopt, "DRAW", "", std::nullopt},
        {HUDMatchResult::winner(HUDCombatantSlot::player), HUDMatchFinishReason::knockout, "KNOCKOUT",
         "KILNJAW", HUDCombatantSlot::player},
        {HUDMatchResult::winner(HUDCombatantSlot::opponent), HUDMatchFinishReason::timeLimit, "TIME",
         "SLAGBAR WINS ON DAMAGE", HUDCombatantSlot::opponent},
        {HUDMatchResult::winner(HUDCombatantSlot::opponent), std::nullopt, "WINS", "SLAGBAR",
         HUDCombatantSlot::opponent},
        {std::nullopt, HUDMatchFinishReason::knockout, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        HUDPresentationState state;
        HUDSnapshot s = snapshot(50, HUDMatchPhase::result);
        s.matchResult = c.result;
        s.matchFinishReason = c.reason;
        state.update(s);
        EXPECT_EQ(state.announcement, c.announcement);
        EXPECT_EQ(state.announcementDetail, c.detail);
        EXPECT_EQ(state.winner, c.winner);
    }
}

TEST(HUDPresentationState, NewRoundResetsEverything)
{
    HUDPresentationState state;
    state.update(countdown(2.9, 0.1, 1));
    HUDSnapshot s = snapshot(3, HUDMatchPhase::fight, 1);
    s.mechanicsEvents = {event(1, 3), event(2, 3, HUDCombatantSlot::opponent)};
    state.update(s);
    // Makes sure there is something to clear; otherwise the checks after the round change would
    // pass without proving anything.
    ASSERT_EQ(state.announcement, "GO");
    ASSERT_TRUE(state.playerEvent && state.opponentEvent);

    // At 3.1 "GO" would be only 0.1 s old and both callouts well within their 1.5 s, so their
    // disappearance can come only from the new round id, not from expiry.
    state.update(snapshot(3.1, HUDMatchPhase::fight, 2));
    EXPECT_EQ(state.roundID, 2u);
    EXPECT_TRUE(state.seenEvents.empty());
    EXPECT_FALSE(state.playerEvent || state.opponentEvent || state.goStartedAt);
    // The reset happens before the snapshot is processed, so the phase remembered afterwards is
    // that of the new round's first snapshot.
    EXPECT_EQ(state.previousPhase, HUDMatchPhase::fight);
    EXPECT_EQ(state.announcement, "");
}

} // namespace
} // namespace clanktide
