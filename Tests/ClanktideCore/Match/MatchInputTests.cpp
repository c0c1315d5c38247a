/*
 * Sends keyboard and mouse events to a headless match and checks the held keys, weapon latch, aim,
 * pause, rematch, machine swaps and quit callback that follow. Tests often write the match state
 * directly to reach a situation, send the events with no step in between, and read the state back.
 * The tables build a new match for each row, so no held key or latch carries over. Two helpers end
 * a match: finishMatch stops where the result hold begins, and presentResult goes on until the
 * hold has run out.
 */
#include "ClanktideCore/Match/MatchInput.hpp"
#include "ClanktideCore/Match/MatchPause.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
namespace KeyCode = platform::shell::KeyCode;
using platform::shell::commandModifier;
using platform::shell::shiftModifier;

namespace {

// Writing the hit points does not end the match by itself; the step that follows notices the
// knockout. A failed ASSERT returns from this helper only, so the calling test goes on after it.
void finishMatch(RecordedMatch& m)
{
    m.match().opponent().hp = 0;
    m.scene().step(1.0 / 120);
    ASSERT_TRUE(m.state().match.matchOver);
}

void presentResult(RecordedMatch& m)
{
    finishMatch(m);
    // The result hold lasts 0.75 s, which is 90 slices of 1/120 s, or 91 with rounding. 100 slices
    // make 0.83 s and leave some room.
    for (int i = 0; i < 100; ++i)
        m.scene().step(1.0 / 120);
    ASSERT_TRUE(resultPresented(m.match()));
}

// The quit and banner areas of a 1280 × 800 view.
void setHitAreas(RecordedMatch& m)
{
    m.state().layout.quitHit = Rect{1148, 18, 112, 30};
    m.state().layout.bannerHit = Rect{410, 322, 460, 156};
}

// For the tests that must set the characters of an event or choose the function that receives it.
// The code and the characters are independent, so they may disagree on purpose.
platform::shell::KeyEvent key(std::uint16_t code, platform::shell::ModifierFlags flags = 0,
                              std::string characters = {}, bool repeat = false)
{
    platform::shell::KeyEvent event;
    event.keyCode = code;
    event.modifierFlags = flags;
    event.characters = std::move(characters);
    event.isRepeat = repeat;
    return event;
}

// Each point lies in one area of setHitAreas and outside the other. The quit area spans x 1148 to
// 1260 and y 18 to 48, and (640, 400) is the centre of the banner area.
constexpr Point quitPoint{1200, 30};
constexpr Point bannerPoint{640, 400};

} // namespace

// Held keys and the weapon latch are kept apart: Space joins the held keys even where it may not
// switch the weapon on. Each row compares the whole key set, so an extra key fails it just as a
// missing one does.
TEST(MatchInput, HeldKeysAndTheWeaponLatch)
{
    struct Case {
        const char* name;
        BotKind player;
        std::function<void(RecordedMatch&)> act;
        std::set<std::uint16_t> keys;
        bool latched;
        // Defaults to false, so only a row that expects E to take effect has to name it.
        bool special = false;
    };
    const Case cases[] = {
        {"repeats of W change nothing",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             m.run.press(KeyCode::w);
             // Repeats arrive while the key is already held. The set must still hold W once, and
             // the single key-up to come must be enough to clear it.
             m.run.press(KeyCode::w, 0, true);
             m.run.press(KeyCode::w, 0, true);
         },
         {KeyCode::w},
         false},
        {"Space toggles the latch, a repeat does not",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             m.run.press(KeyCode::space);
             // If the repeat toggled as well, the two toggles would cancel out and the latch would
             // end up off.
             m.run.press(KeyCode::space, 0, true);
         },
         {KeyCode::space},
         true},
        {"Space twice switches it off",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // A tap includes the key-up, so the expected key set is empty while the latch has
             // gone on and off again.
             m.run.tap(KeyCode::space);
             m.run.tap(KeyCode::space);
         },
         {},
         false},
        {"the wedge's Space does nothing",
         BotKind::wedge,
         [](RecordedMatch& m) { m.run.press(KeyCode::space); },
         {KeyCode::space},
         false},
        {"Space while hooked",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // The condition holds a time on the match clock. It is set ahead of simTime and no
             // step runs before the keys arrive, so the player is still hooked when they do. Both
             // Space and E are then refused, though both count as held.
             m.match().condition(CombatantSlot::player).reeled = m.state().match.simTime + 2;
             m.run.press(KeyCode::space);
             m.run.press(KeyCode::e);
         },
         {KeyCode::space, KeyCode::e},
         false,
         false},
        {"Space while offline",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             m.match().condition(CombatantSlot::player).off = m.state().match.simTime + 2;
             m.run.press(KeyCode::space);
         },
         {KeyCode::space},
         false},
        {"Space with a failed primary",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // A failed primary refuses the latch only: E still sets specialPressed, unlike in the
             // hooked row.
             m.match().systems(CombatantSlot::player).primaryFailed = true;
             m.run.press(KeyCode::space);
             m.run.press(KeyCode::e);
         },
         {KeyCode::space, KeyCode::e},
         false,
         true},
        {"an unknown key joins the held keys",
         BotKind::kilnjaw,
         [](RecordedMatch& m) { m.run.press(platform::shell::unknownKeyCode); },
         {platform::shell::unknownKeyCode},
         false},
        {"keys with Ctrl go to the menus",
         BotKind::kilnjaw,
         [](RecordedMatch& m) { m.run.press(KeyCode::w, commandModifier); },
         {},
         false},
        {"nothing while gameplay input is off",
         BotKind::kilnjaw,
         [](RecordedMatch& m) {
             // Here the keys are not even recorded as held, whereas a refused weapon still leaves
             // Space in the set.
             m.scene().setGameplayInputEnabled(false);
             m.run.press(KeyCode::w);
             m.run.press(KeyCode::space);
         },
         {},
         false},
        {"Shift is recorded as 56 in the fight",
         BotKind::kilnjaw,
         [](RecordedMatch& m) { m.run.press(KeyCode::w, shiftModifier); },
         {KeyCode::w, KeyCode::shift},
         false},
    };
    for (const Case& c : cases) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        options.player = c.player;
        RecordedMatch m(options);
        c.act(m);
        EXPECT_EQ(m.state().input.keys, c.keys) << c.name;
        EXPECT_EQ(m.state().input.primaryLatched, c.latched) << c.name;
        EXPECT_EQ(m.state().input.specialPressed, c.special) << c.name;
    }
}

// The Shift boost follows the modifier flags of the events, not just Shift's own key events.
// During the countdown neither W nor Shift is recorded; once the fight runs, the flags count.
TEST(MatchInput, ShiftDuringTheCountdownWaitsForTheFight)
{
    RecordedMatch m(RecordedMatch::countdownOptions());
    m.run.press(KeyCode::w, shiftModifier);
    EXPECT_TRUE(m.state().input.keys.empty());
    // Jumps into the fight by replacing the lifecycle, with no need to step through the countdown.
    m.state().match.lifecycle = MatchLifecycle::fresh(false);
    m.scene().handleFlags(key(KeyCode::shift, shiftModifier));
    m.run.press(KeyCode::d, shiftModifier);
    // W is missing because it was pressed during the countdown, and a key refused then is not
    // picked up later.
    EXPECT_EQ(m.state().input.keys, (std::set<std::uint16_t>{KeyCode::d, KeyCode::shift}));
    // Let go of Shift with no key-up for it: the next event drops the boost.
    m.run.release(KeyCode::d);
    EXPECT_TRUE(m.state().input.keys.empty());
}

// Escape flips the pause both in the fight and during the result hold, and stops doing so once the
// result has been presented. A repeat is ignored; otherwise holding the key would switch the pause
// on and off.
TEST(MatchInput, EscapeTogglesPauseUntilTheResultIsPresented)
{
    RecordedMatch m;
    m.run.press(KeyCode::escape);
    EXPECT_TRUE(m.state().match.pausedMatch);
    m.run.press(KeyCode::escape, 0, true);
    EXPECT_TRUE(m.state().match.pausedMatch) << "a repeat";
    m.run.press(KeyCode::escape);
    EXPECT_FALSE(m.state().match.pausedMatch);

    // The hold has only just begun and no step runs before the two presses, so it cannot run out
    // between them.
    finishMatch(m);
    m.run.press(KeyCode::escape);
    EXPECT_TRUE(m.state().match.pausedMatch) << "during the result hold";
    m.run.press(KeyCode::escape);
    EXPECT_FALSE(m.state().match.pausedMatch);

    RecordedMatch presented;
    presentResult(presented);
    presented.run.press(KeyCode::escape);
    EXPECT_FALSE(presented.state().match.pausedMatch);
}

// R starts a new round only after a single bout whose result has been presented. A changed
// mechanicsRoundID is the sign that the match was reset.
TEST(MatchInput, RematchWithR)
{
    struct Case {
        const char* name;
        bool over;
        bool circuit;
        std::string characters;
        bool repeat;
        bool resets;
    };
    const Case cases[] = {
        {"while running", false, false, "r", false, false},
        {"after a single bout", true, false, "r", false, true},
        {"upper case", true, false, "R", false, true},
        {"a repeat", true, false, "r", true, false},
        {"after a circuit bout", true, true, "r", false, false},
        {"no characters", true, false, "", false, false},
        {"several characters", true, false, "rr", false, false},
        {"multi-byte characters", true, false, "\xc5\x99", false, false},
    };
    for (const Case& c : cases) {
        RecordedMatch m;
        m.state().match.circuitMatch = c.circuit;
        if (c.over) presentResult(m);
        const std::uint64_t round = m.state().match.mechanicsRoundID;
        // The key code is that of R in each row, so the rows without a reset for empty, doubled or
        // multi-byte text show that the characters decide. They must be exactly one letter, in
        // either case.
        m.scene().handleKeyDown(key(KeyCode::r, 0, c.characters, c.repeat));
        EXPECT_EQ(m.state().match.mechanicsRoundID != round, c.resets) << c.name;
        if (c.resets) {
            // The first round skipped the countdown through its options, yet the rematch begins
            // with one.
            EXPECT_EQ(m.state().match.lifecycle.phase, HUDMatchPhase::countdown) << c.name;
        }
    }
}

// A number key replaces the player's machine and a bracket key steps the rival through the list,
// wrapping at both ends. The number keys also work while paused and in the countdown. In a circuit
// both machines stay as they are.
TEST(MatchInput, NumberAndBracketKeysSwapMachines)
{
    struct Case {
        const char* name;
        std::uint16_t key;
        BotKind rivalBefore;
        bool paused;
        bool countdown;
        bool circuit;
        // The two machines expected after the key. The player starts as the default of the
        // options, which the circuit rows show to be kilnjaw, so a bracket row expects kilnjaw
        // here and a number row expects the rival unchanged.
        BotKind player;
        BotKind rival;
    };
    const Case cases[] = {
        {"4 in the fight", KeyCode::digit4, BotKind::slagbar, false, false, false, BotKind::dropforge,
         BotKind::slagbar},
        {"5 while paused", KeyCode::digit5, BotKind::slagbar, true, false, false, BotKind::wedge,
         BotKind::slagbar},
        {"2 in the countdown", KeyCode::digit2, BotKind::slagbar, false, true, false, BotKind::slagbar,
         BotKind::slagbar},
        {"3 in a circuit", KeyCode::digit3, BotKind::slagbar, false, false, true, BotKind::kilnjaw,
         BotKind::slagbar},
        {"] after razorwake wraps", KeyCode::rightBracket, BotKind::razorwake, false, false, false,
         BotKind::kilnjaw, BotKind::kilnjaw},
        {"[ before kilnjaw wraps", KeyCode::leftBracket, BotKind::kilnjaw, false, false, false,
         BotKind::kilnjaw, BotKind::razorwake},
        {"] in a circuit", KeyCode::rightBracket, BotKind::slagbar, false, false, true, BotKind::kilnjaw,
         BotKind::slagbar},
    };
    for (const Case& c : cases) {
        HeadlessMatch::Options options =
            c.countdown ? RecordedMatch::countdownOptions() : RecordedMatch::fightOptions();
        options.rival = c.rivalBefore;
        RecordedMatch m(options);
        m.state().match.circuitMatch = c.circuit;
        if (c.paused) m.scene().setPaused(true);
        m.run.press(c.key);
        EXPECT_EQ(m.match().player().kind(), c.player) << c.name;
        EXPECT_EQ(m.match().opponent().kind(), c.rival) << c.name;
        // In a circuit the key is an ordinary held key of the fight.
        EXPECT_EQ(m.state().input.keys.contains(c.key), c.circuit) << c.name;
    }
}

// Moving the mouse arms steering towards a point, and a turning key takes over from it. While A is
// held, a mouse move neither arms the steering again nor changes the stored aim, which is why x
// stays at 300.
TEST(MatchInput, MouseSteeringAndTheTurningKeys)
{
    RecordedMatch m;
    m.run.moveMouseInWorld({300, 200});
    EXPECT_TRUE(m.state().input.aimArmed);
    EXPECT_NEAR(m.state().input.aim.x, 300, 1e-9);
    EXPECT_NEAR(m.state().input.aim.y, 200, 1e-9);

    m.run.press(KeyCode::a);
    EXPECT_FALSE(m.state().input.aimArmed);
    m.run.moveMouseInWorld({500, 500});
    EXPECT_FALSE(m.state().input.aimArmed) << "A held blocks re-arming";
    EXPECT_NEAR(m.state().input.aim.x, 300, 1e-9);
    m.run.release(KeyCode::a);
    m.run.moveMouseInWorld({500, 500});
    EXPECT_TRUE(m.state().input.aimArmed);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both locations have a bad x and a good y, so one bad coordinate is enough to drop the whole
    // move.
    m.run.moveMouse({nan, 10});
    m.run.moveMouse({std::numeric_limits<double>::infinity(), 10});
    // A NaN that slipped into the aim would fail here too, because NaN is not near any number.
    EXPECT_NEAR(m.state().input.aim.x, 500, 1e-9) << "a location that is not finite is ignored";

    m.scene().setPaused(true);
    // The steering was armed before the pause. It must be off now, and a move during the pause may
    // not arm it.
    m.run.moveMouseInWorld({100, 100});
    EXPECT_FALSE(m.state().input.aimArmed);
}

// A click sets mouseHeld for any machine shown here, but only the committed-strike machine turns
// it into a pending strike. For the spinner the button and the latch are two separate ways to keep
// the weapon on.
TEST(MatchInput, ClicksAndMouseUp)
{
    // A committed-strike machine asks for one stroke per click, while no stroke runs.
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.player = BotKind::dropforge;
    RecordedMatch m(options);
    setHitAreas(m);
    // A click here is just the button going down: mouseHeld stays true until mouseUp.
    m.run.clickInWorld({400, 300});
    EXPECT_TRUE(m.state().input.mouseHeld);
    EXPECT_TRUE(m.state().input.pendingStrike);
    EXPECT_TRUE(m.state().input.aimArmed);
    m.run.mouseUp({0, 0});
    EXPECT_FALSE(m.state().input.mouseHeld);
    EXPECT_FALSE(m.match().player().attacking);

    // Cleared first, so that a true value after the next click could come only from that click.
    // The phase of 0.4 then puts the hammer in the middle of a stroke.
    m.state().input.pendingStrike = false;
    m.match().player().hammerPhase = 0.4;
    m.run.clickInWorld({400, 300});
    EXPECT_FALSE(m.state().input.pendingStrike) << "a stroke is under way";

    RecordedMatch spinner;
    spinner.run.clickInWorld({400, 300});
    EXPECT_TRUE(spinner.state().input.mouseHeld);
    EXPECT_FALSE(spinner.state().input.pendingStrike);
    // The latch has to be on before the button is let go. The release ends the hold of the mouse,
    // and attacking stays true because of the latch alone.
    spinner.run.tap(KeyCode::space);
    spinner.run.mouseUp({0, 0});
    EXPECT_TRUE(spinner.match().player().attacking) << "the latch keeps the weapon on";
}

// The wedge has no latch to keep its weapon on, as its Space does nothing. After a click and
// release, attacking depends on whether it is being driven forwards, by throttle or by actual
// speed.
TEST(MatchInput, TheWedgeKeepsItsWeaponOnWhileDriving)
{
    struct Case {
        double throttle;
        Vector velocity; // the wedge faces +y at heading 0
        bool attacking;
    };
    // Either value is enough alone. A throttle of 0.2 counts and 0.12 does not; a forward speed of
    // 19 counts and 18 does not. Only motion along the heading matters, so 40 sideways or 40
    // backwards leaves the weapon off.
    const Case cases[] = {
        {0.2, {0, 0}, true}, {0.12, {0, 0}, false}, {0, {0, 19}, true},
        {0, {0, 18}, false}, {0, {40, 0}, false},   {0, {0, -40}, false},
    };
    for (const Case& c : cases) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        options.player = BotKind::wedge;
        RecordedMatch m(options);
        BotNode& wedge = m.match().player();
        wedge.setZRotation(0);
        ASSERT_NE(wedge.physicsBody(), nullptr);
        wedge.physicsBody()->velocity = c.velocity;
        // Throttle and velocity are written directly and no step runs before the check, so the
        // click and release work with exactly these values.
        m.state().combatants.throttle[0] = c.throttle;
        m.run.click({640, 400});
        m.run.mouseUp({640, 400});
        EXPECT_EQ(wedge.attacking, c.attacking) << c.throttle << " " << c.velocity.dx << "," << c.velocity.dy;
    }
}

// Sets up a burning flame by hand, draws it, and then lets go of E without a step in between.
// Whatever has gone out afterwards must have been put out by the key-up itself.
TEST(MatchInput, ReleasingEStopsTheFlameAtOnce)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.player = BotKind::splitjaw;
    RecordedMatch m(options);
    FlameResource& flame = m.match().systems(CombatantSlot::player).flame;
    // With a recharge of zero, the later comparison of rechargeRemaining could pass without the
    // release having started anything.
    ASSERT_GT(flame.profile.recharge, 0);
    m.run.press(KeyCode::e);
    EXPECT_TRUE(m.state().input.specialPressed);
    // No step runs in this test, so pressing E records the wish to fire but the firing itself has
    // to be set here.
    flame.firing = true;
    FlameSnapshot burning;
    burning.kind = BotKind::splitjaw;
    burning.portID = BotDamageGeometry::of(BotKind::splitjaw).flamePort()->id;
    burning.source = m.match().player().position();
    // A triangle with its tip at the player's position and its far edge 80 units to the right,
    // from 10 below to 10 above.
    burning.polygons = {{burning.source,
                         {burning.source.x + 80, burning.source.y - 10},
                         {burning.source.x + 80, burning.source.y + 10}}};
    burning.emittedSeconds = 1.0 / 120;
    m.state().combat.flames[0] = burning;
    // Brings the hand-made snapshot to the scene nodes. The ASSERT below makes sure the rig is
    // visible first; if it were hidden from the start, the final check on it would prove nothing.
    refreshPresentation(m.match());
    const auto& rig = m.match().nodes.flamePresentation->ports()[0];
    ASSERT_FALSE(rig->isHidden());
    m.run.release(KeyCode::e);
    EXPECT_FALSE(flame.firing);
    // The recharge starts at its full length, and the values match exactly because no time has
    // passed since the release.
    EXPECT_EQ(flame.rechargeRemaining, flame.profile.recharge);
    EXPECT_FALSE(m.scene().playerFlame().has_value());
    EXPECT_TRUE(rig->isHidden()) << "the drawn flame goes out with it, before the next slice";
    EXPECT_FALSE(m.state().input.keys.contains(KeyCode::e));
}

// An interrupt takes the latch, the pending strike and the running attack away together, and
// leaves a mark that it happened. With nothing latched it leaves no mark.
TEST(MatchInput, InterruptKnocksTheLatchOff)
{
    RecordedMatch m; // kilnjaw spins continuously
    interruptPlayerPrimary(m.match());
    EXPECT_FALSE(m.state().input.primaryInterrupted) << "nothing latched";
    m.run.tap(KeyCode::space);
    // The tap only sets the latch, so the running weapon, its full charge and a pending strike are
    // written in by hand to give the interrupt something to stop.
    m.match().player().attacking = true;
    m.match().player().attackCharge = 1;
    m.state().input.pendingStrike = true;
    interruptPlayerPrimary(m.match());
    EXPECT_FALSE(m.state().input.primaryLatched);
    EXPECT_TRUE(m.state().input.primaryInterrupted);
    EXPECT_FALSE(m.state().input.pendingStrike);
    EXPECT_FALSE(m.match().player().attacking);
    // The charge falls from 1 to 0.35 and is not emptied.
    EXPECT_DOUBLE_EQ(m.match().player().attackCharge, 0.35);
    m.run.tap(KeyCode::space);
    // The latch does not come back by itself: a new tap of Space sets it and clears the mark of
    // the interrupt.
    EXPECT_TRUE(m.state().input.primaryLatched);
    EXPECT_FALSE(m.state().input.primaryInterrupted);
}

// A click on the quit area calls onQuit while paused, after the match, or in the fight when the
// window shows the HUD. The banner starts a rematch only after a single bout. With gameplay input
// off, neither area answers.
TEST(MatchInput, QuitAndBannerClicks)
{
    enum class Stage { running, paused, over };
    struct Case {
        const char* name;
        Stage stage;
        bool externalHUD;
        bool inputOn;
        bool circuit;
        Point at;
        bool quits;
        bool rematches;
    };
    const Case cases[] = {
        {"quit while paused", Stage::paused, false, true, false, quitPoint, true, false},
        {"quit after the match", Stage::over, false, true, false, quitPoint, true, false},
        {"quit with the window HUD", Stage::running, true, true, false, quitPoint, true, false},
        {"quit with input off", Stage::running, false, false, false, quitPoint, false, false},
        {"banner after a single bout", Stage::over, false, true, false, bannerPoint, false, true},
        {"banner with the window HUD", Stage::over, true, true, false, bannerPoint, false, true},
        {"banner after a circuit bout", Stage::over, false, true, true, bannerPoint, false, false},
        {"banner while running", Stage::running, false, true, false, bannerPoint, false, false},
        {"banner with input off", Stage::over, false, false, false, bannerPoint, false, false},
    };
    for (const Case& c : cases) {
        RecordedMatch m;
        setHitAreas(m);
        int quits = 0;
        m.scene().onQuit = [&] { ++quits; };
        m.state().match.circuitMatch = c.circuit;
        m.scene().setExternalHUD(c.externalHUD);
        if (c.stage == Stage::paused) m.scene().setPaused(true);
        // Stops at the beginning of the result hold, so the banner already takes a click before
        // the result has been presented, while R is tested only after that.
        if (c.stage == Stage::over) finishMatch(m);
        m.scene().setGameplayInputEnabled(c.inputOn);
        // Both counters are read after the staging and right before the click, so changes made by
        // the staging do not count as effects of the click.
        const std::uint64_t round = m.state().match.mechanicsRoundID;
        const std::uint64_t generation = m.state().match.presentationGeneration;
        m.run.click(c.at);
        EXPECT_EQ(quits, c.quits ? 1 : 0) << c.name;
        EXPECT_EQ(m.state().match.mechanicsRoundID != round, c.rematches) << c.name;
        if (c.quits) {
            // Quitting also cancels the presentation: the generation moves on, and a result that
            // was still in its hold, as in the row after the match, is no longer pending.
            EXPECT_GT(m.state().match.presentationGeneration, generation) << c.name;
            EXPECT_FALSE(m.state().match.lifecycle.resultPending()) << c.name;
        }
    }
}

// For a modifier key the pressed argument decides, not the flags in the event, because a host may
// report the flags from before or after the change. In each row the boost therefore equals
// pressed, whatever was reported.
TEST(MatchInput, TheRouterTurnsModifierKeysIntoFlagChanges)
{
    struct Case {
        const char* name;
        platform::shell::ModifierFlags reported;
        bool pressed;
        bool boost;
    };
    const Case cases[] = {
        {"press reported before the change", 0, true, true},
        {"press reported after the change", shiftModifier, true, true},
        {"release reported before the change", shiftModifier, false, false},
        {"release reported after the change", 0, false, false},
    };
    for (const Case& c : cases) {
        RecordedMatch m;
        // Starts from the opposite of the expected state, so a router that did nothing would fail
        // each row.
        m.state().input.keys =
            c.pressed ? std::set<std::uint16_t>{} : std::set<std::uint16_t>{KeyCode::shift};
        forwardKeyEvent(m.scene(), key(KeyCode::shift, c.reported), c.pressed);
        EXPECT_EQ(m.state().input.keys.contains(KeyCode::shift), c.boost) << c.name;
    }

    RecordedMatch m;
    forwardKeyEvent(m.scene(), key(KeyCode::w), true);
    EXPECT_TRUE(m.state().input.keys.contains(KeyCode::w));
    m.scene().setGameplayInputEnabled(false);
    forwardKeyEvent(m.scene(), key(KeyCode::s), true);
    EXPECT_FALSE(m.state().input.keys.contains(KeyCode::s)) << "key downs wait for gameplay input";
    // W is put in by hand because input is off. Its key-up must still get through, or a key held
    // when input went off would stay held.
    m.state().input.keys = {KeyCode::w};
    forwardKeyEvent(m.scene(), key(KeyCode::w), false);
    EXPECT_TRUE(m.state().input.keys.empty()) << "key ups always arrive";
    EXPECT_EQ(modifierBit(KeyCode::control), commandModifier);
    // A key that is not a modifier has no bit, which is how it can be told from one.
    EXPECT_EQ(modifierBit(KeyCode::w), 0u);
}

// The view is too small for the match to start, so the events meet a scene without a layout. No
// result is checked: the test passes when none of the calls crashes or throws. The last one
// releases E without an earlier press.
TEST(MatchInput, EventsBeforeTheFirstLayoutAreSafe)
{
    HeadlessMatch::Options options;
    options.viewSize = {200, 200}; // too small to start
    RecordedMatch m(options);
    m.run.press(KeyCode::w);
    m.run.press(KeyCode::digit3);
    m.run.click({10, 10});
    m.run.moveMouse({10, 10});
    m.run.mouseUp({10, 10});
    m.run.release(KeyCode::e);
    SUCCEED();
}
