/*
 * Checks what the match hands to the drawing and sound code: the mechanics snapshot, machine
 * voices, shadows, tyre marks, smoke, badges and restraints. Most tests write match state
 * directly, set simTime by hand and call one feed function, then look at the scene nodes it
 * produced. Time seldom advances by itself, so pacing and expiry can be tested exactly at their
 * limits. Conditions are stored as end times, which is why the tests compare them with simTime
 * instead of counting down.
 */
#include "ClanktideCore/Match/MeltShell.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

// Fills in just enough to tell one flame from another by slot and kind; the port and source are
// arbitrary.
FlameSnapshot flameOf(CombatantSlot slot, BotKind kind)
{
    FlameSnapshot flame;
    flame.slot = slot;
    flame.kind = kind;
    flame.portID = "port";
    flame.source = {100, 100};
    return flame;
}

// Stamps the event with the current round, so it counts as belonging to the match under test, and
// takes the ID from the caller because the effects track the last one they saw.
ComponentDamageEvent eventOf(const Match& m, std::uint64_t id)
{
    ComponentDamageEvent event;
    event.roundID = m.state.match.mechanicsRoundID;
    event.eventID = id;
    event.slot = CombatantSlot::opponent;
    event.kind = m.opponent().kind();
    event.materialID = "steel";
    event.point = m.opponent().position();
    event.direction = {0, 1};
    event.worldPolygons = {{{0, 0}, {10, 0}, {10, 10}}};
    return event;
}

} // namespace

// Both systems appear in slot order even when nothing happens, while flames are packed: with only
// the rival's flame live, it sits at index 0 of the list although its slot is 1. Readers must go
// by the slot field and not by the index.
TEST(PresentationFeeds, TheSnapshotCarriesBothSystemsAndOnlyTheLiveFlamesInOrder)
{
    RecordedMatch m;
    MatchState& s = m.state();
    MechanicsPresentationSnapshot none = mechanicsPresentationSnapshot(m.match());
    EXPECT_EQ(none.roundID, s.match.mechanicsRoundID);
    ASSERT_EQ(none.systems.size(), 2u);
    EXPECT_EQ(none.systems[0].slot, CombatantSlot::player);
    EXPECT_EQ(none.systems[1].slot, CombatantSlot::opponent);
    EXPECT_EQ(none.systems[1].kind, m.match().opponent().kind());
    EXPECT_TRUE(none.flames.empty());

    s.combat.flames[1] = flameOf(CombatantSlot::opponent, m.match().opponent().kind());
    MechanicsPresentationSnapshot rival = mechanicsPresentationSnapshot(m.match());
    ASSERT_EQ(rival.flames.size(), 1u);
    EXPECT_EQ(rival.flames[0].slot, CombatantSlot::opponent);

    s.combat.flames[0] = flameOf(CombatantSlot::player, m.match().player().kind());
    MechanicsPresentationSnapshot both = mechanicsPresentationSnapshot(m.match());
    ASSERT_EQ(both.flames.size(), 2u);
    EXPECT_EQ(both.flames[0].slot, CombatantSlot::player);
    EXPECT_EQ(both.flames[1].slot, CombatantSlot::opponent);
}

// The refresh updates a stored snapshot in place. It lends the events to the effects for the call
// and leaves them with the match, so the stored copy holds none afterwards.
TEST(PresentationFeeds, TheRefreshHandsTheEventsOnAndKeepsThem)
{
    RecordedMatch m;
    Match& match = m.match();
    MatchState& s = m.state();
    s.combat.componentTransitions = {eventOf(match, 1), eventOf(match, 2)};
    s.combat.blockingDebris.bodies.push_back(
        {7, "plate", {{{50, 50}, {60, 50}, {60, 60}}}, {0, 0}, 5, BotPartMaterial::steel, std::nullopt});
    s.combat.flames[1] = flameOf(CombatantSlot::opponent, match.opponent().kind());

    refreshPresentation(match);
    EXPECT_EQ(match.nodes.impactEffects->lastEventID(), 2u) << "the effects saw both events";
    EXPECT_EQ(s.combat.componentTransitions.size(), 2u) << "the match keeps its list";
    EXPECT_EQ(match.nodes.flamePresentation->roundID(), s.match.mechanicsRoundID);

    // The stored snapshot is the fresh one, less the events it only borrowed.
    MechanicsPresentationSnapshot fresh = mechanicsPresentationSnapshot(match);
    // A fresh snapshot includes the events, so they are removed before comparing it with the
    // stored one.
    fresh.events.clear();
    EXPECT_EQ(s.presentation.mechanics, fresh);

    // In place: a body that slid and a machine that lost a wheel show on the next refresh.
    s.combat.blockingDebris.bodies[0].polygons[0][0] = {52, 50};
    const std::string wheel = BotDriveGeometry::of(match.player().kind()).wheels().front().id;
    // A dose of 80 takes the wheel off, which changes the systems part of the snapshot as well.
    match.systems(CombatantSlot::player).accept(wheel, 80, 0);
    refreshPresentation(match);
    fresh = mechanicsPresentationSnapshot(match);
    fresh.events.clear();
    EXPECT_EQ(s.presentation.mechanics, fresh);
    // Emptying the lists checks the other direction: entries reused in place must also disappear
    // when their source does.
    s.combat.blockingDebris.bodies.clear();
    s.combat.flames = {};
    refreshPresentation(match);
    EXPECT_TRUE(s.presentation.mechanics.debris.empty());
    EXPECT_TRUE(s.presentation.mechanics.flames.empty());
}

// Runs one fresh match per table row, then a separate case that pushes the motion inputs beyond
// their limits.
TEST(PresentationFeeds, Voices)
{
    struct Case {
        const char* name;
        BotKind kind;
        double x;
        double charge;
        double dose;
        bool failed;
        double hammerPhase;
        float pan;
        float spin;
        bool stroke;
    };
    // The world is 1280 wide; full hit points, so the wear rate is 1.
    const Case cases[] = {
        {"left edge", BotKind::kilnjaw, 0, 1, 0, false, 0, -0.82f, 1, false},
        {"middle", BotKind::kilnjaw, 640, 0.5, 0, false, 0, 0, 0.5f, false},
        {"right edge", BotKind::kilnjaw, 1280, 1, 0, false, 0, 0.82f, 1, false},
        {"beyond the edge", BotKind::kilnjaw, 2000, 1, 0, false, 0, 0.82f, 1, false},
        {"failed", BotKind::kilnjaw, 640, 1, 80, true, 0.3, 0, 0, false},
        {"worn", BotKind::kilnjaw, 640, 1, 40, false, 0.3, 0, 0.85f, true},
        {"the wedge never fails", BotKind::wedge, 640, 1, 80, true, 0.3, 0, 1, true},
        {"the wedge takes no 0.85", BotKind::wedge, 640, 1, 40, false, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        options.player = c.kind;
        RecordedMatch m(options);
        BotNode& bot = m.match().player();
        bot.setPosition({c.x, 300});
        bot.attackCharge = c.charge;
        bot.hammerPhase = c.hammerPhase;
        CombatantSystemsState& systems = m.match().systems(CombatantSlot::player);
        systems.primaryDose = c.dose;
        systems.primaryFailed = c.failed;
        MachineVoice v = voice(m.match(), CombatantSlot::player);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_NEAR(v.pan, c.pan, 1e-6) << c.name;
        EXPECT_NEAR(v.spin, c.spin, 1e-6) << c.name;
        EXPECT_EQ(v.stroke, c.stroke) << c.name;
    }

    RecordedMatch m;
    BotNode& bot = m.match().player();
    // At 50 hit points and full charge, the spin equals the wear rate: 1 * 0.74.
    bot.hp = 50; // wear rate 0.74
    bot.attackCharge = 1;
    // The signs are negative and the sizes too large on purpose. The voice uses magnitudes and
    // caps them: throttle and turn end at 1, speed at 1.45.
    bot.driveAngularVelocity = -13;
    bot.physicsBody()->velocity = {0, -1000};
    m.state().combatants.throttle[0] = -3;
    m.match().systems(CombatantSlot::player).flame.firing = true;
    MachineVoice v = voice(m.match(), CombatantSlot::player);
    EXPECT_NEAR(v.spin, 0.74f, 1e-6);
    EXPECT_EQ(v.throttle, 1);
    EXPECT_NEAR(v.speed, 1.45f, 1e-6);
    EXPECT_EQ(v.turn, 1);
    EXPECT_TRUE(v.jet);
}

// The shadow has two parts: an ellipse that keeps its angle and opacity, and a hull outline that
// turns with the machine and fades as it rises.
TEST(PresentationFeeds, ShadowsFollowTheMachineAndFadeTheHullWithHeight)
{
    RecordedMatch m;
    Match& match = m.match();
    BotNode& bot = match.player();
    bot.setPosition({400, 300});
    bot.setZRotation(0.7);
    match.systems(CombatantSlot::player).flight.height = 10;
    // This has to run before syncShadows, because the shadow's position uses the ground offset
    // that the lift sets here.
    applyBotMechanics(match); // the machine's lift moves its ground shadow
    syncShadows(match);

    const platform::scene::Node& shadow = *match.nodes.shadows[0];
    ASSERT_EQ(shadow.children().size(), 2u);
    const Point offset = bot.groundShadowOffset();
    EXPECT_NE(offset, Point(0, 0));
    EXPECT_EQ(shadow.position(), Point(400 + offset.x, 300 + offset.y));
    // The order of the children matters: the ellipse comes first and so lies under the hull.
    const platform::scene::Node& ellipse = *shadow.children().front();
    const platform::scene::Node& hull = *shadow.children().back();
    EXPECT_DOUBLE_EQ(hull.zRotation(), 0.7);
    // At height 10 the hull's alpha is 1 / 2.6, about 0.38; on the ground the formula gives 1.
    EXPECT_DOUBLE_EQ(hull.alpha(), 1 / (1 + 0.16 * 10));
    EXPECT_EQ(ellipse.zRotation(), 0);
    EXPECT_EQ(ellipse.alpha(), 1);
    EXPECT_EQ(ellipse.position(), Point(3, -5));
    EXPECT_EQ(hull.position(), Point(1.8, -2.7));

    // A new machine gets a new shadow, still two children.
    resizeShadow(match, CombatantSlot::player);
    EXPECT_EQ(shadow.children().size(), 2u);
}

namespace {

// The player's machine heading up the arena with the given velocity, moved by one sample's worth
// each call.
struct TyreRun {
    // The members below bind to this match, so it has to be declared, and therefore built, first.
    RecordedMatch m;
    Match& match = m.match();
    BotNode& bot = match.player();
    Vector velocity;

    explicit TyreRun(Vector v) : velocity(v)
    {
        bot.setPosition({400, 300});
        bot.setZRotation(0);
        bot.driveAngularVelocity = 0;
        bot.physicsBody()->velocity = v;
    }
    // Physics is not stepped here, so the machine is moved by hand as far as its velocity carries
    // it in 1/24 s. At 120 units per second that is 5 units. The body's velocity stays set
    // throughout, because the sampler reads speed as well as position.
    void sample()
    {
        Point p = bot.position();
        bot.setPosition({p.x + velocity.dx / 24, p.y + velocity.dy / 24});
        sampleTires(match, CombatantSlot::player);
    }
    std::size_t marks() const { return match.nodes.tireMarks.size(); }
    const std::vector<BotDriveWheel>& wheels() const { return BotDriveGeometry::of(bot.kind()).wheels(); }
};

} // namespace

// A mark joins a wheel's previous point to its present one, so the first sample can only remember
// points and the second is the earliest to draw.
TEST(PresentationFeeds, TyreMarksComeFromSlidingWheels)
{
    // Rolling straight on leaves nothing; sliding sideways marks from the second sample on.
    TyreRun forward({0, 200});
    forward.sample();
    forward.sample();
    EXPECT_EQ(forward.marks(), 0u);

    TyreRun sideways({120, 0});
    sideways.sample();
    EXPECT_EQ(sideways.marks(), 0u) << "no previous point yet";
    sideways.sample();
    const std::size_t wheels = sideways.wheels().size();
    ASSERT_EQ(sideways.marks(), wheels);
    const platform::scene::SpriteNode& mark = *sideways.match.nodes.tireMarks[0];
    // With a slide of 120 units per second, the step is 5 and the mark 5.5 long, half a unit extra
    // beyond the distance. Alpha is 120 / 480 = 0.25. The slide runs along x, hence the zero
    // rotation.
    EXPECT_NEAR(mark.size().width, 120.0 / 24 + 0.5, 1e-9);
    EXPECT_NEAR(mark.size().height, sideways.bot.detail() * 3.2, 1e-9);
    EXPECT_NEAR(mark.alpha(), 120.0 / 480, 1e-9);
    EXPECT_NEAR(mark.zRotation(), 0, 1e-9);
    // The mark fades through an action, so having one shows that the fade has been started.
    EXPECT_TRUE(mark.hasActions());

    // A jammed wheel drags: sliding forward faster than 30 marks with it alone.
    TyreRun jammed({0, 60});
    CombatantSystemsState& systems = jammed.match.systems(CombatantSlot::player);
    const std::string wheel = jammed.wheels().front().id;
    systems.accept(wheel, 50, 0);
    // Confirms the setup: a dose of 50 must jam the wheel without taking it off, or the samples
    // below would test something else.
    ASSERT_EQ(systems.snapshot(CombatantSlot::player).wheels.front().condition, WheelCondition::jammed);
    jammed.sample();
    jammed.sample();
    EXPECT_GE(jammed.marks(), 1u);
    const std::size_t before = jammed.marks();
    // Once it comes off it marks nothing at once, and forgets where it was.
    systems.accept(wheel, 30, 0);
    jammed.sample();
    EXPECT_EQ(jammed.marks(), before);
    EXPECT_FALSE(jammed.match.state.presentation.patchPositions[0].contains(wheel));
}

// Being airborne clears the remembered points. If they were kept, the first sample after landing
// would draw a mark across the stretch the machine flew over.
TEST(PresentationFeeds, TyreMarksStopInTheAirAndStartAgainFromTheSecondSampleAfterLanding)
{
    TyreRun run({200, 0});
    run.sample();
    ScalarFlight& flight = run.match.systems(CombatantSlot::player).flight;
    flight.height = 4;
    run.sample();
    EXPECT_EQ(run.marks(), 0u);
    EXPECT_TRUE(run.match.state.presentation.patchPositions[0].empty());
    // Height and vertical velocity are both put to zero, so the flight state is fully at rest on
    // the ground.
    flight.height = 0;
    flight.verticalVelocity = 0;
    run.sample();
    EXPECT_EQ(run.marks(), 0u) << "the first sample after landing has nothing to join";
    run.sample();
    EXPECT_EQ(run.marks(), run.wheels().size());
}

// Marks come from a fixed pool: once it is full, a new mark takes over the oldest node instead of
// adding another.
TEST(PresentationFeeds, TheMarkPoolStopsAtNinetySixAndReusesTheOldestFirst)
{
    TyreRun run({200, 0});
    const std::size_t wheels = run.wheels().size();
    std::size_t drawn = 0;
    // This sample only stores points, so it is not counted in the number drawn.
    run.sample();
    // Runs until the total passes the limit, so at least one slot has been used twice. With four
    // wheels, for example, it would stop at 100 marks drawn for 96 slots, and the next slot would
    // be 4.
    while (drawn <= tireMarkLimit) {
        run.sample();
        drawn += wheels;
    }
    EXPECT_EQ(run.marks(), tireMarkLimit);
    EXPECT_EQ(run.match.state.presentation.nextTireMark, (drawn - tireMarkLimit) % tireMarkLimit);
    // Slot 0 was reused by the latest sample: shown again with a fresh fade.
    const platform::scene::SpriteNode& first = *run.match.nodes.tireMarks[0];
    EXPECT_FALSE(first.isHidden());
    // By the speed formula this would be 200 / 480, about 0.42, so the value shows the cap at
    // work.
    EXPECT_DOUBLE_EQ(first.alpha(), 0.36) << "fast slides mark no darker than this";
    // A mark is centred halfway along the last step, 200 / 48 behind the machine's present
    // position. The wide tolerance leaves room for the wheel's distance from the machine's centre.
    EXPECT_NEAR(first.position().x, run.bot.position().x - 200.0 / 48, 40);
}

namespace {

// A tally of the smoke and sparks now in the world, with the radius of the largest puff.
struct Debris {
    int smoke = 0;
    int sparks = 0;
    double largestPuff = 0;
};

// Smoke and sparks share one node name, so they are told apart by line width: 2 means a spark, any
// other shape counts as smoke. Changing the line width in the effect would break this count.
Debris roundDebris(const Match& m)
{
    Debris d;
    for (const auto& child : m.nodes.world->children()) {
        if (child->name() != "round-debris") continue;
        auto shape = std::dynamic_pointer_cast<platform::scene::ShapeNode>(child);
        if (!shape) continue;
        if (shape->lineWidth() == 2) {
            ++d.sparks;
        } else {
            ++d.smoke;
            // The path is round, so half the width of its bounding box is the puff's radius.
            d.largestPuff = std::max(d.largestPuff, shape->path().boundingBox().width() / 2);
        }
    }
    return d;
}

} // namespace

// Low hit points start the smoke, and lower ones also quicken the pace and add sparks. Reduced
// motion removes the smoke but keeps sparks and pace.
TEST(PresentationFeeds, SmokeAndSparksArePacedByHitPoints)
{
    struct Case {
        const char* name;
        double hp;
        bool heldDown;
        bool reducedMotion;
        double pace;
        bool smokes;
        bool sparks;
        double puff;
    };
    const Case cases[] = {
        {"healthy", 80, false, false, 0.38, false, false, 0},
        {"40 HP", 40, false, false, 0.38, true, false, 5},
        {"40 HP, held down", 40, true, false, 0.38, true, true, 5},
        {"20 HP", 20, false, false, 0.16, true, true, 9},
        {"20 HP, reduced motion", 20, false, true, 0.16, false, true, 0},
    };
    for (const Case& c : cases) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        options.reducedMotion = c.reducedMotion;
        RecordedMatch m(options);
        Match& match = m.match();
        match.player().hp = c.hp;
        // The hold lasts until simTime 100, far beyond the times used here, and brings sparks at a
        // hit point level that otherwise only smokes.
        if (c.heldDown) match.condition(CombatantSlot::player).off = 100;
        MatchState& s = m.state();
        s.match.simTime = 1;
        showCondition(match, CombatantSlot::player);
        // The next time is set even for the healthy machine that shows nothing, so the pace runs
        // independently of whether anything is drawn.
        EXPECT_DOUBLE_EQ(match.condition(CombatantSlot::player).nextSmoke, 1 + c.pace) << c.name;
        Debris first = roundDebris(match);
        EXPECT_EQ(first.smoke, c.smokes ? 1 : 0) << c.name;
        EXPECT_EQ(first.sparks, c.sparks ? 1 : 0) << c.name;
        EXPECT_EQ(first.largestPuff, c.puff) << c.name;
        // Just before and exactly at the due time: nothing new at 1 + pace - 0.01, one more of
        // each at 1 + pace. The limit is therefore inclusive.
        s.match.simTime = 1 + c.pace - 0.01;
        showCondition(match, CombatantSlot::player);
        EXPECT_EQ(roundDebris(match).smoke + roundDebris(match).sparks, first.smoke + first.sparks)
            << c.name << ": nothing new before the pace is up";
        s.match.simTime = 1 + c.pace;
        showCondition(match, CombatantSlot::player);
        // The scene is not stepped between the calls, so the first puff has not faded and the
        // count doubles.
        EXPECT_EQ(roundDebris(match).smoke, 2 * first.smoke) << c.name;
        EXPECT_EQ(roundDebris(match).sparks, 2 * first.sparks) << c.name;
    }
}

namespace {

// What a test reads back from a badge: the symbol's name and its colour.
struct Badge {
    std::string symbol;
    platform::graphics::Color tint;
};

// Gives an empty result when the machine has no badge or its plate has no glyph. The glyph must be
// the plate's first child, and its node name is the symbol.
std::optional<Badge> badgeOf(const BotNode& bot)
{
    auto plate = bot.childNode("condition-badge");
    if (!plate || plate->children().empty()) return std::nullopt;
    auto glyph = std::dynamic_pointer_cast<platform::scene::SpriteNode>(plate->children().front());
    if (!glyph) return std::nullopt;
    return Badge{glyph->name(), glyph->color()};
}

} // namespace

// One badge is shown even when several conditions run, so the table fixes which one wins.
TEST(PresentationFeeds, ConditionBadgesByPriorityAndTint)
{
    struct Case {
        const char* name;
        double reverse, clutter, xp, power;
        const char* symbol; // none when empty
        platform::graphics::Color tint;
    };
    using namespace SystemColors;
    // The numbers are end times, read at simTime 10: 20 is still running and 5 is over. Reverse,
    // clutter and xp each win over power in the symbol. Power still changes the clutter badge's
    // tint from orange to yellow, while reverse stays pink.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, "", {}},
        {"reverse and power", 20, 0, 0, 20, "ladybug.fill", pink},
        {"clutter and power", 0, 20, 0, 20, "doc.on.doc.fill", plainYellow},
        {"clutter alone", 0, 20, 0, 0, "doc.on.doc.fill", orange},
        {"xp over power", 0, 0, 20, 20, "hourglass", plainYellow},
        {"power alone", 0, 0, 0, 20, "bolt.fill", plainYellow},
        {"ran out", 5, 5, 5, 5, "", {}},
    };
    for (const Case& c : cases) {
        RecordedMatch m;
        Match& match = m.match();
        m.state().match.simTime = 10;
        ArenaCondition& condition = match.condition(CombatantSlot::opponent);
        condition.reverse = c.reverse;
        condition.clutter = c.clutter;
        condition.xp = c.xp;
        condition.power = c.power;
        showCondition(match, CombatantSlot::opponent);
        std::optional<Badge> badge = badgeOf(match.opponent());
        // An empty symbol means no badge may exist at all, so the checks on its look are skipped.
        if (std::string(c.symbol).empty()) {
            EXPECT_FALSE(badge) << c.name;
            continue;
        }
        ASSERT_TRUE(badge) << c.name;
        EXPECT_EQ(badge->symbol, c.symbol) << c.name;
        EXPECT_EQ(badge->tint, c.tint) << c.name;
        auto plate = match.opponent().childNode("condition-badge");
        // The plate hangs 4 units beyond the machine's touch reach, so larger machines carry it
        // further out.
        EXPECT_EQ(plate->position(), Point(0, -4 - match.opponent().touchReach())) << c.name;
        EXPECT_EQ(plate->zPosition(), 26) << c.name;
    }
}

// The badge node is kept from call to call while its symbol stays the same, exchanged when another
// symbol takes over, and removed when its last condition ends.
TEST(PresentationFeeds, ABadgeIsRebuiltOnlyWhenItsSymbolChangesAndGoesWithItsCondition)
{
    RecordedMatch m;
    Match& match = m.match();
    ArenaCondition& c = match.condition(CombatantSlot::player);
    m.state().match.simTime = 1;
    c.clutter = 5;
    showCondition(match, CombatantSlot::player);
    const auto first = match.player().childNode("condition-badge");
    ASSERT_TRUE(first);
    m.state().match.simTime = 2;
    c.power = 4; // the tint would change, the symbol does not
    showCondition(match, CombatantSlot::player);
    EXPECT_EQ(match.player().childNode("condition-badge"), first);
    // Reverse outranks clutter, so the symbol changes and a new node must replace the old one.
    c.reverse = 9;
    showCondition(match, CombatantSlot::player);
    auto second = match.player().childNode("condition-badge");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The test's own pointer keeps the first badge alive, so it can be asked whether it was
    // detached. The count that follows makes sure the two did not end up side by side.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(match.player().childNodes("condition-badge").size(), 1u);
    // The end times were 5, 4 and 9, so by 10 no condition is left to show.
    m.state().match.simTime = 10;
    showCondition(match, CombatantSlot::player);
    EXPECT_FALSE(match.player().childNode("condition-badge"));
}

// The net hangs on the machine and moves with it, whereas the cage is placed in the world at the
// spot stored in the condition.
TEST(PresentationFeeds, TheNetAndTheWindowCage)
{
    RecordedMatch m;
    Match& match = m.match();
    ArenaCondition& c = match.condition(CombatantSlot::opponent);
    m.state().match.simTime = 1;
    c.net = 3;
    c.cage = 4;
    c.cageOrigin = {500, 420};
    showCondition(match, CombatantSlot::opponent);

    auto net = match.opponent().childNode("restraint");
    ASSERT_TRUE(net);
    EXPECT_EQ(net->zPosition(), 24);
    EXPECT_DOUBLE_EQ(net->zRotation(), 0.5);
    ASSERT_EQ(net->children().size(), 18u);
    for (const auto& child : net->children()) {
        auto line = std::dynamic_pointer_cast<platform::scene::ShapeNode>(child);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->strokeColor(), SystemColors::cyan);
        // Each strand must stay inside a circle of radius sqrt(1400), about 37.4, tested at two
        // opposite corners of its bounding box.
        const platform::geometry::Rect box = line->path().boundingBox();
        for (Point corner : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.maxY()}})
            EXPECT_LE(std::hypot(corner.x, corner.y), std::sqrt(1400) + 1e-9);
    }

    // The name ends in the slot's index, so both machines can be caged at once without their nodes
    // being confused. Here only the rival's, 1, exists.
    auto cage =
        std::dynamic_pointer_cast<platform::scene::ShapeNode>(match.nodes.world->childNode("window-cage-1"));
    ASSERT_TRUE(cage);
    EXPECT_FALSE(match.nodes.world->childNode("window-cage-0"));
    EXPECT_EQ(cage->position(), Point(500, 420));
    // The box is 150 by 132 around the node's own origin, so the cage is centred on the stored
    // point.
    EXPECT_EQ(cage->path().boundingBox(), platform::geometry::Rect(-75, -66, 150, 132));
    ASSERT_EQ(cage->children().size(), 2u);
    auto text = std::dynamic_pointer_cast<platform::scene::LabelNode>(cage->children().back());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Window cage    \u00d7");

    // Built once, then gone when each runs out.
    showCondition(match, CombatantSlot::opponent);
    EXPECT_EQ(match.opponent().childNode("restraint"), net);
    EXPECT_EQ(match.nodes.world->childNode("window-cage-1"), cage);
    // At simTime 3 a net ending at 3 is already gone, so the end time is exclusive. The cage ends
    // at 4 and must outlast it.
    m.state().match.simTime = 3;
    showCondition(match, CombatantSlot::opponent);
    EXPECT_FALSE(match.opponent().childNode("restraint"));
    EXPECT_TRUE(match.nodes.world->childNode("window-cage-1"));
    m.state().match.simTime = 4;
    showCondition(match, CombatantSlot::opponent);
    EXPECT_FALSE(match.nodes.world->childNode("window-cage-1"));
}

// The shell is wrapped first and the machine moved afterwards, so the mask can only match if
// showCondition brings it along.
TEST(PresentationFeeds, AMeltShellsMaskFollowsItsMachineAndSmokeRisesFromItInTheWorld)
{
    RecordedMatch m;
    Match& match = m.match();
    BotNode& bot = match.opponent();
    bot.setPosition({300, 200});
    auto shell = MeltShell::wrap(bot, *match.nodes.world);
    bot.setPosition({320, 180});
    bot.setZRotation(-1);
    // Low enough for the first call to put debris into the world at once.
    bot.hp = 20;
    showCondition(match, CombatantSlot::opponent);
    EXPECT_EQ(shell->stencil()->position(), Point(320, 180));
    EXPECT_EQ(shell->stencil()->zRotation(), -1);
    auto puff = match.nodes.world->childNode("round-debris");
    ASSERT_TRUE(puff);
    // The puff is found directly under the world, so its position must be the machine's point
    // converted from the shell's coordinates to the world's.
    EXPECT_EQ(puff->position(), match.nodes.world->convertPoint({320, 180}, *shell));
}
