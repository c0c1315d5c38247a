/*
 * Builds sample machines, flames and hazards and has the host render them to textures before they
 * are needed in a fight. advancePrewarming handles at most one job a call, which spreads the cost,
 * and once the jobs are complete it renders the real world node. The sample nodes never join the
 * scene and are dropped after a successful render. Job progress belongs to the scene, while the
 * flag for the finished arena sits in the match's state.
 */
#include "ClanktideCore/Match/MatchPrewarming.hpp"

#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/FlamePresentation.hpp"
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"
#include "ClanktideCore/Arena/ImpactEffects.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Placement.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Texture.hpp"

namespace clanktide {

using platform::geometry::Point;
using platform::scene::Node;
using platform::scene::NodePtr;

namespace {

constexpr double warmDetail = 1.5;

// Each kind has four jobs: player intact, player damaged, rival intact, rival damaged. Job 6 is
// kind 1 (6 / 4) on the rival's side (6 % 4 = 2) and intact; job 7 is the same machine damaged.
// The job number must stay below four times the number of kinds, or the lookup runs past the list.
NodePtr machineJob(int job)
{
    BotKind kind = BotKind::allCases()[std::size_t(job / 4)];
    bool asPlayer = job % 4 < 2;
    CombatantSlot slot = asPlayer ? CombatantSlot::player : CombatantSlot::opponent;
    auto bot = BotNode::make(kind, warmDetail, asPlayer);
    bot->resources.shieldRemaining = 6;
    CombatantSystemsState systems(kind);
    bot->applyMechanics(systems.snapshot(slot), 1);
    bot->advance(0);
    if (job % 2 == 1) {
        const BotDamageGeometry& geometry = BotDamageGeometry::of(kind);
        systems.accept(geometry.primary().id, 72, 0.45);
        for (const BotDamageComponent& wheel : geometry.wheels())
            systems.accept(wheel.id, 48, 0.45);
        // A new snapshot is needed here, because the one applied above was taken before the
        // damage.
        bot->applyMechanics(systems.snapshot(slot), 1);
        bot->hp = 99;
        bot->showHitFlash(Point{0, 0}, platform::geometry::Vector{0, 1}, 1, 22);
        bot->advance(0);
    }
    return bot;
}

// Effects and flames hang under one root, so a single render covers both.
NodePtr flameJob(BotKind kind)
{
    auto root = Node::make();
    auto impacts = ImpactEffects::make();
    auto flames = FlamePresentation::make();
    root->addChild(impacts);
    root->addChild(flames);

    CombatantSystemsState systems(kind);
    // Advanced before the snapshot below is taken, so that the snapshot holds the flame's state
    // after this step.
    systems.flame.advance(0.01, true, true);
    const WeaponPose pose{kind, {80, 80}, 0, 0, false, warmDetail};
    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind);
    const sweep::Placement place(pose);

    // The first damage target's outline in the world, as the shape of every event and piece.
    Polygon outline;
    std::vector<DamageMaterial> targets = ComponentMaterial::targets(systems);
    if (!targets.empty()) place(targets.front().polygon, outline);
    // Stands in when there is no target or its outline is empty: a 24 by 16 box centred on the
    // pose at (80, 80). The outline must not stay empty, as its first point is read below.
    if (outline.empty()) outline = {{68, 72}, {92, 72}, {92, 88}, {68, 88}};

    MechanicsPresentationSnapshot snapshot;
    snapshot.roundID = 1;
    snapshot.systems.push_back(systems.snapshot(CombatantSlot::player));
    // A kind without a flame port adds no flame, but its job still gets the events and debris.
    if (const auto& port = geometry.flamePort()) {
        FlameSnapshot flame;
        flame.kind = kind;
        flame.portID = port->id;
        flame.source = place(port->outlet);
        flame.polygons = FlameWeapon::exposed(*port, pose, {});
        flame.emittedSeconds = 0.01;
        snapshot.flames.push_back(flame);
    }
    const std::string& primary = geometry.primary().id;
    // The ids run from 1 to 8 and each event carries the snapshot's own round, so the events are
    // distinct and belong to the round being shown.
    for (std::uint64_t id = 1; id <= 8; ++id) {
        ComponentDamageEvent event;
        event.roundID = 1;
        event.eventID = id;
        event.kind = kind;
        event.componentID = primary;
        event.point = outline.front();
        event.worldPolygons = {outline};
        snapshot.events.push_back(event);
        DebrisSnapshot debris;
        debris.id = id;
        debris.componentID = primary;
        debris.polygons = {outline};
        snapshot.debris.push_back(debris);
    }
    impacts->apply(snapshot, false);
    flames->apply(snapshot, false);
    for (int i = 0; i < 16; ++i)
        impacts->emit(outline.front(), WeaponKind::disk, false);
    return root;
}

NodePtr hazardJob()
{
    auto root = Node::make();
    const double exposures[] = {0.15, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto saw = FloorSawPresentation::make();
        // Places the three saws at x = 0, 100 and 200, one for each exposure.
        saw->setPosition({100.0 * i, 0});
        FloorSawSnapshot snapshot;
        snapshot.phase = FloorSawPhase::active;
        snapshot.exposure = exposures[i];
        snapshot.bladePhase = 0.4;
        // Uses the same exposure and blade phase as the fields above, so the outline matches the
        // state it is shown with.
        snapshot.polygons = FloorSawGeometry::exposedPolygons(exposures[i], 0.4);
        saw->apply(snapshot);
        root->addChild(saw);
    }
    auto hammer = CornerHammer::make();
    hammer->layout({100, 100}, 0);
    hammer->apply(0.75, 0);
    root->addChild(hammer);
    return root;
}

} // namespace

// Machine jobs come first, then three flame jobs and the hazards. Counted from botJobs, offset 1
// is the Rivet flame and offset 3 falls to the default.
NodePtr MatchPrewarming::buildJob(int job)
{
    if (job < botJobs) return machineJob(job);
    switch (job - botJobs) {
    case 0:
        return flameJob(BotKind::splitjaw);
    case 1:
        return flameJob(BotKind::rivet);
    case 2:
        return flameJob(BotKind::compass);
    default:
        return hazardJob();
    }
}

void MatchPrewarming::advance(const std::function<bool(const Node&)>& render, const UptimeClock& uptime)
{
    if (complete()) return;
    double began = uptime();
    // A node left by a failed render is used again, so a retry doesn't pay for building it twice.
    if (!pending) pending = buildJob(completedJobs);
    if (render(*pending)) {
        ++completedJobs;
        pending.reset();
    } else {
        // The completed count stays put, so the next call tries the same job again. There is no
        // limit on attempts, and no job is skipped.
        ++failedAttempts;
    }
    // Covers building and rendering, and failed attempts count as well.
    double spent = uptime() - began;
    cpuSeconds += spent;
    worstJobSeconds = std::max(worstJobSeconds, spent);
}

void advancePrewarming(Match& m)
{
    auto render = [&m](const Node& node) {
        platform::scene::FrameHost* host = m.scene.host();
        // Without a host the render counts as failed, so jobs wait until there is one.
        return host && host->textureFromNode(node) != nullptr;
    };
    MatchPrewarming& prewarming = m.scene.prewarmingState();
    if (!prewarming.complete()) {
        prewarming.advance(render, [&m] { return m.scene.uptime(); });
        // Returns even when the last job has just finished, so the world is rendered in a later
        // call.
        return;
    }
    // Tried again on each call until a render succeeds; from then on the flag prevents further
    // ones.
    if (!m.state.match.arenaPrewarmed) m.state.match.arenaPrewarmed = render(*m.nodes.world);
}

} // namespace clanktide
