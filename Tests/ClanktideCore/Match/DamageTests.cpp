/*
 * Sends hits with known numbers through applyDamage, flushComponentDamage and decorateDamage and
 * checks what they leave in HP, queued doses, input, events, debris, flames, panels and sound.
 * hit() defers: HP drops at once, while the dose waits in pendingComponentDamage until a flush
 * turns it into jams, detachments and debris. dose() uses that gap to set the queued amount
 * itself. Where HP, event ids or debris from one case would disturb the next, each case gets a new
 * match.
 */
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Arena/FakeAudioEngine.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "MatchFixture.hpp"
#include "Platform/Audio/WaveFixtures.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Vector;
using Source = AcceptedDamageEvent::Source;
using Transition = ComponentDamageEvent::Transition;

namespace {

constexpr CombatantSlot player = CombatantSlot::player;
constexpr CombatantSlot rival = CombatantSlot::opponent;

// The normal always points along +x, which the wheel test relies on: the shed wheel gains speed in
// x and none in y.
WeaponContact contactAt(Point point, std::optional<std::string> material = {},
                        std::optional<std::string> component = {})
{
    WeaponContact contact;
    contact.point = point;
    contact.normal = {1, 0};
    contact.materialID = std::move(material);
    contact.componentID = std::move(component);
    return contact;
}

// A deferred hit, so the queued dose can be read before the flush.
void hit(Match& m, CombatantSlot slot, double amount, std::optional<double> direct,
         Source source = Source::hammer(), const WeaponContact& contact = {})
{
    // Without `direct`, the HP loss and the dose are both derived from `amount`; with it, `direct`
    // sets them and `amount` still decides about impacts and sound.
    applyDamage(m, slot, amount, std::nullopt, std::nullopt, source, contact, true, direct);
}

// A dose of exactly `amount` on one component, flushed at once.
void dose(Match& m, CombatantSlot slot, const std::string& componentID, double amount)
{
    // A direct HP of 0 leaves the machine's HP alone while still queuing an entry for the
    // component.
    hit(m, slot, 20, 0, Source::hammer(), contactAt({500, 400}, std::nullopt, componentID));
    // back() needs that entry to exist, so dose() may only be used while the match accepts damage;
    // a hit turned away would leave the queue empty.
    m.state.combat.pendingComponentDamage.back().amount = amount;
    flushComponentDamage(m);
}

int wheelFailures(const Match& m, std::string_view componentID)
{
    // Failures are counted per component, so one wheel's event cannot cover for another's.
    int n = 0;
    for (const HUDMechanicsEvent& e : m.state.combat.hudMechanicsEvents)
        n += e.kind == HUDMechanicsEventKind::wheelFailed && e.componentID == componentID;
    return n;
}

} // namespace

TEST(Damage, HitPointsAndDoseUnderTheShield)
{
    struct Case {
        double amount;
        std::optional<double> direct;
        bool shield;
        double hpLoss, dose;
    };
    // Without direct HP, 2 % of the amount goes to HP and 25 % to the dose: 20 gives 0.4 and 5.
    // Direct HP serves as both. The shield halves each, so 16 becomes 8 and 8. HP stops at 0, but
    // the dose is not capped: 500 takes 100 HP and queues 500.
    const Case cases[] = {
        {20, std::nullopt, false, 0.4, 5}, {20, std::nullopt, true, 0.2, 2.5},
        {50, 16, false, 16, 16},           {50, 16, true, 8, 8},
        {50, 500, false, 100, 500},        {4, std::nullopt, false, 0.08, 1},
    };
    for (const Case& c : cases) {
        RecordedMatch run;
        Match& m = run.match();
        m.opponent().resources.shieldRemaining = c.shield ? 2 : 0;
        hit(m, rival, c.amount, c.direct);
        EXPECT_NEAR(100 - m.opponent().hp, c.hpLoss, 1e-9) << c.amount;
        EXPECT_GE(m.opponent().hp, 0);
        ASSERT_EQ(m.state.combat.pendingComponentDamage.size(), 1u);
        EXPECT_DOUBLE_EQ(m.state.combat.pendingComponentDamage[0].amount, c.dose) << c.amount;
    }
    RecordedMatch rail;
    applyDamage(rail.match(), rival, 4, std::nullopt, std::nullopt, Source::rail(), {}, false, std::nullopt);
    // 2 % of 4 is 0.08. The comparison has no tolerance, so even a change in the order of the
    // arithmetic can break it.
    EXPECT_EQ(rail.match().opponent().hp, 99.92) << "exact, as the rail checks expect";
}

TEST(Damage, CallsThatDoNotFitAreIgnored)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    // The five cases are a decided match, a paused one, a zero amount, a NaN amount and a match
    // still counting down. The countdown is chosen when the match is built, the others are set
    // afterwards.
    for (int c = 0; c < 5; ++c) {
        RecordedMatch run(c == 4 ? RecordedMatch::countdownOptions() : RecordedMatch::fightOptions());
        Match& m = run.match();
        double amount = 20;
        if (c == 0) m.state.match.matchOver = true;
        if (c == 1) m.state.match.pausedMatch = true;
        if (c == 2) amount = 0;
        if (c == 3) amount = nan;
        // An accepted call would show, since the direct 5 would bring HP down to 95.
        hit(m, rival, amount, 5);
        EXPECT_EQ(m.opponent().hp, 100) << c;
        EXPECT_TRUE(m.state.combat.pendingComponentDamage.empty()) << c;
    }
    RecordedMatch run;
    // The amount is valid, so the call is not turned away and the NaN reaches the HP arithmetic.
    hit(run.match(), rival, 20, nan);
    EXPECT_EQ(run.match().opponent().hp, 100) << "a NaN direct HP counts as 0";
    EXPECT_FALSE(std::isnan(run.match().opponent().hp));
}

TEST(Damage, HeavyHitsReleaseThePlayersLatchedWeapon)
{
    struct Case {
        double amount;
        std::optional<double> direct;
        bool shield;
        Source source;
        bool interrupts;
    };
    // Direct HP decides when given: 2 leaves the latch and 3 releases it, with the same amount of
    // 6. Otherwise the shielded amount has to reach 6: 12 under a shield counts as 6 and releases,
    // 11 counts as 5.5 and 5.9 falls just short. Flame does not release even at 500.
    const Case cases[] = {
        {6, 2, false, Source::hammer(), false},
        {6, 3, false, Source::hammer(), true},
        {6, std::nullopt, false, Source::hammer(), true},
        {11, std::nullopt, true, Source::hammer(), false},
        {12, std::nullopt, true, Source::hammer(), true},
        {500, std::nullopt, false, Source::flame(BotKind::splitjaw), false},
        {5.9, std::nullopt, false, Source::primary(BotKind::slagbar), false},
    };
    for (const Case& c : cases) {
        RecordedMatch run;
        Match& m = run.match();
        // Latch and pending strike are both set first, so an interruption has to clear the two and
        // raise primaryInterrupted.
        m.state.input.primaryLatched = true;
        m.state.input.pendingStrike = true;
        m.player().resources.shieldRemaining = c.shield ? 1 : 0;
        hit(m, player, c.amount, c.direct, c.source);
        EXPECT_EQ(m.state.input.primaryLatched, !c.interrupts) << c.amount;
        EXPECT_EQ(m.state.input.primaryInterrupted, c.interrupts) << c.amount;
        EXPECT_EQ(m.state.input.pendingStrike, !c.interrupts) << c.amount;
    }
    RecordedMatch run;
    hit(run.match(), rival, 50, std::nullopt);
    run.match().state.input.primaryLatched = true;
    // The latch was set after the first hit on the rival, so this second one is the check; an
    // amount of 50 on the player would release it.
    hit(run.match(), rival, 50, std::nullopt);
    EXPECT_TRUE(run.match().state.input.primaryLatched)
        << "hits on the rival never touch the player's weapon";
}

TEST(Damage, BigHitsMakeAnImpactEventOnlyOnAKnownTarget)
{
    // The target is read from a separate match with the same default options, so its id also fits
    // the rival in each case below.
    RecordedMatch probe;
    std::vector<DamageMaterial> targets = ComponentMaterial::targets(probe.match().systems(rival));
    ASSERT_FALSE(targets.empty());
    const DamageMaterial& target = targets.front();

    struct Case {
        double amount;
        bool shield;
        std::optional<std::string> material;
        Source source;
        bool event;
    };
    // The limit is 14 after the shield: 28 halves to 14 and makes an event, 27 halves to 13.5 and
    // does not. The rows with 90 are far above it, so only the missing or unknown target, or the
    // flame source, can explain their silence.
    const Case cases[] = {
        {27, true, target.id, Source::hammer(), false},
        {28, true, target.id, Source::hammer(), true},
        {14, false, target.id, Source::primary(BotKind::kilnjaw), true},
        {90, false, std::nullopt, Source::hammer(), false},
        {90, false, "no-such-target", Source::hammer(), false},
        {90, false, target.id, Source::flame(BotKind::splitjaw), false},
    };
    for (const Case& c : cases) {
        RecordedMatch run;
        Match& m = run.match();
        m.opponent().resources.shieldRemaining = c.shield ? 1 : 0;
        // Direct HP is 0, so the event must come from the amount and not from HP lost.
        hit(m, rival, c.amount, 0, c.source, contactAt({400, 300}, c.material));
        const auto& events = m.state.combat.componentTransitions;
        ASSERT_EQ(events.size(), c.event ? 1u : 0u) << c.amount;
        if (!c.event) continue;
        const ComponentDamageEvent& e = events.front();
        EXPECT_EQ(e.transition, Transition::impact);
        // Ids start at 1 in a new match, and nothing before this hit has taken one.
        EXPECT_EQ(e.eventID, 1u);
        EXPECT_EQ(e.slot, rival);
        EXPECT_EQ(e.materialID, target.id);
        EXPECT_EQ(e.componentID, target.componentID);
        EXPECT_EQ(e.point, (Point{400, 300}));
        EXPECT_EQ(e.worldPolygons.size(), 1u);
        EXPECT_FALSE(e.finishID);
    }
}

TEST(Damage, AWheelPastBothThresholdsJamsDetachesAndSheds)
{
    RecordedMatch run;
    Match& m = run.match();
    const BotDamageComponent& wheel = BotDamageGeometry::of(m.opponent().kind()).wheels().front();
    // The body gets a velocity unlike the shedding push, so the debris check can tell the
    // inherited part from the added one.
    if (auto* body = m.opponent().physicsBody()) body->velocity = {10, -20};
    Vector carried = m.opponent().physicsBody() ? m.opponent().physicsBody()->velocity : Vector{0, 0};

    // With no shield the direct 80 is both the HP loss and the dose, and it carries the wheel past
    // jamming and detaching in a single flush.
    hit(m, rival, 20, 80, Source::primary(BotKind::kilnjaw), contactAt({500, 400}, std::nullopt, wheel.id));
    EXPECT_TRUE(m.state.combat.componentTransitions.empty()) << "deferred: the state waits for the flush";
    EXPECT_DOUBLE_EQ(m.opponent().hp, 20) << "deferred: the HP drops at once";
    flushComponentDamage(m);

    std::vector<Transition> kinds;
    std::vector<std::uint64_t> ids;
    for (const ComponentDamageEvent& e : m.state.combat.componentTransitions) {
        kinds.push_back(e.transition);
        ids.push_back(e.eventID);
        EXPECT_EQ(e.material, BotPartMaterial::rubber);
        EXPECT_EQ(e.materialID, wheel.id) << "no material id: the component's";
    }
    // Only the presence of both transitions is required; further events may come with them.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), Transition::jammed), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), Transition::detached), kinds.end());
    // Ids run 1, 2, 3 in list order, without a gap or a repeat.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i + 1);
    ASSERT_EQ(m.state.combat.hudMechanicsEvents.size(), 1u) << "jammed and detached: one failure shown";
    EXPECT_EQ(wheelFailures(m, wheel.id), 1);
    EXPECT_EQ(m.state.combat.hudMechanicsEvents[0].slot, HUDCombatantSlot::opponent);

    const auto& bodies = m.state.combat.blockingDebris.bodies;
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].id, 1u);
    EXPECT_EQ(bodies[0].componentID, wheel.id);
    EXPECT_EQ(bodies[0].remaining, 5);
    // The push is 75 along the contact normal on top of the machine's own motion: 75 + 10 in x,
    // and only the carried -20 in y, if there is a body.
    EXPECT_DOUBLE_EQ(bodies[0].velocity.dx, 75 + carried.dx);
    EXPECT_DOUBLE_EQ(bodies[0].velocity.dy, carried.dy);
    EXPECT_FALSE(bodies[0].polygons.empty());
    EXPECT_TRUE(m.state.combat.pendingComponentDamage.empty());

    // A second wheel already gone: nothing more from the same component.
    hit(m, rival, 20, 80, Source::hammer(), contactAt({500, 400}, std::nullopt, wheel.id));
    flushComponentDamage(m);
    // `bodies` refers to the live list, so this sees the state after the second flush.
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_EQ(m.state.combat.hudMechanicsEvents.size(), 1u);
}

// The left deck half carries two wheels: losing it fails each wheel once, however worn, jammed or
// gone it was before.
TEST(Damage, AWheelLosingItsSupportFailsOnlyIfStillRunning)
{
    struct Case {
        double firstDose; // on wheel 0 before the deck goes
        int supportLost;  // a wheel already off loses no support
    };
    // Doses of 0, 30 and 50 leave wheel 0 attached, so it loses its support together with wheel 2.
    // At 80 it is off beforehand and only wheel 2 is left to lose support.
    const Case cases[] = {{0, 2}, {30, 2}, {50, 2}, {80, 1}};
    for (const Case& c : cases) {
        HeadlessMatch::Options options = RecordedMatch::fightOptions();
        // The component ids below are compass parts, so the rival has to be a compass.
        options.rival = BotKind::compass;
        RecordedMatch run(options);
        Match& m = run.match();
        if (c.firstDose > 0) dose(m, rival, "compass.wheel.0", c.firstDose);
        dose(m, rival, "compass.armor.deck-left", 60);
        // A jam or detachment from the first dose already shows this failure, and the deck's loss
        // must not show it again.
        EXPECT_EQ(wheelFailures(m, "compass.wheel.0"), 1) << c.firstDose;
        EXPECT_EQ(wheelFailures(m, "compass.wheel.2"), 1) << c.firstDose;
        int supportLost = 0;
        for (const ComponentDamageEvent& e : m.state.combat.componentTransitions)
            supportLost += e.transition == Transition::supportLost;
        EXPECT_EQ(supportLost, c.supportLost) << c.firstDose;
    }
}

TEST(Damage, DebrisAndEventListsKeepTheirCaps)
{
    RecordedMatch run;
    Match& m = run.match();
    auto& debris = m.state.combat.blockingDebris;
    // Eight bodies fill the list with ids 1 to 8. Taking them from nextID makes the shed wheel
    // number 9, and body 1 has to go.
    for (int i = 0; i < 8; ++i) {
        BlockingDebris::Body body;
        body.id = ++debris.nextID;
        debris.bodies.push_back(body);
    }
    // One place is left, while a dose of 80 yields at least a jam and a detachment, so the cap of
    // 128 is really reached.
    m.state.combat.componentTransitions.resize(127);
    const BotDamageComponent& wheel = BotDamageGeometry::of(m.opponent().kind()).wheels().front();
    dose(m, rival, wheel.id, 80);
    ASSERT_EQ(debris.bodies.size(), 8u);
    EXPECT_EQ(debris.bodies.front().id, 2u) << "the oldest body made room";
    EXPECT_EQ(debris.bodies.back().id, 9u);
    EXPECT_EQ(m.state.combat.componentTransitions.size(), 128u);
    EXPECT_NE(m.state.combat.componentTransitions.back().transition, Transition::impact);
}

TEST(Damage, AJammedPortCutsThatSidesFlameInTheSameFlush)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.rival = BotKind::splitjaw;
    RecordedMatch run(options);
    Match& m = run.match();
    const auto& port = BotDamageGeometry::of(BotKind::splitjaw).flamePort();
    ASSERT_TRUE(port);
    // Both sides' flames are lit: index 1 is the rival's and has to go out, index 0 is the
    // player's and shows that the cut is limited to one side.
    m.state.combat.flames[0] = FlameSnapshot{};
    m.state.combat.flames[1] = FlameSnapshot{};
    dose(m, rival, port->id, 60);
    // Either outcome will do, a port that is jammed or one that has come off.
    EXPECT_TRUE(m.systems(rival).portJammed || !m.systems(rival).portAttached());
    EXPECT_FALSE(m.state.combat.flames[1]) << "the rival's flame is out";
    EXPECT_TRUE(m.state.combat.flames[0]) << "the player's flame is not the rival's port";
}

TEST(Damage, ArmourPanelsWearByTier)
{
    struct Case {
        double from, to;
        int stripped;
        bool scratched;
    };
    // Going from 81 to 79 crosses one tier and strips one panel, while 79 to 78.5 stays inside a
    // tier and strips none. A drop from 100 to 35 crosses three tiers in one call and has to strip
    // a panel for each.
    const Case cases[] = {{81, 79, 1, true}, {100, 35, 3, true}, {100, 99.9, 0, false}, {79, 78.5, 0, true}};
    for (const Case& c : cases) {
        RecordedMatch run;
        Match& m = run.match();
        BotNode& bot = m.opponent();
        if (bot.wearPanels().empty()) GTEST_SKIP() << "this machine carries no armour panels";
        // HP is set directly and the earlier value passed as `from`, so the tiers are tested
        // without going through applyDamage.
        bot.hp = c.to;
        decorateDamage(m, rival, c.from, bot.position());
        int hidden = 0, bare = 0;
        for (const auto& panel : bot.wearPanels())
            hidden += panel->isHidden();
        // The bare patches are looked for among the panels' siblings; rfind at position 0 tests
        // whether the name begins with the prefix.
        for (const auto& child : bot.wearPanels().front()->parent()->children())
            bare += child->name().rfind("bare-", 0) == 0;
        int flying = 0;
        // Stripped panels fly as children of the world node, so one count there covers those of
        // this case, the match being new.
        for (const auto& child : m.nodes.world->children())
            if (child->name() == "round-debris") {
                ++flying;
                EXPECT_EQ(child->zPosition(), 6);
            }
        // A machine with fewer panels than tiers crossed can only strip the ones it has.
        int expected = std::min<int>(c.stripped, static_cast<int>(bot.wearPanels().size()));
        EXPECT_EQ(hidden, expected) << c.from << " → " << c.to;
        EXPECT_EQ(bare, expected);
        EXPECT_EQ(flying, expected);
    }
}

// What the sound is handed for each hit, heard through an engine that keeps what it is told: the
// pan across the arena, the family (a wheel sounds as rubber), the level from the shielded amount.
TEST(Damage, EachAcceptedHitReachesTheSound)
{
    audiotest::TempFolder folder;
    // Every sample a different length, so a scheduled buffer tells which one it is.
    for (std::size_t i = 0; i < ArenaSound::sampleNames.size(); ++i)
        audiotest::writeWave(
            folder.path() / (std::string(ArenaSound::sampleNames[i]) + ".wav"),
            platform::audio::PcmBuffer{{48000, 1}, {std::vector<float>(480 + 16 * i, 0.25f)}});
    auto engine = std::make_shared<audiotest::FakeAudioEngine>();
    auto sound = std::make_shared<ArenaSound>(engine, folder.path());
    sound->prepare();
    auto sampleName = [](const audiotest::FakeAudioEngine::Scheduled& s) {
        // Inverts the length written above: sample 3 has 528 frames, and (528 - 480) / 16 gives 3
        // again.
        return ArenaSound::sampleNames[(s.buffer->frameLength() - 480) / 16];
    };

    RecordedMatch run;
    Match& m = run.match();
    run.scene().sound = sound;
    const double width = m.worldSize().width;
    const std::string wheel = BotDamageGeometry::of(m.opponent().kind()).wheels().front().id;
    struct Case {
        double x;
        bool wheel, shield;
        float pan;
        std::string_view family;
        double level;
    };
    // The level is 0.24 plus 0.44 times the root of the shielded amount over 26: a full 26 gives
    // 0.68, and the halved 13 gives about 0.551.
    const double full = 0.24 + 0.44, half = 0.24 + 0.44 * std::sqrt(0.5);
    // Pan is 0.82 times the offset from the middle over half the width: 0.75 of the width lies
    // halfway out and gives 0.41. Contacts outside the arena, at -400 or three widths, stay at the
    // end values.
    const Case cases[] = {
        {0.5 * width, false, false, 0, "hammer", full}, {0, false, false, -0.82f, "hammer", full},
        {width, false, false, 0.82f, "hammer", full},   {0.75 * width, false, false, 0.41f, "hammer", full},
        {-400, false, false, -0.82f, "hammer", full},   {3 * width, false, false, 0.82f, "hammer", full},
        {0.5 * width, false, true, 0, "hammer", half},  {0.5 * width, true, false, 0, "thud", full},
    };
    for (const Case& c : cases) {
        m.state.match.simTime += 1; // past the sound's own repeat throttle
        m.opponent().resources.shieldRemaining = c.shield ? 1 : 0;
        const std::size_t heard = engine->scheduled.size();
        // Direct HP of 0 keeps the rival at full HP through all the rows, which share this one
        // match.
        hit(m, rival, 26, 0, Source::hammer(),
            contactAt({c.x, 300}, std::nullopt, c.wheel ? std::optional(wheel) : std::nullopt));
        // Exactly one buffer per hit; the assertion also guards the back() that follows.
        ASSERT_EQ(engine->scheduled.size(), heard + 1) << c.x;
        const auto& played = engine->scheduled.back();
        EXPECT_NEAR(played.pan, c.pan, 1e-6) << c.x;
        // Only the start of the name is compared, so any sample of the family will do.
        EXPECT_EQ(sampleName(played).substr(0, c.family.size()), c.family) << c.x;
        EXPECT_NEAR(played.volume, c.level, 1e-6) << c.x;
    }

    // Taken back by the host, the sound hears nothing and the hit still lands.
    run.scene().sound.reset();
    // The test's own pointer is dropped as well as the scene's. The engine is still held here, so
    // its list can be read afterwards.
    sound.reset();
    m.state.match.simTime += 1;
    const std::size_t heard = engine->scheduled.size();
    const double hp = m.opponent().hp;
    // The last row left the rival without a shield, so the direct 5 comes off whole.
    hit(m, rival, 26, 5, Source::hammer(), contactAt({100, 300}));
    EXPECT_EQ(engine->scheduled.size(), heard);
    EXPECT_DOUBLE_EQ(m.opponent().hp, hp - 5);
}
