/*
 * Checks how match state turns into the text and numbers of the HUD. Most tests stage a state by
 * writing straight into the match, take a snapshot without running a frame, and compare it with
 * the expected line. The status tests are tables whose rows pin wording, rounding and which
 * message wins when several apply. Two helpers, specialStatus and hudSystems, are also called
 * directly, without a match around them.
 */
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using clanktide::testing::RecordedMatch;

namespace {

// Takes the fixture's fight options and changes just the player's machine, so the table tests can
// vary the bot and keep the rest equal.
HeadlessMatch::Options playing(BotKind player)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.player = player;
    return options;
}

} // namespace

TEST(HUDSnapshot, AFreshRound)
{
    RecordedMatch m;
    // This event is emitted before the reset on purpose: the empty list below then shows that
    // resetSim discards it.
    emitHUD(m.match(), HUDMechanicsEventKind::flipped, CombatantSlot::opponent, std::nullopt, std::nullopt);
    m.scene().resetSim(false);
    HUDSnapshot hud = m.scene().hudSnapshot();
    EXPECT_TRUE(hud.mechanicsEvents.empty());
    EXPECT_FALSE(hud.matchResult.has_value());
    EXPECT_FALSE(hud.matchFinishReason.has_value());
    EXPECT_EQ(hud.playerMaxHP, 100);
    EXPECT_EQ(hud.opponentMaxHP, 100);
    EXPECT_EQ(hud.playerName, "KILNJAW");
    EXPECT_EQ(hud.attackStatus, "WEAPON READY");
    // The first event after the reset must get id 1, although one was already emitted before it,
    // so ids start over with the round.
    emitHUD(m.match(), HUDMechanicsEventKind::wheelFailed, CombatantSlot::player, "wheel-0", {{3, 4}});
    hud = m.scene().hudSnapshot();
    ASSERT_EQ(hud.mechanicsEvents.size(), 1u);
    EXPECT_EQ(hud.mechanicsEvents[0].id, 1u);
    EXPECT_EQ(hud.mechanicsEvents[0].roundID, m.state().match.mechanicsRoundID);
    EXPECT_EQ(hud.mechanicsEvents[0].componentID, "wheel-0");
}

TEST(HUDSnapshot, ExactlyTheNewest64EventsRemain)
{
    RecordedMatch m;
    // One more than the list holds: ids 1 to 65 are handed out and id 1 is pushed out, leaving 2
    // to 65.
    for (int i = 0; i < 65; ++i)
        emitHUD(m.match(), HUDMechanicsEventKind::flipped, CombatantSlot::player, std::nullopt, std::nullopt);
    // This is a reference into the live state, so the checks after the second loop see the new
    // events without fetching the list again.
    const auto& events = m.state().combat.hudMechanicsEvents;
    ASSERT_EQ(events.size(), 64u);
    EXPECT_EQ(events.front().id, 2u);
    EXPECT_EQ(events.back().id, 65u);
    // Now 165 events have been emitted in all, and the oldest of the 64 kept is 165 - 64 + 1 =
    // 102.
    for (int i = 0; i < 100; ++i)
        emitHUD(m.match(), HUDMechanicsEventKind::flipped, CombatantSlot::player, std::nullopt, std::nullopt);
    EXPECT_EQ(events.size(), 64u);
    EXPECT_EQ(events.front().id, 102u);
}

TEST(HUDSnapshot, AttackStatus)
{
    // One row: the bot to play, the changes to make to a new match, and the attack line that must
    // result.
    struct Case {
        const char* expected;
        BotKind player;
        std::function<void(RecordedMatch&)> stage;
    };
    // The rows fix priorities as well as wording. For dropforge, a hammerPhase of 0.04 still reads
    // as a committed strike, while 0.25 already reads as active, so the switch lies somewhere
    // between the two.
    const Case cases[] = {
        {"WEAPON READY", BotKind::kilnjaw, [](RecordedMatch&) {}},
        {"WEAPON DISABLED", BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // Both flags are set to show that a failed primary outranks an interrupted one. With
             // the interruption alone the line would ask for a restart.
             m.match().systems(CombatantSlot::player).primaryFailed = true;
             m.state().input.primaryInterrupted = true;
         }},
        {"DRIVE INTO ARMOR", BotKind::wedge,
         [](RecordedMatch& m) {
             // The wedge keeps its ramming line even with primaryFailed set, so the failure must
             // not be reported for this bot.
             m.match().systems(CombatantSlot::player).primaryFailed = true;
             m.match().player().attacking = true;
         }},
        {"HIT \u00b7 SPACE TO RESTART", BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // An interruption wins over attacking, which would otherwise give SPINNING UP as in
             // the row further down.
             m.state().input.primaryInterrupted = true;
             m.match().player().attacking = true;
         }},
        {"STRIKE COMMITTED", BotKind::dropforge,
         [](RecordedMatch& m) { m.match().player().hammerPhase = 0.04; }},
        {"WEAPON ACTIVE", BotKind::dropforge,
         [](RecordedMatch& m) { m.match().player().hammerPhase = 0.25; }},
        {"SPINNING UP", BotKind::kilnjaw, [](RecordedMatch& m) { m.match().player().attacking = true; }},
        {"SPINNING UP", BotKind::kilnjaw,
         [](RecordedMatch& m) {
             m.match().player().attacking = true;
             m.match().player().hammerPhase = 0.3; // a spinner has no committed stroke
         }},
    };
    for (const Case& c : cases) {
        // Each row gets its own match, so no flag set by one stage can leak into the next.
        RecordedMatch m(playing(c.player));
        c.stage(m);
        EXPECT_EQ(m.scene().hudSnapshot().attackStatus, c.expected);
    }
}

TEST(HUDSnapshot, SpecialStatus)
{
    using G = BattleGear;
    // Here ready is an absolute deadline on the simulation clock, compared with the fixed time 10
    // passed in the loop below. The seconds in active are a remaining time instead: 11.3 gives
    // 12s, not the 2s that a deadline of 11.3 would give.
    struct Case {
        const char* expected;
        BattleGear gear;
        double ready;
        std::optional<PlayerGearLine> active;
    };
    // Seconds are rounded up, so a wait never shows as 0s: 10.2 - 10 leaves 0.2 and reads 1s, 14.5
    // - 10 reads 5s, and 2.01 reads 3s. Missiles show their cooldown even with an active line. The
    // hook does so too until its last flag is true. The saw shows contact time to one decimal,
    // 2.26 becoming 2.3.
    const Case cases[] = {
        {"PRESS E  \u00b7  ATTACK DRONE", G::drone, 10, std::nullopt},
        {"PRESS E  \u00b7  ATTACK DRONE", G::drone, 3, std::nullopt}, // the deadline lies in the past
        {"1s  \u00b7  ATTACK DRONE", G::drone, 10.2, std::nullopt},
        {"5s  \u00b7  TWIN MISSILES", G::missiles, 14.5, std::nullopt},
        {"ATTACK DRONE  12s ACTIVE", G::drone, 14, PlayerGearLine{G::drone, 11.3}},
        {"OIL SLICK  3s ACTIVE", G::oil, 14, PlayerGearLine{G::oil, 2.01}},
        {"5s  \u00b7  TWIN MISSILES", G::missiles, 14.5, PlayerGearLine{G::missiles, 1.5}},
        {"2s  \u00b7  REEL HARPOON", G::hook, 11.5, PlayerGearLine{G::hook, 4, 0, false}},
        {"REEL HARPOON  4s ACTIVE", G::hook, 11.5, PlayerGearLine{G::hook, 4, 0, true}},
        {"SAW CONTACT  2.3 / 4.5s", G::saw, 20, PlayerGearLine{G::saw, 3, 2.26}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(specialStatus(c.gear, c.ready, 10, c.active), c.expected);

    RecordedMatch m; // kilnjaw carries the drone
    // The same rounding is checked through a whole snapshot: 0.2 s left must read 1s.
    m.match().condition(CombatantSlot::player).ready = m.state().match.simTime + 0.2;
    EXPECT_EQ(m.scene().hudSnapshot().specialStatus, "1s  \u00b7  ATTACK DRONE");
}

TEST(HUDSnapshot, PlayerAndOpponentConditions)
{
    // The stage receives the current time because the conditions are stored as absolute deadlines.
    // An expected nullopt means that the HUD shows no condition line at all.
    struct Case {
        const char* name;
        BotKind player;
        std::function<void(RecordedMatch&, double now)> stage;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", BotKind::kilnjaw, [](RecordedMatch&, double) {}, std::nullopt},
        {"a latched spinner", BotKind::kilnjaw,
         [](RecordedMatch& m, double) { m.state().input.primaryLatched = true; }, "ROTOR ON"},
        {"a latched stroke machine", BotKind::dropforge,
         [](RecordedMatch& m, double) { m.state().input.primaryLatched = true; }, "AUTO CYCLE"},
        {"latched with a failed primary", BotKind::kilnjaw,
         [](RecordedMatch& m, double) {
             // A latch is not reported once the primary has failed, so the row expects no line
             // where ROTOR ON would otherwise stand.
             m.state().input.primaryLatched = true;
             m.match().systems(CombatantSlot::player).primaryFailed = true;
         },
         std::nullopt},
        {"interrupted and tangled", BotKind::kilnjaw,
         [](RecordedMatch& m, double now) {
             // The net has 3 s left, yet the rearm prompt wins over it.
             m.state().input.primaryInterrupted = true;
             m.match().condition(CombatantSlot::player).net = now + 3;
         },
         "SPACE TO REARM"},
        {"interrupted and hooked", BotKind::kilnjaw,
         [](RecordedMatch& m, double now) {
             // Being reeled in does outrank the rearm prompt, unlike the net above. The 2.5 s left
             // are rounded up to 3s.
             m.state().input.primaryInterrupted = true;
             m.match().condition(CombatantSlot::player).reeled = now + 2.5;
         },
         "HOOKED 3s"},
        {"interrupted with a failed primary", BotKind::kilnjaw,
         [](RecordedMatch& m, double) {
             // A failed primary silences the rearm prompt, as it silences the latch.
             m.state().input.primaryInterrupted = true;
             m.match().systems(CombatantSlot::player).primaryFailed = true;
         },
         std::nullopt},
        {"a notice over the latch", BotKind::kilnjaw,
         [](RecordedMatch& m, double now) {
             m.state().input.primaryLatched = true;
             m.state().pickup.pickupNotice = MatchState::PickupNotice{"SHIELD ACTIVE", now + 1};
         },
         "SHIELD ACTIVE"},
        {"a notice hidden by OVERDRIVE", BotKind::kilnjaw,
         [](RecordedMatch& m, double now) {
             // Both would be visible at this moment. The power line wins and counts its own 8 s,
             // not the 1.8 s of the notice.
             m.match().condition(CombatantSlot::player).power = now + 8;
             m.state().pickup.pickupNotice = MatchState::PickupNotice{"POWER PACK ACTIVE", now + 1.8};
         },
         "OVERDRIVE 8s"},
        {"a notice run out", BotKind::kilnjaw,
         [](RecordedMatch& m, double now) {
             // The deadline equals the current time, which pins the boundary: a notice is already
             // over at its deadline.
             m.state().pickup.pickupNotice = MatchState::PickupNotice{"SHIELD ACTIVE", now};
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        RecordedMatch m(playing(c.player));
        // The clock must be set before the stage runs, since the stage adds its durations to the
        // same value of 10.
        m.state().match.simTime = 10;
        c.stage(m, 10);
        EXPECT_EQ(m.scene().hudSnapshot().playerCondition, c.expected) << c.name;
    }

    RecordedMatch m;
    m.state().match.simTime = 10;
    // The opponent's deadline of 12 at time 10 gives 2s, while the player's latch shows on its own
    // line, so the two conditions do not mix.
    m.match().condition(CombatantSlot::opponent).off = 12;
    m.state().input.primaryLatched = true;
    const HUDSnapshot hud = m.scene().hudSnapshot();
    EXPECT_EQ(hud.opponentCondition, "OFFLINE 2s");
    EXPECT_EQ(hud.playerCondition, "ROTOR ON");
}

TEST(HUDSnapshot, Systems)
{
    CombatantSystemsState kilnjaw(BotKind::kilnjaw);
    HUDCombatantSystems systems = hudSystems(kilnjaw);
    EXPECT_GT(systems.installedWheelCount, 0);
    EXPECT_EQ(systems.failedWheelCount, 0);
    EXPECT_FALSE(systems.isAirborne);
    EXPECT_FALSE(systems.flame.has_value()) << "no flame port";
    // Kept for comparison after the damage: a wheel that has come off still counts as installed.
    const int wheels = systems.installedWheelCount;

    const auto wheelIDs = kilnjaw.wheels();
    // One wheel is jammed and another detached. Both count as failed, giving 2, but just the
    // second counts as detached, giving 1.
    kilnjaw.accept(wheelIDs[0].id, CombatantSystemsState::wheelJammedDose, 0);
    kilnjaw.accept(wheelIDs[1].id, CombatantSystemsState::wheelDetachedDose, 0);
    kilnjaw.flight.verticalVelocity = 3;
    systems = hudSystems(kilnjaw);
    EXPECT_EQ(systems.installedWheelCount, wheels);
    EXPECT_EQ(systems.failedWheelCount, 2);
    EXPECT_EQ(systems.detachedWheelCount, 1);
    EXPECT_TRUE(systems.isAirborne);

    CombatantSystemsState wedge(BotKind::wedge);
    // The wedge never reports a disabled primary here, although the same flag disables the
    // slagbar's below. This matches the wedge's attack line, which ignores the flag too.
    wedge.primaryFailed = true;
    EXPECT_FALSE(hudSystems(wedge).primaryDisabled);
    CombatantSystemsState slagbar(BotKind::slagbar);
    slagbar.primaryFailed = true;
    EXPECT_TRUE(hudSystems(slagbar).primaryDisabled);

    CombatantSystemsState splitjaw(BotKind::splitjaw);
    // A quarter of the profile's own capacity must come out as a fraction of 0.25, whatever the
    // capacity is.
    splitjaw.flame.fuelSeconds = splitjaw.flame.profile.capacity / 4;
    // A tank that is recharging still counts as operable. The jammed port further down is what
    // turns that off.
    splitjaw.flame.rechargeRemaining = 1.5;
    const HUDCombatantSystems flamer = hudSystems(splitjaw);
    ASSERT_TRUE(flamer.flame.has_value());
    EXPECT_DOUBLE_EQ(flamer.flame->fuelFraction, 0.25);
    EXPECT_TRUE(flamer.flame->isRecharging);
    EXPECT_TRUE(flamer.flame->isOperable);
    splitjaw.portJammed = true;
    EXPECT_FALSE(hudSystems(splitjaw).flame->isOperable);
}
