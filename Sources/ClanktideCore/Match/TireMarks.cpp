/*
 * Lays fading rubber marks behind a machine's wheels. Each call to sampleTires works out where the
 * attached wheels stand in the world, compares that with the spot stored for the same wheel at an
 * earlier call, and puts one sprite between the two when the wheel is fast enough. Sprites come
 * from a pool kept in the match, which grows up to a limit and is then reused in turn. Stored
 * spots are kept per slot and dropped when a machine is airborne or a wheel is gone, so no mark
 * bridges the gap.
 */
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "Platform/Scene/Action.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::scene::Action;
using platform::scene::SpriteNode;

// Slower wheels roll without leaving rubber.
constexpr double markingSpeed = 30;
// Shorter steps are noise, longer ones a jump (a knock-back or a placement).
constexpr double shortestStep = 1.2;
constexpr double longestStep = 34;
constexpr double markWidth = 3.2;
constexpr double markShade = 0.045;
constexpr double markZ = 0.7;
constexpr double fullMarkSpeed = 480;
constexpr double darkestMark = 0.36;

// One action shared by all marks: a mark stays 1.1 s, fades over 1.8 s and ends hidden.
const Action& markFade()
{
    static const Action fade = Action::sequence({Action::wait(1.1), Action::fadeOut(1.8), Action::hide()});
    return fade;
}

std::shared_ptr<SpriteNode> nextMark(Match& m)
{
    std::vector<std::shared_ptr<SpriteNode>>& pool = m.nodes.tireMarks;
    if (pool.size() < tireMarkLimit) {
        auto mark = SpriteNode::make(platform::graphics::Color::grey(markShade), {0, 0});
        mark->setZPosition(markZ);
        m.nodes.world->addChild(mark);
        pool.push_back(mark);
        return mark;
    }
    std::size_t& next = m.state.presentation.nextTireMark;
    // An index past the end of the current pool starts again at the front.
    if (next >= pool.size()) next = 0;
    std::shared_ptr<SpriteNode> mark = pool[next];
    next = (next + 1) % pool.size();
    // A fade still running from the last use would go on to hide the mark in its new place.
    mark->removeAllActions();
    // Its last fade ended hidden.
    mark->setHidden(false);
    return mark;
}

// Null when the snapshot lists no wheel with this id; the caller then treats the wheel as
// detached.
const WheelDamageSnapshot* wheelEntry(const CombatantSystemsSnapshot& systems, const std::string& id)
{
    for (const WheelDamageSnapshot& wheel : systems.wheels)
        if (wheel.id == id) return &wheel;
    return nullptr;
}

} // namespace

void sampleTires(Match& m, CombatantSlot slot)
{
    auto& patches = m.state.presentation.patchPositions[slotIndex(slot)];
    BotNode& bot = m.bot(slot);
    const platform::scene::PhysicsBody* body = bot.physicsBody();
    if (!body || m.systems(slot).flight.airborne()) {
        patches.clear();
        return;
    }
    const CombatantSystemsSnapshot& systems = systemsView(m, slot);
    const platform::geometry::Vector v = body->velocity;
    const double h = bot.zRotation();
    const double c = std::cos(h), s = std::sin(h);
    const double d = bot.detail();
    // World velocity turned into the machine's frame, where y is forward: at heading 0 forward is
    // v.dy, at a quarter turn it is -v.dx.
    const double lateral = v.dx * c + v.dy * s;
    const double forward = v.dy * c - v.dx * s;
    const double w = bot.driveAngularVelocity;
    const Point position = bot.position();

    for (const BotDriveWheel& wheel : BotDriveGeometry::of(bot.kind()).wheels()) {
        const WheelDamageSnapshot* entry = wheelEntry(systems, wheel.id);
        if (!entry || entry->condition == WheelCondition::detached) {
            patches.erase(wheel.id);
            continue;
        }
        const double cx = wheel.center.x, cy = wheel.center.y;
        const Point p{position.x + d * (cx * c - cy * s), position.y + d * (cy * c + cx * s)};
        auto found = patches.find(wheel.id);
        std::optional<Point> previous;
        if (found == patches.end()) {
            patches.emplace(wheel.id, p);
        } else {
            // The stored spot moves on even if no mark follows, so a later mark spans one step
            // only.
            previous = found->second;
            found->second = p;
        }

        const double ax = wheel.rollingAxis.dx, ay = wheel.rollingAxis.dy;
        // Speed of the wheel's centre across its axis, turning of the machine included. With axis
        // (1, 0), forward 100, d 1 and w 2, a wheel at cx 20 gets 140 and one at cx -20 gets 60.
        double rolling = std::abs(ay * (lateral - d * cy * w) - ax * (forward + d * cx * w));
        // A jammed wheel drags: sliding along counts as well as rolling.
        if (entry->condition == WheelCondition::jammed) rolling = std::max(rolling, std::abs(forward));
        if (!(rolling > markingSpeed) || !previous) continue;
        const double dx = p.x - previous->x, dy = p.y - previous->y;
        const double length = std::hypot(dx, dy);
        if (!(length > shortestStep && length < longestStep)) continue;

        std::shared_ptr<SpriteNode> mark = nextMark(m);
        mark->setPosition({(p.x + previous->x) / 2, (p.y + previous->y) / 2});
        mark->setZRotation(std::atan2(dy, dx));
        // The extra 0.5 reaches a quarter unit past both ends, so successive marks overlap.
        mark->setSize({length + 0.5, d * markWidth});
        // A rolling speed of 120 gives 0.25; from about 173 upwards the cap of 0.36 holds.
        mark->setAlpha(std::min(rolling / fullMarkSpeed, darkestMark));
        mark->run(markFade());
    }
}

} // namespace clanktide
