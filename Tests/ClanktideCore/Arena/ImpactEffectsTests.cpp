/*
 * Checks the contact effects through their four fixed pools: debris mirrors, cosmetic chunks,
 * fragments and glints. Fragments and glints come from emit, chunks from the damage events in a
 * snapshot passed to apply, and mirrors from that snapshot's debris bodies; advance then ages,
 * moves and fades what is live, and reset empties the pools. Expected values are worked out from
 * the burst number, the index within a burst and the polygon geometry, so the order of calls
 * within a test matters: an extra emit or apply would shift cursors and spreads.
 */
#include "ClanktideCore/Arena/ImpactEffects.hpp"

#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/FlashTexture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Vector;
using Transition = ComponentDamageEvent::Transition;

// Stands for any unusable number in the tests below: positions, scales, polygon points, opacity
// and time steps.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A damage event with usable defaults: the contact (5, 5) lies inside the 20 × 16 rectangle and
// the direction is along +x. Tests overwrite just the fields they are about.
ComponentDamageEvent event(std::uint64_t round, std::uint64_t id, Transition transition,
                           BotPartMaterial material = BotPartMaterial::steel)
{
    ComponentDamageEvent e;
    e.roundID = round;
    e.eventID = id;
    e.transition = transition;
    e.material = material;
    e.point = {5, 5};
    e.direction = {1, 0};
    e.worldPolygons = {{{0, 0}, {20, 0}, {20, 16}, {0, 16}}};
    return e;
}

// Counts the live slots of the whole pool, since dead slots stay in the list; each bool adds 0 or
// 1.
std::size_t liveChunks(const ImpactEffects& effects)
{
    std::size_t n = 0;
    for (const auto& chunk : effects.chunks())
        n += chunk.isLive();
    return n;
}

// A fragment slot counts as live while it has life left.
std::size_t liveFragments(const ImpactEffects& effects)
{
    std::size_t n = 0;
    for (const auto& fragment : effects.fragments())
        n += fragment.life > 0;
    return n;
}

TEST(ImpactEffects, BuildsItsFourPoolsOnceInChildOrder)
{
    auto effects = ImpactEffects::make();
    EXPECT_EQ(effects->name(), "contact-effects");
    // Eight mirrors, sixteen chunks, forty-eight fragments and eight glints make 80 children. The
    // chunks therefore start at index 8 and end at 23.
    ASSERT_EQ(effects->children().size(), 8u + 16u + 48u + 8u);
    EXPECT_EQ(effects->children()[0]->name(), "blocking-debris-0");
    EXPECT_EQ(effects->children()[8]->name(), "cosmetic-chunk-0");
    EXPECT_EQ(effects->children()[23]->name(), "cosmetic-chunk-15");
    EXPECT_EQ(effects->chunks()[3].node->zPosition(), 6.1);
    EXPECT_EQ(effects->mirrors()[0].node->zPosition(), 6);
    EXPECT_EQ(effects->fragments()[0].node->zPosition(), 35);
    EXPECT_EQ(effects->glints()[0].node->zPosition(), 36);
    // The combatant's hit flash and the glints share one texture.
    EXPECT_EQ(ImpactEffects::flashTexture().get(), flashTexture().get());
    EXPECT_EQ(effects->glints()[0].node->texture().get(), flashTexture().get());
}

TEST(ImpactEffects, EmitFollowsItsCountsScalesAndSpreads)
{
    auto effects = ImpactEffects::make();
    // A position with a NaN is refused as a whole: no fragment appears and the serial does not
    // move, so the spreads of later bursts are unaffected.
    effects->emit({nan, 3}, WeaponKind::drum, false);
    EXPECT_EQ(effects->serial(), 0u);
    EXPECT_EQ(liveFragments(*effects), 0u);

    struct Case {
        double scale, effective;
    };
    // The scale is held to 0.25 to 4 and a NaN counts as 1. A request for 10 gives a spark 36
    // wide, a chip 18 and a glint 100. Resetting before each case keeps the new burst in slots 0
    // and 1.
    for (Case c : {Case{nan, 1}, Case{10, 4}, Case{0.1, 0.25}, Case{2, 2}}) {
        effects->reset();
        effects->emit({10, 20}, WeaponKind::disk, false, std::nullopt, c.scale);
        // i = 1 is a spark.
        EXPECT_DOUBLE_EQ(effects->fragments()[1].node->size().width, 9 * c.effective) << c.scale;
        EXPECT_DOUBLE_EQ(effects->fragments()[0].node->size().width, 4.5 * c.effective) << c.scale;
        EXPECT_DOUBLE_EQ(effects->glints()[0].node->size().width, 25 * c.effective) << c.scale;
    }

    // The weapon alone sets the fragment count here. Without the reset, fragments of the previous
    // weapon would still be live and add to the count.
    for (auto [weapon, count] :
         {std::pair{WeaponKind::hammer, 18}, {WeaponKind::wedge, 10}, {WeaponKind::bar, 14}}) {
        effects->reset();
        effects->emit({0, 0}, weapon, false);
        EXPECT_EQ(liveFragments(*effects), std::size_t(count));
    }

    // First burst after a reset: S = 1, unaimed angles i·2.39996 + 0.43, L(0) = 0.19.
    effects->reset();
    // A direction of length 0.001 is still too short to aim by, so this burst fans out by index
    // alone.
    effects->emit({0, 0}, WeaponKind::hammer, false, Vector{0.001, 0});
    for (int i = 0; i < 18; ++i)
        EXPECT_DOUBLE_EQ(effects->fragments()[i].node->zRotation(), i * 2.39996 + 0.43) << i;
    // L(0) follows from the spread formula used further down: (1·19 + 0·37) mod 101 = 19, hence
    // 0.19 and a lifetime of 0.419 s.
    EXPECT_DOUBLE_EQ(effects->fragments()[0].total, 0.4 + 0.1 * 0.19);
    EXPECT_FALSE(effects->fragments()[0].isSpark);
    EXPECT_DOUBLE_EQ(effects->fragments()[0].spin, 7);
    EXPECT_DOUBLE_EQ(effects->fragments()[3].spin, -9);
    EXPECT_DOUBLE_EQ(effects->glints()[0].total, 0.12);

    // A direction just over 0.001 aims: A + (L − 0.5)·2.8 with S = 2.
    effects->emit({0, 0}, WeaponKind::bar, false, Vector{0, 0.0011});
    // The hammer burst filled slots 0 to 17, so slot 19 holds this burst's index 1. Its spread is
    // (38 + 37) mod 101 = 75, hence 0.75, which turns the fragment by 0.25 · 2.8 = 0.7 radians
    // from the aim of π/2.
    const double spread = double((2 * 19 + 1 * 37) % 101) / 100;
    EXPECT_DOUBLE_EQ(effects->fragments()[19].node->zRotation(),
                     std::atan2(0.0011, 0) + (spread - 0.5) * 2.8);

    // The 49th fragment reuses slot 0, the 9th glint slot 0.
    effects->reset();
    // Each wedge burst adds ten fragments and one glint, and the burst number is its x, so a
    // slot's position tells which burst wrote it last.
    for (int burst = 0; burst < 9; ++burst)
        effects->emit({double(burst), 0}, WeaponKind::wedge, false);
    // The cursor counts on to 90 instead of wrapping at 48; only the slot index wraps. Fragment 48
    // lands in slot 0 and belongs to burst 4, which wrote 40 to 49.
    EXPECT_EQ(effects->cursor(), 90u);
    EXPECT_EQ(effects->fragments()[0].node->position().x, 4); // burst 4, its ninth fragment
    EXPECT_EQ(effects->glints()[0].node->position().x, 8);
}

TEST(ImpactEffects, ReducedMotionBurstsAreTwoSlowFragmentsAndADimGlint)
{
    // A hammer would normally throw 18 fragments. With reduced motion it throws one chip and one
    // spark, both at speed 12, without spin and gone after 0.24 s.
    auto effects = ImpactEffects::make();
    effects->emit({1, 1}, WeaponKind::hammer, true, Vector{1, 0});
    ASSERT_EQ(liveFragments(*effects), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& f = effects->fragments()[i];
        EXPECT_EQ(f.isSpark, i == 1);
        EXPECT_DOUBLE_EQ(std::hypot(f.velocity.dx, f.velocity.dy), 12);
        EXPECT_EQ(f.total, 0.24);
        EXPECT_EQ(f.spin, 0);
    }
    EXPECT_EQ(effects->glints()[0].total, 0.16);
    EXPECT_EQ(effects->glints()[0].node->alpha(), 0.5);
}

TEST(ImpactEffects, EachEventOfTheRoundBreaksOffItsChunksOnceInIdOrder)
{
    // The events are listed out of order and include one of another round. If that one were
    // recorded, lastEventID would read 9 instead of 3.
    auto effects = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    snapshot.roundID = 4;
    snapshot.events = {event(4, 3, Transition::failed), event(4, 1, Transition::impact),
                       event(3, 9, Transition::detached)};
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->lastEventID(), 3u);
    EXPECT_EQ(effects->chunkCursor(), 5u); // 2 for the impact, then 3 for the failure; round 3 ignored
    // Applying the same snapshot again adds no chunks, because its ids are not above the last one
    // taken. The same snapshot may therefore be presented on many frames.
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->chunkCursor(), 5u);

    // An id equal to the last one is skipped; a higher one, and one above 2^63, are taken.
    snapshot.events.push_back(event(4, 3, Transition::detached));
    // The id needs the top bit, so it passes only if ids are compared as unsigned; a signed
    // comparison would see a negative number and drop it. Its two chunks bring the cursor from 5
    // to 7.
    snapshot.events.push_back(event(4, (std::uint64_t(1) << 63) + 5, Transition::impact));
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->chunkCursor(), 7u);
    EXPECT_EQ(effects->lastEventID(), (std::uint64_t(1) << 63) + 5);

    // A new round forgets everything first.
    snapshot.roundID = 5;
    snapshot.events = {event(5, 1, Transition::impact)};
    // Id 1 is far below the last id of round 4 and is taken only because the round change cleared
    // that id. The cursor restarts too, so it reads 2 and not 9.
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->presentationRoundID(), 5u);
    EXPECT_EQ(effects->chunkCursor(), 2u);
}

TEST(ImpactEffects, ChunkCountsFollowMaterialAndTransition)
{
    struct Case {
        BotPartMaterial material;
        Transition transition;
        std::size_t chunks;
    };
    // An impact gives two chunks, a failure three, and a detachment or lost support four, while
    // wear and jamming give none. A cutting edge breaks off chunks only when it fails.
    const Case cases[] = {
        {BotPartMaterial::cuttingEdge, Transition::failed, 3},
        {BotPartMaterial::cuttingEdge, Transition::impact, 0},
        {BotPartMaterial::cuttingEdge, Transition::detached, 0},
        {BotPartMaterial::steel, Transition::impact, 2},
        {BotPartMaterial::rubber, Transition::worn, 0},
        {BotPartMaterial::rubber, Transition::jammed, 0},
        {BotPartMaterial::titanium, Transition::failed, 3},
        {BotPartMaterial::accent, Transition::detached, 4},
        {BotPartMaterial::darkSteel, Transition::supportLost, 4},
    };
    for (const Case& c : cases) {
        // Each case needs fresh effects, because every event here has id 1 and a second one would
        // be skipped as already seen. The events carry round 0, so the test relies on the
        // snapshot's default round being 0.
        auto effects = ImpactEffects::make();
        MechanicsPresentationSnapshot snapshot;
        snapshot.events = {event(0, 1, c.transition, c.material)};
        snapshot.events[0].finishID = "furnace-copper";
        effects->apply(snapshot, false);
        EXPECT_EQ(liveChunks(*effects), c.chunks) << int(c.material) << " " << int(c.transition);
        if (c.chunks) {
            EXPECT_EQ(effects->chunks()[0].node->fillColor(),
                      BotSurfaceArt::materialColor(c.material, "furnace-copper"));
        }
    }
}

TEST(ImpactEffects, ChunksComeFromUsablePolygonsAroundTheContact)
{
    auto effects = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    ComponentDamageEvent e = event(0, 1, Transition::detached);
    // Only the last polygon is usable: two points, a NaN, and an area of 0.0005 drop out.
    const Polygon square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    // Together with the thin strip in the degenerate-clip test, this places the area limit between
    // 0.0005, which drops out, and 0.002, which stays.
    e.worldPolygons = {{{0, 0}, {1, 1}}, {{0, 0}, {nan, 0}, {1, 1}}, {{0, 0}, {0.001, 0}, {0, 1}}, square};
    e.point = {30, 10}; // outside: the nearest boundary point is (20, 10)
    e.direction = {0, 1};
    snapshot.events = {e};
    effects->apply(snapshot, false);
    ASSERT_EQ(liveChunks(*effects), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto& chunk = effects->chunks()[i];
        // The step of three through the four corners visits 0, 3, 2 and 1, so neighbouring chunks
        // start from different corners.
        const Point v = square[(3 * i) % 4];
        // The expected centre mixes a tenth of the corner, a quarter of the centroid (10, 10) and
        // 0.65 of the contact (20, 10). For index 0 that is (15.5, 9), for index 2 it is (17.5,
        // 11).
        const Point k{0.1 * v.x + 0.25 * 10 + 0.65 * 20, 0.1 * v.y + 0.25 * 10 + 0.65 * 10};
        EXPECT_NEAR(chunk.node->position().x, k.x, 1e-12) << i;
        EXPECT_NEAR(chunk.node->position().y, k.y, 1e-12) << i;
        // Four chunks fan symmetrically about the event's direction, at -0.975, -0.325, 0.325 and
        // 0.975 radians. The largest sum stays below π, so atan2 returns it without wrapping.
        // Speeds rise with the index: 46, 59, 72 and 85.
        const double angle = std::atan2(1.0, 0.0) + (i - 1.5) * 0.65;
        EXPECT_NEAR(std::atan2(chunk.velocity.dy, chunk.velocity.dx), angle, 1e-12) << i;
        EXPECT_NEAR(std::hypot(chunk.velocity.dx, chunk.velocity.dy), 46 + 13 * i, 1e-9);
        EXPECT_EQ(chunk.spin, i % 2 == 0 ? 3.4 : -4.2);
    }

    // A non-finite contact uses the centroid; a point inside is used as it is.
    for (auto [point, q] : {std::pair{Point{nan, 1}, Point{10, 10}}, {Point{4, 6}, Point{4, 6}}}) {
        // The event keeps its id, so it would be skipped on the next apply if reset did not also
        // clear the last id.
        effects->reset();
        e.point = point;
        snapshot.events = {e};
        effects->apply(snapshot, false);
        // Index 0 uses corner (0, 0), which leaves the centroid and the contact. The NaN contact
        // gives (9, 9), the inside point (4, 6) gives (5.1, 6.4).
        const Point k{0.1 * 0 + 0.25 * 10 + 0.65 * q.x, 0.1 * 0 + 0.25 * 10 + 0.65 * q.y};
        EXPECT_NEAR(effects->chunks()[0].node->position().x, k.x, 1e-12);
        EXPECT_NEAR(effects->chunks()[0].node->position().y, k.y, 1e-12);
    }
}

TEST(ImpactEffects, ADegenerateClipSkipsOnlyItsIndex)
{
    auto effects = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    ComponentDamageEvent e = event(0, 1, Transition::impact);
    // The thin strip's area 0.002 keeps it usable, but its piece (14 × 0.000011) is a sliver, so
    // index 0 emits nothing while index 1, on the square, still does.
    e.worldPolygons = {{{0, 0}, {100, 0}, {100, 0.00002}, {0, 0.00002}},
                       {{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
    snapshot.events = {e};
    effects->apply(snapshot, false);
    // The cursor moves only when a chunk is really emitted. The skipped index leaves no gap, and
    // the chunk of index 1 sits in slot 0.
    EXPECT_EQ(effects->chunkCursor(), 1u);
    EXPECT_TRUE(effects->chunks()[0].isLive());
}

TEST(ImpactEffects, MirrorsFollowTheFirstEightDebrisBodies)
{
    auto effects = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    // One body more than there are mirrors, so body 9 has no mirror until another body leaves.
    for (std::uint64_t id = 1; id <= 9; ++id) {
        DebrisSnapshot d;
        d.id = id;
        d.polygons = {{{0, 0}, {4, 0}, {4, 4}}};
        snapshot.debris.push_back(d);
    }
    effects->apply(snapshot, false);
    for (std::size_t m = 0; m < 8; ++m)
        EXPECT_EQ(effects->mirrors()[m].id, m + 1);

    // Body 3 leaves; body 9 moves up into the first eight and takes the freed slot, the others keep theirs.
    snapshot.debris.erase(snapshot.debris.begin() + 2);
    const auto revision = effects->mirrors()[0].node->revision();
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->mirrors()[2].id, 9u);
    EXPECT_EQ(effects->mirrors()[3].id, 4u);
    EXPECT_EQ(effects->mirrors()[0].node->path().isEmpty(), false);

    // Opacity 0 keeps the mirror but hides it; no polygons hides it too.
    snapshot.debris[0].opacity = 0;
    // After the erase the list runs 1, 2, 4, 5, 6 and so on, so a list index no longer equals the
    // mirror index from body 4 on: debris[3] is body 5, still in mirror 4. Mirror 5 is left alone
    // and shows that hiding one mirror does not touch its neighbour.
    snapshot.debris[1].polygons.clear();
    snapshot.debris[3].opacity = nan; // body 5, in mirror 4
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->mirrors()[0].id, 1u);
    EXPECT_TRUE(effects->mirrors()[0].node->isHidden());
    EXPECT_TRUE(effects->mirrors()[1].node->isHidden());
    EXPECT_TRUE(effects->mirrors()[4].node->isHidden());
    EXPECT_FALSE(effects->mirrors()[5].node->isHidden());

    // Unchanged polygons keep the path; sliding ones move the node, anything else rebuilds.
    snapshot.debris[0].opacity = 1;
    // Taken while the mirror is still hidden, so the comparison after the next apply also shows
    // that hiding and showing a mirror does not rebuild its path.
    auto path = effects->mirrors()[0].node->path();
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->mirrors()[0].node->path(), path);
    // Every point moves by the same (3, -1). The path must stay as it was and the shift appear as
    // the node's position; a rebuilt path would hold the shifted points and compare unequal.
    for (Point& p : snapshot.debris[0].polygons[0])
        p = {p.x + 3, p.y - 1};
    effects->apply(snapshot, false);
    EXPECT_EQ(effects->mirrors()[0].node->path(), path);
    EXPECT_EQ(effects->mirrors()[0].node->position(), (Point{3, -1}));
    // Moving a single corner changes the shape, so no shift of the old path can match it. The path
    // is rebuilt from the points as given, which is why the position returns to (0, 0) and the box
    // reaches -5.
    snapshot.debris[0].polygons[0][0] = {-5, 0};
    effects->apply(snapshot, false);
    EXPECT_GT(effects->mirrors()[0].node->revision(), revision);
    EXPECT_EQ(effects->mirrors()[0].node->position(), (Point{0, 0}));
    EXPECT_EQ(effects->mirrors()[0].node->path().boundingBox().minX(), -5);

    // Debris with a NaN or too few points adds nothing to the path.
    snapshot.debris[4].polygons = {{{0, 0}, {nan, 1}, {2, 2}}, {{0, 0}, {1, 0}}}; // body 6, in mirror 5
    effects->apply(snapshot, false);
    EXPECT_TRUE(effects->mirrors()[5].node->path().isEmpty());
}

TEST(ImpactEffects, AdvanceMovesFadesAndRetires)
{
    auto effects = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    snapshot.events = {event(0, 1, Transition::impact)};
    effects->apply(snapshot, false);
    const auto& chunk = effects->chunks()[0];
    const Point start = chunk.node->position();
    const Vector v = chunk.velocity;
    for (int i = 0; i < 60; ++i)
        effects->advance(1.0 / 60, false);
    // The chunk's speed decays as e^(-5t) and the chunk stops at age 0.48, so it covers the
    // integral up to there, about 0.182 times its starting velocity. At 60 steps a second 0.48
    // falls inside the 29th step; the tight tolerance holds only if that step is cut at the stop
    // and the motion is integrated exactly.
    const double travel = (1 - std::exp(-5 * 0.48)) / 5;
    EXPECT_NEAR(chunk.node->position().x, start.x + v.dx * travel, 1e-9);
    EXPECT_NEAR(chunk.node->position().y, start.y + v.dy * travel, 1e-9);

    struct Step {
        double untilAge;
        double alpha;
        bool hidden;
    };
    // Steps of at most 0.01 s, the last one shortened to land on the wanted age. The 1e-12 margin
    // keeps rounding from leaving a remainder too small to add.
    auto ageTo = [&](double age) {
        while (chunk.age < age - 1e-12)
            effects->advance(std::min(0.01, age - chunk.age), false);
    };
    // The chunk stays opaque until 6.48 and then fades linearly over one second. The last target
    // lies a hair past 7.48, so rounding cannot stop just short of the end.
    for (Step s : {Step{6.48, 1, false}, Step{6.98, 0.5, false}, Step{7.48 + 1e-9, 0, true}}) {
        ageTo(s.untilAge);
        EXPECT_NEAR(chunk.node->alpha(), s.alpha, 1e-9) << s.untilAge;
        EXPECT_EQ(chunk.node->isHidden(), s.hidden) << s.untilAge;
    }

    // Fragments: alpha min(1.6·life/total, 1), velocity × e^(−4 dt); bad dt moves nothing.
    effects->emit({0, 0}, WeaponKind::drum, false);
    const auto& f = effects->fragments()[1];
    const Vector before = f.velocity;
    // Negative, NaN and infinite steps must leave the fragment at its burst point with its
    // velocity untouched; a NaN let through once would stay in the position for good.
    for (double bad : {-1.0, nan, std::numeric_limits<double>::infinity()}) {
        effects->advance(bad, false);
        EXPECT_EQ(f.velocity, before);
        EXPECT_EQ(f.node->position(), (Point{0, 0}));
    }
    effects->advance(0.1, false);
    EXPECT_NEAR(f.velocity.dx, before.dx * std::exp(-0.4), 1e-12);
    // The factor 1.6 keeps a fragment opaque until less than 62.5 % of its life is left.
    EXPECT_NEAR(f.node->alpha(), std::min(1.6 * f.life / f.total, 1.0), 1e-12);
    // A glint fades from 0.9 in proportion to its life: with 0.02 s of 0.12 left, its alpha is
    // 0.15.
    EXPECT_NEAR(effects->glints()[0].node->alpha(), 0.9 * effects->glints()[0].life / 0.12, 1e-12);

    // Reduced motion turns nothing, even a spinning chip.
    effects->reset();
    effects->emit({0, 0}, WeaponKind::drum, false);
    const auto& chip = effects->fragments()[0];
    // Guards the check below, which a chip without spin would pass whatever advance did. The burst
    // is emitted with full motion on purpose, so only advance is told to reduce it.
    ASSERT_NE(chip.spin, 0);
    const double turn = chip.node->zRotation();
    effects->advance(0.01, true);
    EXPECT_EQ(chip.node->zRotation(), turn);

    effects->reset();
    EXPECT_EQ(liveChunks(*effects), 0u);
    EXPECT_EQ(liveFragments(*effects), 0u);
}

TEST(ImpactEffects, TheSameCallsDrawTheSamePools)
{
    // Two separate instances get the same calls and must agree exactly, so spreads may depend on
    // counters and input but not on a random source or shared state. The loops compare whole
    // pools, unused slots included.
    auto a = ImpactEffects::make(), b = ImpactEffects::make();
    MechanicsPresentationSnapshot snapshot;
    snapshot.events = {event(0, 1, Transition::detached), event(0, 2, Transition::failed)};
    for (auto* effects : {a.get(), b.get()}) {
        effects->emit({3, 4}, WeaponKind::hammer, false, Vector{1, 1}, 1.5);
        effects->apply(snapshot, false);
        effects->advance(0.05, false);
    }
    for (std::size_t i = 0; i < ImpactEffects::fragmentCount; ++i) {
        EXPECT_EQ(a->fragments()[i].velocity, b->fragments()[i].velocity);
        EXPECT_EQ(a->fragments()[i].node->position(), b->fragments()[i].node->position());
    }
    for (std::size_t i = 0; i < ImpactEffects::chunkCount; ++i)
        EXPECT_EQ(a->chunks()[i].node->path(), b->chunks()[i].node->path());
}

} // namespace
} // namespace clanktide
