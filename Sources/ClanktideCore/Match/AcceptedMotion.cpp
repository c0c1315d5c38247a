/*
 * Moves a machine in small trial steps and keeps a step only if its overlap with walls, furniture
 * and the other machine stays within a tolerance. `moveAccepted` steps x and y apart and answers a
 * refused step with a collision or a bounce; when the slot's coupled-turn flag is set, it hands
 * the slice to `moveStaticContact`, which moves and turns together and solves contact impulses.
 * Both measure overlap through one `Overlaps` per call and run `resolveAfterPhysics` as they go.
 * `clampBots` works on positions alone, pushing overlapping machines out without touching their
 * velocities.
 */
#include "ClanktideCore/Match/AcceptedMotion.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/ImpactResponse.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

constexpr double speedCap = 640;
// Longest travel of one trial along one axis; longer trials could jump over thin pieces such as
// the screw strips.
constexpr double axisStep = 0.75;
constexpr double stillComponent = 1e-7;
// Overlap is a sum of rounded areas, so a smaller change than this is taken as noise and not as a
// hit.
constexpr double refusalSlack = 1e-6;
constexpr double slice = 1.0 / 120;
// Limits on one coupled sub-step: the distance a rim point may travel, and the time it may take.
constexpr double rimStep = 0.7;
constexpr int impulsePasses = 8;
constexpr int bisections = 32;
constexpr int separationPasses = 32;
// Share of the speed a wall returns, and the speed it needs: 200 comes back as 36 the other way,
// while 50 stops dead.
constexpr double wallBounce = 0.18;
constexpr double wallBounceFloor = 60;
constexpr double minimumMass = 0.01;
// Screw strip half-extents and the hammer pad's half-side.
constexpr double screwHalfLength = 56;
constexpr double screwHalfWidth = 3;
// Errs wide: a strip's own corner lies √(56² + 3²) ≈ 56.08 from its centre, so the distance test
// misses no strip that touches.
constexpr double screwReach = 56.71860364994893; // √(56² + 9²)
constexpr double hammerHalf = 22;
constexpr double hammerReach = 31.11269837220809; // √(22² + 22²)
constexpr double spikeRowMargin = 6;
constexpr int sawPoints = 64;

// For an arm and a unit normal this is the lever: how much a unit push along the normal turns the
// body, in the sense of positive spin.
double cross(Vector a, Vector b) { return a.dx * b.dy - a.dy * b.dx; }
double dot(Vector a, Vector b) { return a.dx * b.dx + a.dy * b.dy; }
double length(Vector v) { return std::hypot(v.dx, v.dy); }

PolygonList bodyPolygons(const Match& m, CombatantSlot slot)
{
    PolygonList placed;
    BotMaterial::world(combatGeometry(m, slot).body, currentPose(m.bot(slot)), placed);
    return placed;
}

// Adds up, vertex by vertex, how far the polygon sticks out of the field. A vertex 2 beyond minX
// and 3 beyond maxY adds 5. This is a length summed with areas later, so the total serves only to
// compare poses.
double wallOverhang(const Polygon& polygon, const Rect& field)
{
    double sum = 0;
    for (Point p : polygon)
        sum += std::max(field.minX() - p.x, 0.0) + std::max(p.x - field.maxX(), 0.0) +
               std::max(field.minY() - p.y, 0.0) + std::max(p.y - field.maxY(), 0.0);
    return sum;
}

double overlapArea(const Polygon& a, const Polygon& b)
{
    return std::abs(ContactGeometry::area(ContactGeometry::intersection(a, b)));
}

bool isFinite(Vector v) { return std::isfinite(v.dx) && std::isfinite(v.dy); }

double inertiaOf(const BotNode& bot, double mass)
{
    return WheelDrive::momentOfInertia(bot.kind(), bot.detail(), mass);
}

// A working copy for `collide`; nothing reaches the machine until `adopt` writes it back. The
// machine must have a physics body. The mass is floored because the impulse divides by it.
CollisionBody collisionBody(const BotNode& bot)
{
    const platform::scene::PhysicsBody* body = bot.physicsBody();
    return {bot.position(),
            body->velocity,
            bot.driveAngularVelocity,
            std::max(body->mass, minimumMass),
            inertiaOf(bot, body->mass),
            bot.tractionRecoveryUntil};
}

void adopt(BotNode& bot, const CollisionBody& after)
{
    bot.physicsBody()->velocity = after.velocity;
    bot.driveAngularVelocity = after.spin;
    bot.tractionRecoveryUntil = after.tractionRecoveryUntil;
}

// Pushes a refused step's energy into the other machine, or bounces it off the wall on the axis.
void refuse(Match& m, CombatantSlot slot, const PolygonList& body, int axis)
{
    // `body` holds the polygons at the refused pose, while the machine itself already stands back
    // at its start; at that start the two machines need not overlap at all.
    BotNode& bot = m.bot(slot);
    BotNode& other = m.bot(otherSlot(slot));
    const PolygonList otherBody = bodyPolygons(m, otherSlot(slot));
    // Below any real depth, so the first overlapping pair is taken even at depth 0 and later ones
    // must be deeper.
    double best = -1;
    std::optional<std::pair<Vector, Point>> deepest;
    for (const Polygon& a : body)
        for (const Polygon& b : otherBody) {
            auto separation = ContactGeometry::separation(a, b);
            if (!separation || !(separation->depth > best)) continue;
            Polygon overlap = ContactGeometry::intersection(a, b);
            if (overlap.empty()) continue;
            best = separation->depth;
            // The contact point is the average of the overlap's corners, which is not weighted by
            // area.
            Point mean{0, 0};
            for (Point p : overlap) {
                mean.x += p.x;
                mean.y += p.y;
            }
            mean.x /= static_cast<double>(overlap.size());
            mean.y /= static_cast<double>(overlap.size());
            deepest = std::pair{separation->normal, mean};
        }
    platform::scene::PhysicsBody* body0 = bot.physicsBody();
    platform::scene::PhysicsBody* body1 = other.physicsBody();
    // An overlap with the other machine takes precedence; the bounce below is left for steps that
    // walls or furniture refused.
    if (deepest && body1) {
        CollisionBody a = collisionBody(bot);
        CollisionBody b = collisionBody(other);
        collide(a, b, deepest->second, deepest->first, m.state.match.simTime);
        adopt(bot, a);
        adopt(other, b);
        return;
    }
    // Only the refused axis changes, so the machine keeps sliding along the obstacle on the other
    // one.
    double& c = axis == 0 ? body0->velocity.dx : body0->velocity.dy;
    c = std::abs(c) > wallBounceFloor ? -wallBounce * c : 0;
}

void place(BotNode& bot, Point position, double heading)
{
    bot.setPosition(position);
    bot.setZRotation(heading);
}

double kineticEnergy(double mass, double inertia, Vector v, double spin)
{
    return 0.5 * inertia * spin * spin + 0.5 * mass * dot(v, v);
}

} // namespace

// Returns the slot's kept entry, not a copy: a later refresh changes what an earlier reference
// shows. Its `revision` is what `Overlaps` compares to notice such a change.
const CombatantGeometry& combatGeometry(const Match& m, CombatantSlot slot)
{
    CombatantGeometry& geometry = m.state.combatants.geometry[slotIndex(slot)];
    const CombatantSystemsState& systems = m.systems(slot);
    if (!geometry.matches(systems)) geometry.refresh(systems);
    return geometry;
}

void refreshCombatGeometry(Match& m, CombatantSlot slot)
{
    m.state.combatants.geometry[slotIndex(slot)].refresh(m.systems(slot));
}

WeaponPose currentPose(const BotNode& bot)
{
    WeaponPose pose;
    pose.kind = bot.kind();
    pose.origin = bot.position();
    pose.heading = bot.zRotation();
    pose.spin = bot.weaponAngle;
    pose.live = bot.weaponIsLive();
    pose.scale = bot.detail();
    return pose;
}

double reachRadius(const BotNode& bot) { return BotMaterial::hullRadius(bot.kind()) * bot.detail(); }

void collide(CollisionBody& a, CollisionBody& b, Point contact, Vector normal, double simTime)
{
    // Levers of the normal about each centre. They let spin count in the closing speed and let the
    // impulse change spin.
    const double kA = cross(contact - a.position, normal);
    const double kB = cross(contact - b.position, normal);
    // Speed of A's contact point relative to B's along the normal; negative means closing. The
    // negated test below also returns on NaN, leaving both bodies as they were.
    const double vn = kA * a.spin + dot(normal, a.velocity - b.velocity) - kB * b.spin;
    if (!(vn < 0)) return;
    // Bounce grows with closing speed: none up to 18, half of 0.46 at 75.5, and the full 0.46 from
    // 133 on.
    const double restitution = 0.46 * std::clamp((-18 - vn) / 115, 0.0, 1.0);
    // A hit closing faster than 50 extends both recovery times: 95 gives 0.1 and 247 or more gives
    // 0.26. Taking the maximum keeps a weaker hit from cutting short a longer recovery.
    if (vn < -50) {
        const double until = simTime + std::min(vn / -950, 0.26);
        a.tractionRecoveryUntil = std::max(a.tractionRecoveryUntil, until);
        b.tractionRecoveryUntil = std::max(b.tractionRecoveryUntil, until);
    }
    // With vn = −133, both masses 2 and no levers, j = 1.46 · 133 / 1 = 194.18. Each body changes
    // by 97.09, so they part at 61.18, which is 0.46 of the closing speed.
    const double j =
        -(1 + restitution) * vn / (1 / a.mass + 1 / b.mass + kA * kA / a.inertia + kB * kB / b.inertia);
    a.spin += kA * j / a.inertia;
    b.spin -= kB * j / b.inertia;
    a.velocity += normal * (j / a.mass);
    b.velocity = b.velocity - normal * (j / b.mass);
}

namespace {

void setBox(Polygon& into, double x, double y, double w, double h)
{
    into.assign({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The wall saw's outline, kept: it stands where it stands all match.
const Polygon& sawOutline(Point center, double radius)
{
    thread_local Polygon outline;
    // NaN equals nothing, so the first call on each thread is sure to build the outline.
    thread_local Point at{std::nan(""), 0};
    thread_local double size = std::nan("");
    if (!(at == center) || !(size == radius)) {
        outline = ContactGeometry::circle(center, radius, sawPoints);
        at = center;
        size = radius;
    }
    return outline;
}

// The furniture close enough to touch the machine, written over a kept list.
void gatherFurniture(const Match& m, CombatantSlot slot, PolygonList& out)
{
    const BotNode& bot = m.bot(slot);
    const Point at = bot.position();
    const double r = reachRadius(bot);
    std::size_t count = 0;
    // Hands out the next polygon, reusing one from an earlier call where it can. Fill it before
    // asking again, since growing the list may move its elements.
    auto next = [&]() -> Polygon& {
        if (count == out.size()) out.emplace_back();
        return out[count++];
    };
    for (const auto& screw : m.nodes.screws) {
        const Point s = screw->position();
        if (length(at - s) <= r + screwReach)
            setBox(next(), s.x - screwHalfLength, s.y - screwHalfWidth, 2 * screwHalfLength,
                   2 * screwHalfWidth);
    }
    for (const auto& comb : m.nodes.spikeCombs) {
        // A row is tested as a box, not a circle, because one circle around a long row would let
        // in machines far above or below it.
        const Rect row = comb->row();
        if (std::abs(at.x - row.midX()) <= r + row.width() / 2 &&
            std::abs(at.y - row.midY()) <= r + row.height() / 2 + spikeRowMargin)
            for (const Polygon& p : comb->solidMaterial())
                next().assign(p.begin(), p.end());
    }
    for (const auto& anchor : m.state.hazards.hammerAnchors)
        if (length(at - anchor.pivot) < r + hammerReach)
            setBox(next(), anchor.pivot.x - hammerHalf, anchor.pivot.y - hammerHalf, 2 * hammerHalf,
                   2 * hammerHalf);
    if (m.nodes.saw) {
        const Point s = m.nodes.saw->position();
        if (length(at - s) <= r + m.nodes.saw->radius()) {
            const Polygon& outline = sawOutline(s, m.nodes.saw->radius());
            // Copied, because `sawOutline` owns its polygon and rewrites it when asked for another
            // centre or radius.
            next().assign(outline.begin(), outline.end());
        }
    }
    // Drops polygons left from a longer earlier list, which would otherwise still count as
    // furniture.
    out.resize(count);
}

// Read at each `Overlaps` evaluation and shared by the whole process, so a change takes effect
// even in the middle of a move.
bool shortcutsOn = true;

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

Box boxOf(const Polygon& polygon)
{
    // Starts inside out, so an empty polygon keeps a box that lies apart from every finite one and
    // is never clipped.
    Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (Point p : polygon) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

void boxesOf(const PolygonList& polygons, std::vector<Box>& into)
{
    into.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i)
        into[i] = boxOf(polygons[i]);
}

// Clipping cannot leave a point farther than rounding outside both polygons, so boxes this far
// apart give an empty overlap, whose area adds nothing.
constexpr double boxRoom = 1e-6;

bool apart(const Box& a, const Box& b)
{
    return a.maxX + boxRoom < b.minX || b.maxX + boxRoom < a.minX || a.maxY + boxRoom < b.minY ||
           b.maxY + boxRoom < a.minY;
}

// Stricter than ==: it tells 0 from −0, and it matches a NaN with the same bits. Only a pose that
// is the same bit for bit may reuse a sum.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool samePlace(const BotNode& bot, Point at, double heading)
{
    return sameBits(bot.position().x, at.x) && sameBits(bot.position().y, at.y) &&
           sameBits(bot.zRotation(), heading);
}

// One machine's overlap during its move, as `penetration` works it out, bit for bit, without its
// waste: the other machine stands still meanwhile, so its body is placed once; polygon pairs whose
// boxes lie apart are not clipped; an evaluation at the pose of the last one is that one; and the
// lists are kept, so an evaluation allocates nothing.
class Overlaps {
public:
    Overlaps(const Match& m, CombatantSlot slot) : m_(m), slot_(slot) {}

    double operator()()
    {
        if (!shortcutsOn) return penetration(m_, slot_);
        const BotNode& bot = m_.bot(slot_);
        const BotNode& other = m_.bot(otherSlot(slot_));
        const CombatantGeometry& own = combatGeometry(m_, slot_);
        const CombatantGeometry& theirs = combatGeometry(m_, otherSlot(slot_));
        const Rect field = m_.field();
        // The key covers both poses, both geometry revisions and the field. Furniture is not
        // compared, so it has to hold still while one `Overlaps` is in use.
        if (known_ && samePlace(bot, at_, heading_) && own.revision == ownRevision_ &&
            samePlace(other, otherAt_, otherHeading_) && theirs.revision == otherRevision_ && field == field_)
            return last_;

        Kept& k = kept();
        BotMaterial::world(own.body, currentPose(bot), k.body);
        // Beyond the two reach radii no hulls can meet, so the other body is neither placed nor
        // read.
        const bool near = length(bot.position() - other.position()) <= reachRadius(bot) + reachRadius(other);
        // `otherPlaced_` belongs to this object while the polygons are shared by the thread, so
        // each new move places the other machine afresh.
        if (near && !(otherPlaced_ && samePlace(other, otherAt_, otherHeading_) &&
                      theirs.revision == otherRevision_)) {
            BotMaterial::world(theirs.body, currentPose(other), k.otherBody);
            boxesOf(k.otherBody, k.otherBoxes);
            otherPlaced_ = true;
        }
        gatherFurniture(m_, slot_, k.furniture);
        boxesOf(k.furniture, k.furnitureBoxes);

        // Adds in the same order as `penetration`, because rounding depends on the order. A
        // skipped pair would have added 0, so the totals agree; change both functions together.
        double sum = 0;
        for (const Polygon& polygon : k.body) {
            sum += wallOverhang(polygon, field);
            const Box box = boxOf(polygon);
            if (near)
                for (std::size_t j = 0; j < k.otherBody.size(); ++j)
                    if (!apart(box, k.otherBoxes[j]))
                        sum += std::abs(ContactGeometry::intersectionArea(polygon, k.otherBody[j]));
            for (std::size_t j = 0; j < k.furniture.size(); ++j)
                if (!apart(box, k.furnitureBoxes[j]))
                    sum += std::abs(ContactGeometry::intersectionArea(polygon, k.furniture[j]));
        }
        known_ = true;
        at_ = bot.position();
        heading_ = bot.zRotation();
        otherAt_ = other.position();
        otherHeading_ = other.zRotation();
        ownRevision_ = own.revision;
        otherRevision_ = theirs.revision;
        field_ = field;
        last_ = sum;
        return sum;
    }

private:
    struct Kept {
        PolygonList body, otherBody, furniture;
        std::vector<Box> otherBoxes, furnitureBoxes;
    };
    // Shared by every move of the thread: one move runs at a time.
    static Kept& kept()
    {
        thread_local Kept k;
        return k;
    }

    const Match& m_;
    CombatantSlot slot_;
    // Until the first full evaluation the values below mean nothing; after it they describe the
    // pose and surroundings that `last_` was worked out for.
    bool known_ = false;
    bool otherPlaced_ = false;
    Point at_, otherAt_;
    double heading_ = 0, otherHeading_ = 0;
    std::uint64_t ownRevision_ = 0, otherRevision_ = 0;
    Rect field_;
    double last_ = 0;
};

} // namespace

void setAcceptedMotionShortcuts(bool on) { shortcutsOn = on; }

PolygonList nearbyFurniture(const Match& m, CombatantSlot slot)
{
    PolygonList out;
    gatherFurniture(m, slot, out);
    return out;
}

// The plain reference version of `Overlaps`, clipping each pair of polygons without a box test.
double penetration(const Match& m, CombatantSlot slot)
{
    const BotNode& bot = m.bot(slot);
    const BotNode& other = m.bot(otherSlot(slot));
    const Rect field = m.field();
    const PolygonList body = bodyPolygons(m, slot);
    const bool near = length(bot.position() - other.position()) <= reachRadius(bot) + reachRadius(other);
    const PolygonList otherBody = near ? bodyPolygons(m, otherSlot(slot)) : PolygonList{};
    const PolygonList furniture = nearbyFurniture(m, slot);
    double sum = 0;
    for (const Polygon& polygon : body) {
        sum += wallOverhang(polygon, field);
        for (const Polygon& o : otherBody)
            sum += overlapArea(polygon, o);
        for (const Polygon& f : furniture)
            sum += overlapArea(polygon, f);
    }
    return sum;
}

// Gives one contact per wall that a vertex has crossed, so a vertex past a corner yields two. With
// minX = 0, a vertex at (−2, 5) gives normal (1, 0), wall point (0, 5) and body point (−2, 5).
// Furniture gives one contact per overlapping pair, with the same point for both sides. A vertex
// exactly on the wall gives none.
std::vector<StaticContact> staticContacts(const Match& m, CombatantSlot slot)
{
    const Rect field = m.field();
    const PolygonList body = bodyPolygons(m, slot);
    const PolygonList furniture = nearbyFurniture(m, slot);
    std::vector<StaticContact> contacts;
    for (const Polygon& polygon : body) {
        for (Point p : polygon) {
            if (p.x < field.minX()) contacts.push_back({{1, 0}, {field.minX(), p.y}, p});
            if (p.x > field.maxX()) contacts.push_back({{-1, 0}, {field.maxX(), p.y}, p});
            if (p.y < field.minY()) contacts.push_back({{0, 1}, {p.x, field.minY()}, p});
            if (p.y > field.maxY()) contacts.push_back({{0, -1}, {p.x, field.maxY()}, p});
        }
        for (const Polygon& f : furniture) {
            auto separation = ContactGeometry::separation(polygon, f);
            if (!separation || !(separation->depth > 0)) continue;
            if (auto c = ContactGeometry::contact(polygon, f))
                contacts.push_back({separation->normal, *c, *c});
        }
    }
    return contacts;
}

std::optional<WeaponContact> targetContact(const Match& m, const PolygonList& polygons, CombatantSlot slot)
{
    return WeaponHit::contact(polygons, combatGeometry(m, slot).targets, currentPose(m.bot(slot)), 1);
}

// Splits the slice into n equal parts and moves along x, then y, in each. Taking the axes apart
// lets a machine blocked on one still slide along the other.
void moveAccepted(Match& m, CombatantSlot slot, double dt)
{
    BotNode& bot = m.bot(slot);
    platform::scene::PhysicsBody* body = bot.physicsBody();
    if (m.state.match.matchOver || !body) return;
    // A machine whose motion is already not a number has nowhere sound to go.
    if (!isFinite(body->velocity) || !std::isfinite(bot.driveAngularVelocity)) {
        body->velocity = {0, 0};
        bot.driveAngularVelocity = 0;
        m.state.match.coupledStaticTurns[slotIndex(slot)] = false;
        return;
    }
    const double speed = length(body->velocity);
    // Scales both components alike, so the direction stays: a speed of 800 is multiplied by 0.8.
    if (speed > speedCap) body->velocity = body->velocity * (speedCap / speed);
    if (m.state.match.coupledStaticTurns[slotIndex(slot)]) {
        // The flag holds for one slice only; it is cleared before the coupled move, so the next
        // slice steps the axes again unless it is set anew.
        m.state.match.coupledStaticTurns[slotIndex(slot)] = false;
        moveStaticContact(m, slot, dt);
        return;
    }
    // At speed 640 and dt = 1/60 the travel is 10.67, so n = 15. The cap of a million keeps the
    // conversion to int in range, and a still machine gets one part.
    const double wanted = std::ceil(dt * speed / axisStep);
    const int n = std::isfinite(wanted) && wanted >= 1 ? static_cast<int>(std::min(wanted, 1e6)) : 1;
    const double h = dt / n;
    const bool monitoring = m.scene.performanceMonitoringEnabled();
    Overlaps overlaps(m, slot);
    for (int step = 0; step < n; ++step)
        for (int axis = 0; axis < 2; ++axis) {
            // Time left for this axis in this part. One trial normally uses it all; more are
            // needed when an impulse has raised the speed since n was chosen.
            double g = h;
            do {
                if (m.state.match.matchOver) return;
                // Read again for each trial, since a refusal may have changed the velocity.
                const double c = axis == 0 ? body->velocity.dx : body->velocity.dy;
                // A still axis skips the trial but is still resolved once.
                if (std::abs(c) < stillComponent || g <= 0) {
                    resolveAfterPhysics(m);
                    break;
                }
                const Point p0 = bot.position();
                const double before = overlaps();
                const double tau = std::min(axisStep / std::abs(c), g);
                bot.setPosition(axis == 0 ? Point{p0.x + c * tau, p0.y} : Point{p0.x, p0.y + c * tau});
                // Compared with the overlap before the step, not with zero, so a machine already
                // caught in something can still back out.
                if (overlaps() > before + refusalSlack) {
                    // Taken before the machine is put back, because `refuse` looks for the overlap
                    // at the tried pose.
                    const PolygonList placed = bodyPolygons(m, slot);
                    bot.setPosition(p0);
                    m.state.match.blockedMotion[slotIndex(slot)] = true;
                    refuse(m, slot, placed, axis);
                }
                if (monitoring)
                    m.state.match.maximumAcceptedSegment =
                        std::max(m.state.match.maximumAcceptedSegment, length(bot.position() - p0));
                resolveAfterPhysics(m);
                // A refused trial uses up its time too, so the loop ends even when every trial is
                // blocked.
                g -= tau;
            } while (g > 1e-12);
        }
}

// For each sub-step it tries the full move and turn. If overlap rises, it returns to the start,
// removes the approach speed at the contacts and tries again; if that does not free the step, it
// bisects for the longest part that fits. Heading and position change together, so a turn against
// a wall can push the machine away from it.
void moveStaticContact(Match& m, CombatantSlot slot, double dt)
{
    BotNode& bot = m.bot(slot);
    platform::scene::PhysicsBody* body = bot.physicsBody();
    if (!body) return;
    const double mass = std::max(body->mass, minimumMass);
    const double inertia = inertiaOf(bot, mass);
    const double rim = bot.detail() * std::max(BotMaterial::hullRadius(bot.kind()),
                                               ComponentMaterial::freshRadius(bot.kind()));
    const double entryHeading = bot.zRotation();
    const bool monitoring = m.scene.performanceMonitoringEnabled();
    Overlaps overlaps(m, slot);
    double remaining = dt;
    while (remaining > 1e-12) {
        if (m.state.match.matchOver) return;
        const Point p0 = bot.position();
        const double theta0 = bot.zRotation();
        // Overlap present at the start is tolerated but may not deepen, which makes the start pose
        // itself always acceptable.
        const double floor = std::max(overlaps(), refusalSlack);
        // Upper bound on the speed of any point within `rim`. Speed 100 with rim 40 and spin 5
        // gives 300, so the sub-step is 0.7 / 300 ≈ 0.0023, shorter than the 1/120 limit.
        const double sigma = length(body->velocity) + rim * std::abs(bot.driveAngularVelocity);
        double tau = sigma >= 1e-6 ? std::min(rimStep / sigma, slice) : slice;
        if (!std::isfinite(tau)) tau = slice;
        tau = std::min(tau, remaining);
        bool accepted = false;
        for (int passes = 0;;) {
            const Point p1 = p0 + body->velocity * tau;
            const double theta1 = theta0 + tau * bot.driveAngularVelocity;
            place(bot, p1, theta1);
            if (overlaps() <= floor) {
                accepted = true;
                break;
            }
            // Gathered while the machine still stands at the tried pose; after the next line the
            // contacts would be gone.
            const std::vector<StaticContact> contacts = staticContacts(m, slot);
            place(bot, p0, theta0);
            if (contacts.empty()) break;
            ++passes;
            bool applied = false;
            // The arm was measured after the trial turn, so it is turned back by the same angle to
            // suit the start pose, where the impulse acts.
            const double back = -(theta1 - theta0);
            const double cb = std::cos(back), sb = std::sin(back);
            for (const StaticContact& contact : contacts) {
                const Vector arm = contact.bodyPoint - p1;
                const Vector r{arm.dx * cb - arm.dy * sb, arm.dx * sb + arm.dy * cb};
                const double k = cross(r, contact.normal);
                const double approach = dot(body->velocity, contact.normal) + bot.driveAngularVelocity * k;
                // This point is already leaving or sliding; an impulse here would pull the machine
                // into the obstacle. Contacts are handled in turn, each seeing the velocity and
                // spin the previous ones left.
                if (approach >= 0) continue;
                const Vector velocityBefore = body->velocity;
                const double spinBefore = bot.driveAngularVelocity;
                const double before = kineticEnergy(mass, inertia, velocityBefore, spinBefore);
                // Cancels the approach exactly, with no bounce. With mass 2, inertia 8, k = 2 and
                // approach −10, j = 10 / (0.5 + 0.5) = 10: velocity gains 5 along the normal and
                // spin gains 2.5, which adds the other 5 at the contact.
                const double j = -approach / (1 / mass + k * k / inertia);
                body->velocity += contact.normal * (j / mass);
                bot.driveAngularVelocity += k * j / inertia;
                double after = kineticEnergy(mass, inertia, body->velocity, bot.driveAngularVelocity);
                // An obstacle at rest must not add energy, yet rounding can. Both motions are
                // scaled by the root of the energy ratio, nudged four floats towards zero so that
                // the result lands below, and checked again.
                while (after > before) {
                    float f = static_cast<float>(std::sqrt(before / after));
                    for (int i = 0; i < 4; ++i)
                        f = std::nextafter(f, 0.0f);
                    body->velocity = body->velocity * static_cast<double>(f);
                    bot.driveAngularVelocity *= static_cast<double>(f);
                    after = kineticEnergy(mass, inertia, body->velocity, bot.driveAngularVelocity);
                }
                applied = true;
                if (auto& observer = m.scene.staticContactObserver)
                    observer(StaticContactAudit{bot.kind(), mass, inertia, velocityBefore, spinBefore,
                                                body->velocity, bot.driveAngularVelocity, contact.normal,
                                                contact.point, j, tau});
            }
            // With nothing approaching, another try would repeat the same motion. After the eighth
            // round the new velocities go straight to the bisection.
            if (!applied || passes >= impulsePasses) break;
        }
        if (!accepted) {
            // `lo` is a fraction of the sub-step known to fit, starting from the start pose; `hi`
            // is the upper limit. The machine must end at `lo`, since the last `mid` tried may
            // have been refused.
            double lo = 0, hi = 1;
            for (int i = 0; i < bisections; ++i) {
                const double mid = (lo + hi) / 2;
                place(bot, p0 + body->velocity * (mid * tau), theta0 + mid * tau * bot.driveAngularVelocity);
                if (overlaps() <= floor)
                    lo = mid;
                else
                    hi = mid;
            }
            place(bot, p0 + body->velocity * (lo * tau), theta0 + lo * tau * bot.driveAngularVelocity);
            m.state.match.blockedMotion[slotIndex(slot)] = true;
        }
        // The turn was already applied from `driveAngularVelocity`, so the body's own angular
        // velocity is cleared and cannot add another.
        body->angularVelocity = 0;
        if (monitoring)
            m.state.match.maximumAcceptedSegment =
                std::max(m.state.match.maximumAcceptedSegment, length(bot.position() - p0));
        if (auto& observer = m.scene.acceptedStaticPoseObserver) observer(bot);
        resolveAfterPhysics(m);
        // The whole sub-step is spent even if only part of it fitted, so the loop moves on.
        remaining -= tau;
    }
    // Compares headings over the whole call, so a turn that was cut short but still got somewhere
    // does not count as blocked.
    if (slot == CombatantSlot::opponent)
        m.state.match.aiTurnBlocked = std::abs(bot.zRotation() - entryHeading) < 1e-7;
}

void clampBots(Match& m)
{
    // Finds the deepest pair; its normal is the way to push `outer` clear of `inner`.
    auto deepest = [](const PolygonList& outer, const PolygonList& inner) {
        std::optional<ContactGeometry::Separation> best;
        for (const Polygon& a : outer)
            for (const Polygon& b : inner)
                if (auto s = ContactGeometry::separation(a, b); s && (!best || s->depth > best->depth))
                    best = s;
        return best;
    };
    // Both start inside the field, and each push below is followed by another clamp because it may
    // drive a machine through a wall.
    clamp(m, CombatantSlot::player);
    clamp(m, CombatantSlot::opponent);
    // Freeing one overlap can cause another, so passes repeat until one moves nothing. After 32
    // the positions stand as they are.
    for (int pass = 0; pass < separationPasses; ++pass) {
        bool moved = false;
        for (CombatantSlot slot : bothSlots) {
            auto s = deepest(bodyPolygons(m, slot), nearbyFurniture(m, slot));
            if (s && s->depth > 1e-6) {
                // The extra 0.001 is well above the 1e-6 threshold, so rounding does not make the
                // next pass find the same pair again.
                m.bot(slot).setPosition(m.bot(slot).position() + s->normal * (s->depth + 0.001));
                clamp(m, slot);
                moved = true;
            }
        }
        auto s = deepest(bodyPolygons(m, CombatantSlot::player), bodyPolygons(m, CombatantSlot::opponent));
        if (s && s->depth > 1e-6) {
            // Each machine takes half: a depth of 4 moves both by 2.001 and leaves a gap of 0.002.
            const Vector push = s->normal * (s->depth / 2 + 0.001);
            m.player().setPosition(m.player().position() + push);
            m.opponent().setPosition(m.opponent().position() - push);
            clamp(m, CombatantSlot::player);
            clamp(m, CombatantSlot::opponent);
            continue;
        }
        if (!moved) break;
    }
    // Comes after the last push, so that the captured poses and the shadows match the final
    // positions.
    for (CombatantSlot slot : bothSlots) {
        captureCombatPose(m, slot);
        m.bot(slot).resetVisualMotion();
    }
    syncShadows(m);
}

} // namespace clanktide
