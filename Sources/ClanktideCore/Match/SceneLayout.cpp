/*
 * Refits the arena to the scene's current size and puts both machines at their start points.
 * layoutAll records each world size it lays out, so the next call can tell a resize and scale the
 * machines of a started match by the ratio of new to old. Nodes that don't exist yet are skipped,
 * and without a world node the furniture, pickup and HUD are left alone. layoutFurniture places
 * the hazards first and then rebuilds the shot obstacles from those places, so the two halves
 * can't be swapped.
 */
#include "ClanktideCore/Match/SceneLayout.hpp"

#include "ClanktideCore/Arena/FrameStripe.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

constexpr double pickupInset = 48;

// The corners run around the rectangle, so each neighbouring pair is an edge and the last joins
// the first, as shotDistance expects.
Polygon corners(Rect r)
{
    return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
}

// Keeps each machine at the same fraction of the world: x 300 in a width of 600 becomes 400 in a
// width of 800. Both old sides must be above zero, which layoutAll checks.
void rescaleMachines(Match& m, Size old, Size now)
{
    const double sx = now.width / old.width;
    const double sy = now.height / old.height;
    for (CombatantSlot slot : bothSlots) {
        BotNode& bot = m.bot(slot);
        bot.setPosition({bot.position().x * sx, bot.position().y * sy});
        freeze(m, slot);
        bot.resetVisualMotion();
    }
    Point& aim = m.state.input.aim;
    aim = {aim.x * sx, aim.y * sy};
}

void layoutFurniture(Match& m, Size world, Rect field)
{
    MatchState& s = m.state;
    MatchNodes& n = m.nodes;

    // The stripe is made for one world size, so each layout replaces the node and leaves the new
    // one hidden, even if the old one was showing.
    if (n.frameNode) n.frameNode->removeFromParent();
    n.frameNode = FrameStripe::make(world);
    n.frameNode->setHidden(true);
    n.world->addChild(n.frameNode);

    const auto anchors = HazardLayout::hammers(world);
    s.hazards.hammerAnchors.assign(anchors.begin(), anchors.end());
    // Only hammers with both a node and an anchor are laid out. The phase divides by this count
    // inside the loop alone, so a count of zero is never divided by. With four hammers they run 0,
    // 1/4, 1/2 and 3/4 of a cycle ahead.
    const std::size_t hammers = std::min(n.hammers.size(), anchors.size());
    for (std::size_t i = 0; i < hammers; ++i) {
        n.hammers[i]->layout(anchors[i].pivot, anchors[i].heading);
        // Staggered across the cycle, as they were before the resize.
        const double phase =
            std::fmod(s.hazards.hammerTime + double(i) * Combat::hammerCycleSeconds / double(hammers),
                      Combat::hammerCycleSeconds);
        n.hammers[i]->apply(phase, s.match.simTime);
    }
    const auto screws = HazardLayout::screwCenters(world);
    for (std::size_t i = 0; i < std::min(n.screws.size(), screws.size()); ++i)
        n.screws[i]->setPosition(screws[i]);
    const auto rows = HazardLayout::spikeRows(world);
    for (std::size_t i = 0; i < std::min(n.spikeCombs.size(), rows.size()); ++i)
        n.spikeCombs[i]->layout(rows[i]);
    if (n.saw) {
        n.saw->layout(world);
        n.saw->setPosition({field.maxX() - 36, field.midY()});
    }

    // Read from the nodes just placed, so a list built earlier would stop shots at the old places.
    // The field's outline is one of the polygons, which bounds any ray starting inside it.
    auto& obstacles = s.combat.fixedShotObstacles;
    obstacles.clear();
    obstacles.push_back(corners(field));
    for (const auto& screw : n.screws)
        obstacles.push_back(corners(Rect{screw->position().x - 56, screw->position().y - 3, 112, 6}));
    for (const auto& comb : n.spikeCombs)
        for (const Polygon& solid : comb->solidMaterial())
            obstacles.push_back(solid);
    for (const auto& anchor : s.hazards.hammerAnchors)
        obstacles.push_back(corners(Rect{anchor.pivot.x - 22, anchor.pivot.y - 22, 44, 44}));
    if (n.saw) obstacles.push_back(ContactGeometry::circle(n.saw->position(), n.saw->radius(), 18));

    // Floor saws add nothing to the obstacle list, so shots pass over them.
    const auto sawAnchors = HazardLayout::floorSawAnchors(world);
    s.hazards.floorSawAnchors.assign(sawAnchors.begin(), sawAnchors.end());
    for (std::size_t i = 0; i < std::min(n.floorSawNodes.size(), sawAnchors.size()); ++i) {
        n.floorSawNodes[i]->setPosition(sawAnchors[i].center);
        n.floorSawNodes[i]->setZRotation(sawAnchors[i].heading);
    }
}

} // namespace

void layoutAll(Match& m)
{
    MatchState& s = m.state;
    MatchNodes& n = m.nodes;
    const Size old = s.layout.laidOutWorldSize;
    const Size world = m.worldSize();
    s.layout.laidOutWorldSize = world;
    // A first layout has no old size to scale from, and a zero side would divide by zero.
    if (s.match.started && old != world && old.width > 0 && old.height > 0) rescaleMachines(m, old, world);

    const Size sceneSize = m.scene.size();
    const double scale = ArenaProjection::scale(sceneSize);
    if (n.arenaCamera) {
        n.arenaCamera->setPosition({sceneSize.width / 2, sceneSize.height / 2});
        n.arenaCamera->setZRotation(0);
    }
    // The projection root alone carries the scale; the world node stays at 1, so its children are
    // placed in plain world units.
    if (n.projectionRoot) {
        n.projectionRoot->setPosition({0, 0});
        n.projectionRoot->setXScale(scale);
        n.projectionRoot->setYScale(scale);
        n.projectionRoot->setZRotation(0);
    }
    if (n.projectionRotation) {
        n.projectionRotation->setScale(1);
        n.projectionRotation->setZRotation(0);
    }
    if (!n.world) return;
    n.world->setScale(1);
    n.world->setZRotation(0);
    n.world->setPosition({0, 0});

    const Rect field = m.field();
    if (n.scrim) {
        n.scrim->setPosition(field.origin);
        n.scrim->setSize(field.size);
    }
    if (n.veil) n.veil->setSize(sceneSize);
    // showGraphitePlate never resizes a plate it has already made, so the plate follows a resize
    // here.
    if (auto plate =
            std::dynamic_pointer_cast<platform::scene::SpriteNode>(m.scene.childNode("snapshot-plate")))
        plate->setSize(sceneSize);
    if (n.backdrop) n.backdrop->layout(world);

    layoutFurniture(m, world, field);

    // A pickup is clamped, not scaled: in a field from 0 to 1000, one at x 990 moves to 952 and
    // one at 500 stays.
    if (n.skill && !n.skill->collected) {
        const Rect inner = field.insetBy(pickupInset, pickupInset);
        const Point p = n.skill->position();
        n.skill->setPosition({std::min(inner.maxX(), std::max(inner.minX(), p.x)),
                              std::min(inner.maxY(), std::max(inner.minY(), p.y))});
    }
    layoutHUD(m);
}

void placeBots(Match& m)
{
    const auto spawn = ArenaBackdrop::spawnPoints(m.worldSize());
    BotNode& player = m.player();
    BotNode& rival = m.opponent();
    player.setPosition(spawn.player);
    rival.setPosition(spawn.opponent);
    // Headings need both positions, hence a loop of their own. Heading 0 looks up the y axis, so a
    // rival straight to the right gives atan2(-dx, 0), a quarter turn clockwise.
    for (CombatantSlot slot : bothSlots) {
        BotNode& self = m.bot(slot);
        const BotNode& other = m.bot(otherSlot(slot));
        const double dx = other.position().x - self.position().x;
        const double dy = other.position().y - self.position().y;
        // The keel's weapon is at its tail.
        self.setZRotation(std::atan2(-dx, dy) + (self.kind() == BotKind::keel ? std::numbers::pi : 0));
    }
    // Poses are captured only once both machines stand and face as they will start.
    for (CombatantSlot slot : bothSlots) {
        captureCombatPose(m, slot);
        freeze(m, slot);
    }
    m.state.match.aiPrevious = rival.position();
    m.state.input.aim = {player.position().x, player.position().y + 80};
    spinBots(m, 0);
    syncShadows(m);
}

} // namespace clanktide
