/*
 * Checks how a machine's damage state takes doses, reports the thresholds it crosses and carries
 * over to another machine. Doses enter through accept, with a component id and a phase, which
 * returns the transitions caused by that one hit; snapshot, wheels and the public fields then show
 * the result. Wheel damage lives in six shared bins that each machine maps to its own wheels, and
 * migrate relies on this when the kind changes. Several tests set fields such as flame.firing or
 * clampRemaining directly beforehand, so that side effects on them become visible.
 */
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace clanktide;

namespace {

using Transition = ComponentDamageEvent::Transition;
using Transitions = std::vector<ComponentTransition>;

// The suffix must bring its own leading dot, as in ".wheel.0".
std::string id(BotKind kind, std::string_view suffix)
{
    return std::string{kind.rawValue()} + std::string{suffix};
}

// The result refers into the vector passed in, so when that is a temporary it must be used within
// the same expression. The vector must not be empty, because a missing wheel falls back to its
// first element.
const WheelDamageSnapshot& wheel(const std::vector<WheelDamageSnapshot>& wheels, std::string_view wheelID)
{
    for (const WheelDamageSnapshot& w : wheels)
        if (w.id == wheelID) return w;
    // The fatal assertion macros work only in functions returning void, so the failure is recorded
    // and the test goes on.
    ADD_FAILURE() << "no wheel " << wheelID;
    return wheels.front();
}

bool isFlameMachine(BotKind kind)
{
    return kind == BotKind::splitjaw || kind == BotKind::rivet || kind == BotKind::compass;
}

} // namespace

TEST(CombatantSystemsState, FreshStateOfEveryMachineIsWhole)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(kind.rawValue());
        const CombatantSystemsState state(kind);
        const CombatantSystemsSnapshot view = state.snapshot(CombatantSlot::opponent);
        EXPECT_EQ(view.slot, CombatantSlot::opponent);
        EXPECT_EQ(view.wheels.size(), BotDamageGeometry::of(kind).wheels().size());
        for (const WheelDamageSnapshot& w : view.wheels) {
            EXPECT_EQ(w.dose, 0);
            EXPECT_EQ(w.condition, WheelCondition::healthy);
        }
        EXPECT_TRUE(view.primaryOperational);
        EXPECT_EQ(view.primaryPhaseRate, 1);
        EXPECT_FALSE(view.failedPhase);
        EXPECT_EQ(view.portAttached, isFlameMachine(kind));
        EXPECT_EQ(view.hostAttached, isFlameMachine(kind));
        EXPECT_EQ(view.portOperable, isFlameMachine(kind));
        // The tank starts full, and the check also covers machines without a flame, since forKind
        // yields a profile for them too.
        EXPECT_EQ(view.fuelSeconds, FlameProfile::forKind(kind).capacity);
        EXPECT_EQ(state.flight.gravity, ScalarFlight::designGravity);
        EXPECT_TRUE(view.detachedComponentIDs.empty());
    }
}

TEST(CombatantSystemsState, InvalidDosesChangeNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty componentID stands for a hit that struck no component.
    struct Row {
        std::optional<std::string> componentID;
        double dose;
    };
    const std::vector<Row> rows{
        {std::nullopt, 30},        {"kilnjaw.wheel.0", 0},
        {"kilnjaw.wheel.0", -5},   {"kilnjaw.wheel.0", inf},
        {"kilnjaw.wheel.0", -inf}, {"kilnjaw.wheel.0", nan},
        {"kilnjaw.wheel.9", 30},   {"kilnjaw.actuator.primary.bearing-left", 30}, // a zone, not a component
        {"kilnjaw.wheel.1", 30},                                                  // already detached below
    };
    CombatantSystemsState state(BotKind::kilnjaw);
    // A dose of 80 is past the detaching point, which readies wheel 1 for the last row.
    state.accept("kilnjaw.wheel.1", 80, 0);
    // With firing and the clamp set away from rest, a rejected dose that still stopped the flame
    // or released the clamp would show up in the comparison.
    state.flame.firing = true;
    state.clampRemaining = 1.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.componentID.value_or("(none)") + " " + std::to_string(row.dose));
        // Each row works on a fresh copy, so one row cannot affect the next. The comparison takes
        // in the whole state, and a NaN that got into a dose would fail it, because NaN never
        // equals itself.
        CombatantSystemsState copy = state;
        EXPECT_TRUE(copy.accept(row.componentID, row.dose, 0.4).empty());
        EXPECT_EQ(copy, state);
    }
}

TEST(CombatantSystemsState, WheelThresholdsAreCrossedOnceAndInOrder)
{
    // expected[i] holds the transitions returned by the hit doses[i], and an empty list means no
    // threshold was crossed.
    struct Row {
        std::vector<double> doses;
        std::vector<Transitions> expected;
    };
    const std::string w = "kilnjaw.wheel.2";
    // The third row fixes the limits at 24, 48 and 72: its running sums are 24, 48, 71.5 and 72,
    // and reaching a limit is enough to cross it. In the last row 47 is worn only, then 77 passes
    // two limits in one hit and reports both, lower one first.
    const std::vector<Row> rows{
        {{80, 10}, {{{w, Transition::worn}, {w, Transition::jammed}, {w, Transition::detached}}, {}}},
        {{20, 10}, {{}, {{w, Transition::worn}}}},
        {{24, 24, 23.5, 0.5},
         {{{w, Transition::worn}}, {{w, Transition::jammed}}, {}, {{w, Transition::detached}}}},
        {{47, 30}, {{{w, Transition::worn}}, {{w, Transition::jammed}, {w, Transition::detached}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doses.front());
        CombatantSystemsState state(BotKind::kilnjaw);
        for (std::size_t i = 0; i < row.doses.size(); ++i)
            EXPECT_EQ(state.accept(w, row.doses[i], 0), row.expected[i]) << "dose " << i;
    }

    CombatantSystemsState state(BotKind::kilnjaw);
    state.accept(w, 30, 0);
    EXPECT_EQ(wheel(state.wheels(), w).condition, WheelCondition::worn);
    state.accept(w, 20, 0);
    EXPECT_EQ(wheel(state.wheels(), w).condition, WheelCondition::jammed);
    state.accept(w, 30, 0);
    EXPECT_EQ(wheel(state.wheels(), w).condition, WheelCondition::detached);
    // The stored dose keeps the excess over 72, but once the wheel is detached further hits add
    // nothing.
    EXPECT_EQ(wheel(state.wheels(), w).dose, 80);
    EXPECT_TRUE(state.detachedComponentIDs.contains(w));
    EXPECT_TRUE(state.accept(w, 30, 0).empty());
}

TEST(CombatantSystemsState, PrimaryWearsThenSeizesAtTheRecordedPhase)
{
    CombatantSystemsState state(BotKind::splitjaw);
    const std::string primary = "splitjaw.actuator.primary";
    state.clampRemaining = 2;
    // Wear slows the phase rate but leaves the clamp running, and the phase 0.3 given with this
    // hit is not kept as the failed phase.
    EXPECT_EQ(state.accept(primary, 40, 0.3), (Transitions{{primary, Transition::worn}}));
    EXPECT_EQ(state.snapshot(CombatantSlot::player).primaryPhaseRate, CombatantSystemsState::wornPhaseRate);
    EXPECT_EQ(state.clampRemaining, 2);
    // The sum is now 80 and the actuator fails. The phase of this hit is stored both as the
    // current failed phase and under the machine's kind, and the clamp is released.
    EXPECT_EQ(state.accept(primary, 40, 1.2), (Transitions{{primary, Transition::failed}}));
    EXPECT_TRUE(state.primaryFailed);
    EXPECT_EQ(state.failedPhase, 1.2);
    EXPECT_EQ(state.failedPhases.at(BotKind::splitjaw), 1.2);
    EXPECT_EQ(state.clampRemaining, 0);
    EXPECT_FALSE(state.snapshot(CombatantSlot::player).primaryOperational);
    // A hit after failure is ignored, so its phase of 2.0 must not replace 1.2.
    EXPECT_TRUE(state.accept(primary, 40, 2.0).empty());
    EXPECT_EQ(state.failedPhase, 1.2);
    // The actuator never counts as detached.
    EXPECT_FALSE(state.detachedComponentIDs.contains(primary));

    // The passive lip cannot fail: even 500 leaves the dose at zero and the primary operational.
    CombatantSystemsState wedge(BotKind::wedge);
    EXPECT_TRUE(wedge.accept("wedge.primary.passive-wedge", 500, 0).empty());
    const CombatantSystemsSnapshot view = wedge.snapshot(CombatantSlot::player);
    EXPECT_TRUE(view.primaryOperational);
    EXPECT_EQ(view.primaryPhaseRate, 1);
    EXPECT_EQ(wedge.primaryDose, 0);
}

TEST(CombatantSystemsState, LosingTheFlameHost)
{
    CombatantSystemsState compass(BotKind::compass);
    // Wheel 2 gets damage beforehand to show that losing its support detaches it without altering
    // its dose.
    compass.accept("compass.wheel.2", 30, 0);
    compass.flame.firing = true;
    compass.flame.fuelSeconds = 2;
    // The host holds at 59 and detaches at 60, with no worn or jammed step in between.
    EXPECT_EQ(compass.accept("compass.armor.deck-left", 59, 0), Transitions{});
    // The order is fixed: the host, its port, then the supported wheels. The wheels report
    // supportLost, not detached, although their condition afterwards reads detached.
    EXPECT_EQ(compass.accept("compass.armor.deck-left", 1, 0),
              (Transitions{
                  {"compass.armor.deck-left", Transition::detached},
                  {"compass.secondary.flame", Transition::detached},
                  {"compass.wheel.0", Transition::supportLost},
                  {"compass.wheel.2", Transition::supportLost},
              }));
    const CombatantSystemsSnapshot view = compass.snapshot(CombatantSlot::player);
    EXPECT_EQ(wheel(view.wheels, "compass.wheel.0").condition, WheelCondition::detached);
    EXPECT_EQ(wheel(view.wheels, "compass.wheel.0").dose, 0);
    EXPECT_EQ(wheel(view.wheels, "compass.wheel.2").condition, WheelCondition::detached);
    EXPECT_EQ(wheel(view.wheels, "compass.wheel.2").dose, 30);
    EXPECT_EQ(wheel(view.wheels, "compass.wheel.1").condition, WheelCondition::healthy);
    EXPECT_FALSE(view.portAttached);
    EXPECT_FALSE(view.hostAttached);
    EXPECT_FALSE(view.portOperable);
    EXPECT_FALSE(view.flameFiring);
    // Stopping the flame starts the recharge at 10, even though 2 seconds of fuel were left.
    EXPECT_EQ(view.rechargeRemaining, 10);
    EXPECT_EQ(view.detachedComponentIDs,
              (BotDamageGeometry::DetachedIDs{"compass.armor.deck-left", "compass.secondary.flame",
                                              "compass.wheel.0", "compass.wheel.2"}));
    EXPECT_TRUE(compass.accept("compass.armor.deck-left", 60, 0).empty());
    EXPECT_TRUE(compass.accept("compass.secondary.flame", 60, 0).empty());

    // Wheel 0 is already off at 72, so the host's loss must not report it again.
    CombatantSystemsState worn(BotKind::compass);
    worn.accept("compass.wheel.0", 72, 0);
    EXPECT_EQ(worn.accept("compass.armor.deck-left", 60, 0),
              (Transitions{
                  {"compass.armor.deck-left", Transition::detached},
                  {"compass.secondary.flame", Transition::detached},
                  {"compass.wheel.2", Transition::supportLost},
              }));

    CombatantSystemsState splitjaw(BotKind::splitjaw);
    EXPECT_EQ(splitjaw.accept("splitjaw.armor.cheek-right", 60, 0),
              (Transitions{{"splitjaw.armor.cheek-right", Transition::detached},
                           {"splitjaw.secondary.flame", Transition::detached}}));
    for (const WheelDamageSnapshot& w : splitjaw.wheels())
        EXPECT_EQ(w.condition, WheelCondition::healthy);
}

TEST(CombatantSystemsState, JammedPortStaysAttached)
{
    CombatantSystemsState rivet(BotKind::rivet);
    rivet.flame.firing = true;
    // The port has a single limit at 48: a sum of 47 reports nothing, not even wear.
    EXPECT_EQ(rivet.accept("rivet.secondary.flame", 47, 0), Transitions{});
    EXPECT_EQ(rivet.accept("rivet.secondary.flame", 1, 0),
              (Transitions{{"rivet.secondary.flame", Transition::jammed}}));
    EXPECT_TRUE(rivet.accept("rivet.secondary.flame", 50, 0).empty());
    const CombatantSystemsSnapshot view = rivet.snapshot(CombatantSlot::player);
    // Jamming puts the port out of use and stops the flame, but port and host stay on the machine,
    // unlike after the loss of the host.
    EXPECT_TRUE(view.portAttached);
    EXPECT_TRUE(view.hostAttached);
    EXPECT_FALSE(view.portOperable);
    EXPECT_FALSE(view.flameFiring);
    EXPECT_EQ(view.rechargeRemaining, 12);
}

TEST(CombatantSystemsState, WheelBinsOfEveryMachine)
{
    // Wheel index → (bin its hits dose, bins its dose sums).
    using Layout = std::map<int, std::pair<int, std::vector<int>>>;
    // Wheel 0 reads bins 0 and 1 but its hits go to bin 0, and wheel 1 reads 3 and 4 with hits
    // going to 3. In each layout no wheel's bins cross from 0-2 into 3-5.
    const Layout twoPerSide{{0, {0, {0, 1}}}, {2, {2, {2}}}, {1, {3, {3, 4}}}, {3, {5, {5}}}};
    const Layout onePerSide{{0, {1, {0, 1, 2}}}, {1, {4, {3, 4, 5}}}};
    const std::vector<std::pair<BotKind, Layout>> rows{
        {BotKind::kilnjaw,
         {{0, {0, {0}}}, {2, {1, {1}}}, {4, {2, {2}}}, {1, {3, {3}}}, {3, {4, {4}}}, {5, {5, {5}}}}},
        {BotKind::slagbar, {{2, {0, {0, 1}}}, {3, {2, {2}}}, {1, {3, {3}}}, {0, {5, {4, 5}}}}},
        {BotKind::keel, {{2, {0, {0}}}, {0, {2, {1, 2}}}, {3, {3, {3}}}, {1, {5, {4, 5}}}}},
        {BotKind::dropforge, twoPerSide},
        {BotKind::wedge, twoPerSide},
        {BotKind::rivet, twoPerSide},
        {BotKind::jackknife, twoPerSide},
        {BotKind::mandible, twoPerSide},
        {BotKind::compass, twoPerSide},
        {BotKind::brasscap, onePerSide},
        {BotKind::triarch, onePerSide},
        {BotKind::redshift, onePerSide},
        {BotKind::splitjaw, onePerSide},
        {BotKind::sawbridge, onePerSide},
        {BotKind::razorwake, onePerSide},
    };
    for (const auto& [kind, layout] : rows) {
        SCOPED_TRACE(kind.rawValue());
        // The bins are filled directly, since accept would put dose only in the bins that take
        // hits.
        CombatantSystemsState state(kind);
        // Powers of two make every sum of bins tell which bins went in.
        state.wheelDose = {1, 2, 4, 8, 16, 32};
        const std::map<int, std::string> owners = state.assignments();
        std::map<int, std::string> expectedOwners;
        ASSERT_EQ(state.wheels().size(), layout.size());
        for (const auto& [index, bins] : layout) {
            const std::string wheelID = id(kind, ".wheel." + std::to_string(index));
            EXPECT_EQ(state.bin(wheelID), bins.first) << wheelID;
            // With two wheels per side, wheel 0 reads 1 + 2 = 3 and wheel 1 reads 8 + 16 = 24;
            // with one per side they read 7 and 56.
            double sum = 0;
            for (int b : bins.second) {
                sum += state.wheelDose[b];
                expectedOwners[b] = wheelID;
            }
            EXPECT_EQ(wheel(state.wheels(), wheelID).dose, sum) << wheelID;
        }
        // Each layout covers bins 0 to 5, so equal maps mean that every bin has an owner and none
        // is left out.
        EXPECT_EQ(owners, expectedOwners);
        EXPECT_FALSE(state.bin(id(kind, ".wheel.9")));
    }
}

TEST(CombatantSystemsState, MiddleBinNeverTakesDose)
{
    CombatantSystemsState slagbar(BotKind::slagbar);
    slagbar.accept("slagbar.wheel.0", 30, 0);
    slagbar.accept("slagbar.wheel.1", 10, 0);
    // Wheel 0 of slagbar reads bins 4 and 5, but the whole hit goes to bin 5. Splitting it or
    // writing it to both would change either the bins or the sum read back.
    EXPECT_EQ(slagbar.wheelDose, (std::array<double, 6>{0, 0, 0, 10, 0, 30}));
    EXPECT_EQ(wheel(slagbar.wheels(), "slagbar.wheel.0").dose, 30);
    EXPECT_EQ(wheel(slagbar.wheels(), "slagbar.wheel.1").dose, 10);
}

TEST(CombatantSystemsState, Migrate)
{
    // Migrating to the same kind must change nothing, not even the launch latch, the clamp or a
    // burning flame.
    CombatantSystemsState same(BotKind::splitjaw);
    same.launchLatched = true;
    same.clampRemaining = 1;
    same.flame.firing = true;
    const CombatantSystemsState before = same;
    same.migrate(BotKind::splitjaw);
    EXPECT_EQ(same, before);

    CombatantSystemsState toCompass(BotKind::splitjaw);
    toCompass.flame.fuelSeconds = 0.75;
    toCompass.flame.rechargeRemaining = 6.75;
    toCompass.launchLatched = true;
    toCompass.clampRemaining = 1;
    toCompass.migrate(BotKind::compass);
    // Fuel keeps its share of the tank: 0.75 becomes 2.5 in this direction, and 1 becomes 0.3 on
    // the way from compass to splitjaw, the same 10 to 3 ratio.
    EXPECT_EQ(toCompass.flame.fuelSeconds, 2.5);
    EXPECT_EQ(toCompass.flame.rechargeRemaining, 6.75);
    EXPECT_EQ(toCompass.flame.profile, FlameProfile::forKind(BotKind::compass));
    EXPECT_FALSE(toCompass.launchLatched);
    EXPECT_EQ(toCompass.clampRemaining, 0);

    CombatantSystemsState toSplitjaw(BotKind::compass);
    toSplitjaw.flame.fuelSeconds = 0;
    toSplitjaw.flame.rechargeRemaining = 5;
    toSplitjaw.migrate(BotKind::splitjaw);
    // The remaining recharge grows by a factor of 1.35, from 5 to 6.75; the comparison allows for
    // rounding.
    EXPECT_DOUBLE_EQ(toSplitjaw.flame.rechargeRemaining, 6.75);

    // Stopped first with the old tank's full recharge, which is then rescaled.
    CombatantSystemsState firing(BotKind::compass);
    firing.flame.firing = true;
    firing.flame.fuelSeconds = 1;
    firing.migrate(BotKind::splitjaw);
    EXPECT_FALSE(firing.flame.firing);
    // Compass's full recharge of 10 times 1.35 gives 13.5. Rescaling before the stop would use the
    // wrong tank's time.
    EXPECT_EQ(firing.flame.rechargeRemaining, 13.5);
    EXPECT_EQ(firing.flame.fuelSeconds, 0.3);

    // A machine without a flame keeps whatever tank it carries.
    CombatantSystemsState toKilnjaw(BotKind::compass);
    toKilnjaw.migrate(BotKind::kilnjaw);
    EXPECT_EQ(toKilnjaw.flame.profile, FlameProfile::forKind(BotKind::compass));

    CombatantSystemsState seized(BotKind::splitjaw);
    seized.accept("splitjaw.actuator.primary", 80, 1.2);
    seized.migrate(BotKind::rivet);
    // The actuator stays failed on the new machine, but no phase was recorded for rivet, so it
    // reads 0. Going back finds splitjaw's 1.2 again, which is why phases are kept per kind.
    EXPECT_EQ(seized.failedPhase, 0.0);
    EXPECT_TRUE(seized.primaryFailed);
    seized.migrate(BotKind::splitjaw);
    EXPECT_EQ(seized.failedPhase, 1.2);
    EXPECT_TRUE(seized.primaryFailed);
}

TEST(CombatantSystemsState, MigratedDamageIsReadByBin)
{
    // Compass's lost deck half takes its two left wheels; on kilnjaw the same bins hold wheels 0 and 4.
    CombatantSystemsState state(BotKind::compass);
    state.accept("compass.armor.deck-left", 60, 0);
    state.migrate(BotKind::kilnjaw);
    // Compass's wheel 0 reads bins 0 and 1, yet kilnjaw's wheel 2, which owns bin 1, stays on: the
    // loss is marked on the bin that takes the hits. The deck half and port have no counterpart
    // here and are not listed.
    EXPECT_EQ(state.detachedComponentIDs,
              (BotDamageGeometry::DetachedIDs{"kilnjaw.wheel.0", "kilnjaw.wheel.4"}));
    EXPECT_FALSE(state.portAttached());
    // The loss of the host outlives the stay on a machine that has none, so rivet arrives without
    // its own host and port.
    state.migrate(BotKind::rivet);
    EXPECT_EQ(
        state.detachedComponentIDs,
        (BotDamageGeometry::DetachedIDs{"rivet.wheel.0", "rivet.wheel.2",
                                        "rivet.structure.wedgelet-outer-right", "rivet.secondary.flame"}));
    EXPECT_FALSE(state.portAttached());
}
