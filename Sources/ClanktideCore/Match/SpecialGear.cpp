/*
 * Runs the machines' special gear from firing to removal. startSpecial turns one firing into one
 * or two records in activeGear, each with a node under the world, and updateSpecials ages the
 * records and hands each to a Step method by its gear. A method ends its effect by setting
 * remaining to 0; record and node go after the loop, so indices hold while it runs. Hits go
 * through strike, whose callbacks may end or replace the round, so strike comes last in a method
 * and updateSpecials checks the round after each one.
 */
#include "ClanktideCore/Match/SpecialGear.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Match/GearArt.hpp"
#include "ClanktideCore/Match/GearContact.hpp"
#include "ClanktideCore/Match/GearTable.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "ClanktideCore/Match/ShotRay.hpp"
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

using GearArt::centredBox;
using GearArt::disc;
using GearArt::shape;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
using platform::graphics::Color;
using platform::scene::Action;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// The rival fires an aimed gear only with its nose this close to the player's bearing.
constexpr double rivalAim = 0.89;
// A contact test starts only this much beyond the probe's radius and the machine's touch reach.
constexpr double senseMargin = 35;
constexpr double projectileProbe = 9;
constexpr double netProbe = 23;
// Half the gap between the two missiles, which start 28 apart.
constexpr double missileSpread = 14;

constexpr double ringSeconds = 0.55;
constexpr double ringRadius = 214;
constexpr double ringReach = 24;
constexpr double ringFloorAlpha = 0.2;

constexpr double laserStart = 22;
constexpr double laserRange = 390;
constexpr double laserHalfWidth = 3;

// The slippery ellipse reaches 5 beyond the drawn puddle's half axes of 64 and 43.
constexpr double slickSemiX = 69;
constexpr double slickSemiY = 48;
constexpr double slipFloor = 60;
constexpr double slipNudge = 83;

constexpr double sawAhead = 0.84;
constexpr double sawBlade = 29;

constexpr double droneSpeed = 310;
constexpr double droneStandOff = 19;
constexpr double droneJetRange = 83;
constexpr double droneJetCycle = 1.5;
constexpr double droneJetOn = 0.65;
constexpr double droneProbeAhead = 14;
constexpr double droneJetProbe = 32;
constexpr double dronePlainProbe = 18;
constexpr double droneStingCap = 36;

constexpr double knockBack = 250;
constexpr double knockTraction = 0.4;

constexpr std::size_t meltMarkLimit = 11;
constexpr double meltOutlineSeconds = 0.25;

constexpr double halfOffset = 17;
constexpr double halfDrift = 29;
constexpr double halfLift = 6;
constexpr double halfTurn = 0.32;
constexpr double halfSeconds = 0.32;

constexpr double rotorTurnSeconds = 0.14;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The turn that points a node drawn along +y in direction n: 0 for (0, 1), minus a quarter turn
// for (1, 0).
double heading(Vector n) { return std::atan2(-n.dx, n.dy); }

// Either hold is enough, and the later of the two end times decides; at that very time the machine
// is free again.
bool heldDown(const ArenaCondition& c, double now) { return now < std::max(c.off, c.reeled); }

NodePtr missileArt()
{
    auto body = shape(centredBox(7, 20, 1.75), GearArt::steel, GearArt::dark, 0.7);
    auto tip = shape(disc(3), SystemColors::plainRed, GearArt::steel);
    tip->setPosition({0, 9});
    auto flare = shape(centredBox(4, 8, 1), SystemColors::plainOrange, GearArt::dark);
    flare->setPosition({0, -13});
    body->addChild(tip);
    body->addChild(flare);
    return body;
}

// The line has no path until beam finds it by its name and fills it in.
NodePtr lineArt(BattleGear gear, double width)
{
    NodePtr root = Node::make();
    auto line = shape(Path(), Color::clear(), gear.tint(), width);
    line->setName("line");
    root->addChild(line);
    if (gear == BattleGear::hook) root->addChild(GearArt::module(gear));
    return root;
}

NodePtr slickArt(BattleGear gear)
{
    auto puddle =
        shape(Path::ellipse(Rect(-64, -43, 128, 86)), Color::grey(0.03, 0.86), gear.tint().withAlpha(0.7));
    const struct {
        double radius;
        Point at;
    } blobs[] = {{10, {-19, -7}}, {12, {1, -2}}, {14, {21, 3}}};
    for (const auto& b : blobs) {
        auto blob = shape(disc(b.radius), SystemColors::plainPurple, GearArt::steel, 0.7);
        blob->setAlpha(0.26);
        blob->setPosition(b.at);
        blob->setYScale(0.4);
        puddle->addChild(blob);
    }
    return puddle;
}

NodePtr droneArt()
{
    NodePtr drone = GearArt::module(BattleGear::drone);
    for (double x : {-11.0, 11.0}) {
        auto rotor = shape(disc(6), SystemColors::lightGray, GearArt::steel);
        rotor->setPosition({x, 8});
        rotor->addChild(shape(centredBox(13, 2, 0.5), GearArt::dark, GearArt::dark));
        rotor->run(Action::repeatForever(Action::rotateBy(2 * std::numbers::pi, rotorTurnSeconds)));
        drone->addChild(rotor);
    }
    auto jet = shape(disc(5), SystemColors::plainOrange, GearArt::steel);
    jet->setName("jet");
    jet->setPosition({0, 17});
    jet->setYScale(2.2);
    jet->setHidden(true);
    drone->addChild(jet);
    return drone;
}

// The children named "pulse", "line" and "jet" are looked up by the Step methods and beam, so a
// renamed child would stop being animated without an error.
NodePtr effectArt(BattleGear gear)
{
    switch (gear) {
    case BattleGear::missiles:
        return missileArt();
    case BattleGear::shock: {
        NodePtr ring = Node::make();
        auto pulse = shape(disc(1), Color::clear(), gear.tint());
        pulse->setName("pulse");
        ring->addChild(pulse);
        return ring;
    }
    case BattleGear::laser:
        return lineArt(gear, 4);
    case BattleGear::hook:
        return lineArt(gear, 2);
    case BattleGear::oil:
        return slickArt(gear);
    case BattleGear::saw: {
        NodePtr saw = GearArt::module(gear);
        saw->setScale(2.4);
        return saw;
    }
    case BattleGear::drone:
        return droneArt();
    default:
        return GearArt::module(gear);
    }
}

// Sparks of a gear's hit, sized for the machine hit.
void sparks(Match& m, BattleGear gear, Point at, Vector direction, const BotNode& target)
{
    const WeaponKind family = gear == BattleGear::weight ? WeaponKind::hammer : WeaponKind::disk;
    m.nodes.impactEffects->emit(at, family, m.scene.reducedMotion(), direction, target.detail());
}

// The damage entry may end, reset or pause the match through its callbacks: callers stop when the
// round they stood in is gone.
void strike(Match& m, const GearEffect& effect, const GearHit& hit, const WeaponContact& contact)
{
    applyDamage(m, otherSlot(effect.side), hit.amount, contact.point, contact.normal,
                AcceptedDamageEvent::Source::primary(m.bot(effect.side).kind()), contact, false,
                hit.directHP);
}

// One effect's view of one step. The effect is a reference into activeGear, so nothing may be
// appended while a Step is in use; startSpecial runs before the loop for that reason. n is the
// owner's nose now, so beam and blade turn with the owner while projectiles keep their own
// velocity.
struct Step {
    Match& m;
    GearEffect& effect;
    Vector n;
    double dt;
    double now;
    CombatantSlot targetSlot;
    BotNode& owner;
    BotNode& target;

    void projectile();
    void harpoon();
    void ring();
    void laser();
    void slick();
    void saw();
    void drone();
};

void Step::projectile()
{
    const double speed = effect.velocity.length();
    // Below speed 1 the velocity is not normalised, which avoids dividing by zero. At rest the
    // step length is 0, so the projectile stays where it is and still senses the target.
    const Vector d = speed < 1 ? effect.velocity : effect.velocity / speed;
    const double s = speed * dt;
    Node& node = *effect.node;
    // The whole path of the step is tested before the move, so a fast projectile can't jump a thin
    // obstacle: at speed 600 and a step of 1/60 s it looks 10 units ahead. A result equal to s
    // means the path is free.
    if (obstacleDistance(m, node.position(), d, s) < s) {
        effect.remaining = 0;
        return;
    }
    node.setPosition(node.position() + d * s);
    // Drawn after the move, because beam places the line relative to the node.
    if (effect.gear == BattleGear::hook) beam(effect, owner.position(), node.position());
    if (!m.field().contains(node.position())) {
        effect.remaining = 0;
        return;
    }
    const double radius = effect.gear == BattleGear::net ? netProbe : projectileProbe;
    const std::optional<WeaponContact> contact = sense(m, node.position(), radius, targetSlot);
    if (!contact) return;

    ArenaCondition& hit = m.condition(targetSlot);
    switch (effect.gear) {
    case BattleGear::hook:
        // From the next step on, updateSpecials sends the effect to harpoon instead. The life left
        // is replaced by the hold's length, so the line and the target's hold run for the same
        // time.
        effect.attached = true;
        effect.remaining = GearHits::hook.seconds;
        hit.reeled = now + GearHits::hook.seconds;
        return;
    case BattleGear::malware:
        effect.remaining = 0;
        // A longer hold already running is not shortened. Inversion is counted from the end of the
        // hold: with off at 12 and malware ending at 11, off stays 12 and reverse lasts at least
        // malwareInverted past 12.
        hit.off = std::max(hit.off, now + GearHits::malware.seconds);
        hit.reverse = std::max(hit.reverse, hit.off + GearHits::malwareInverted);
        return;
    case BattleGear::net:
        effect.remaining = 0;
        hit.net = now + GearHits::net.seconds;
        return;
    case BattleGear::weight:
        effect.remaining = 0;
        if (platform::scene::PhysicsBody* body = target.physicsBody()) {
            // k acts as an impulse: the speed gained is k over mass, so 125 at detail 1 and mass
            // 2. The spin gained depends on the lever arm from the machine's centre, so a hit in
            // line with the centre doesn't turn it.
            const double k = knockBack * target.detail();
            body->velocity += d * (k / body->mass);
            const double inertia = WheelDrive::momentOfInertia(target.kind(), target.detail(), body->mass);
            target.driveAngularVelocity += k * (contact->point - target.position()).cross(d) / inertia;
            target.tractionRecoveryUntil = std::max(target.tractionRecoveryUntil, now + knockTraction);
        }
        sparks(m, effect.gear, contact->point, contact->normal, target);
        strike(m, effect, GearHits::weight, *contact);
        return;
    default:
        effect.remaining = 0;
        sparks(m, effect.gear, contact->point, contact->normal, target);
        strike(m, effect, GearHits::missile, *contact);
        return;
    }
}

// The node moves onto the target before the line is drawn, since beam subtracts the node's
// position.
void Step::harpoon()
{
    effect.node->setPosition(target.position());
    beam(effect, owner.position(), target.position());
}

void Step::ring()
{
    // The radius grows evenly with age: at 0.275 s, half of ringSeconds, it is 107. The path is
    // scaled rather than the node, so the line keeps its width.
    const double r = effect.age / ringSeconds * ringRadius;
    if (auto pulse = std::dynamic_pointer_cast<ShapeNode>(effect.node->childNode("pulse"))) {
        // Scaled from one circle: a copy of it is the path's one allocation.
        static const Path unit = disc(1);
        pulse->setPath(unit.transformed(platform::geometry::AffineTransform::scale(r, r)));
        pulse->setLineWidth(3);
    }
    effect.node->setAlpha(std::max(effect.remaining / ringSeconds, ringFloorAlpha));
    // For the ring, attached means it has already hit. It hits once at most but goes on growing
    // until its life runs out.
    if (effect.attached || distance(effect.node->position(), target.position()) > r + ringReach) return;
    effect.attached = true;
    ArenaCondition& hit = m.condition(targetSlot);
    hit.off = std::max(hit.off, now + GearHits::shock.seconds);
    // Struck as a whole: no normal, ids or pose, so never a big hit.
    WeaponContact contact;
    contact.point = target.position();
    contact.fraction = 1;
    sparks(m, effect.gear, contact.point, Vector{0, 0}, target);
    strike(m, effect, GearHits::shock, contact);
}

// The beam starts ahead of the owner, stops at the first obstacle and is tested as a thin
// four-cornered strip. It is redrawn on every step, while damage waits for nextHit.
void Step::laser()
{
    const Point s = owner.position() + n * laserStart;
    const double reach = obstacleDistance(m, s, n, laserRange);
    const Point e = s + n * reach;
    effect.node->setPosition(s);
    // Perpendicular to the nose: for n = (0, 1) this is (3, 0), which makes the strip 6 wide.
    const Vector side{n.dy * laserHalfWidth, -n.dx * laserHalfWidth};
    const Point middle{(s.x + e.x) / 2, (s.y + e.y) / 2};
    // The middle and radius form a circle around the whole strip: half its length and half its
    // width give the distance to a corner.
    const std::optional<WeaponContact> contact =
        gearContact(m, {s + side, e + side, e - side, s - side}, middle,
                    std::hypot(reach / 2, laserHalfWidth), targetSlot);
    beam(effect, s, contact ? contact->point : e);
    if (!contact || effect.nextHit > effect.age) return;
    effect.nextHit = effect.age + GearHits::laser.seconds;
    scorch(m, targetSlot, contact->point);
    sparks(m, effect.gear, contact->point, contact->normal, target);
    strike(m, effect, GearHits::laser, *contact);
}

void Step::slick()
{
    const Point centre = effect.node->position();
    for (CombatantSlot slot : bothSlots) {
        // The owner usually stands near its own puddle when it lands, so it is exempt until the
        // grace time is over.
        if (slot == effect.side && effect.age <= GearHits::oilOwnerGrace) continue;
        BotNode& bot = m.bot(slot);
        // Offsets are divided by the half axes, so inside means a squared sum below 1. A machine
        // exactly 69 to the right gives 1 and counts as outside.
        const double x = (bot.position().x - centre.x) / slickSemiX;
        const double y = (bot.position().y - centre.y) / slickSemiY;
        if (!(x * x + y * y < 1)) continue;
        ArenaCondition& c = m.condition(slot);
        // The slide's direction is chosen only when no oil time is running, then kept while the
        // time is renewed on each step inside. A machine slower than slipFloor slides along its
        // nose instead of its velocity.
        if (!(now < c.oil)) {
            const platform::scene::PhysicsBody* body = bot.physicsBody();
            c.slip = body && body->velocity.length() >= slipFloor ? body->velocity : nose(bot) * slipNudge;
        }
        c.oil = now + GearHits::oil.seconds;
    }
}

void Step::saw()
{
    // The blade rides at 84% of the owner's touch reach: 42 ahead for a reach of 50.
    const Point blade = owner.position() + n * (sawAhead * owner.touchReach());
    effect.node->setPosition(blade);
    effect.node->setZRotation(heading(n));
    std::optional<WeaponContact> contact;
    // The distance check spares the exact contact test when the target is clearly too far away.
    if (distance(blade, target.position()) < target.touchReach() + sawBlade + senseMargin)
        contact = circleContact(m, blade, sawBlade, targetSlot);
    if (!contact) {
        // Cutting time counts only unbroken contact; one step without it starts the count again.
        effect.cut = 0;
        return;
    }
    effect.cut += dt;
    // The longer cut is tested before the bite spacing, so the split isn't delayed by a recent
    // bite. The machine is split before strike, because strike may end the round.
    if (effect.cut > GearHits::sawSplit.seconds) {
        effect.remaining = 0;
        split(m, targetSlot);
        sparks(m, effect.gear, contact->point, contact->normal, target);
        strike(m, effect, GearHits::sawSplit, *contact);
        return;
    }
    if (effect.nextHit > effect.age) return;
    effect.nextHit = effect.age + GearHits::sawBite.seconds;
    sparks(m, effect.gear, contact->point, contact->normal, target);
    strike(m, effect, GearHits::sawBite, *contact);
}

void Step::drone()
{
    Node& node = *effect.node;
    const Vector toTarget = target.position() - node.position();
    const double d = toTarget.length();
    // The floor of 0.001 avoids dividing by zero when the drone sits on the target's centre.
    const Vector u = toTarget / std::max(d, 0.001);
    // The move is capped by what is left to the stand-off: from 20 away the drone goes only 1
    // closer, and inside 19 it holds still.
    if (d >= droneStandOff)
        node.setPosition(node.position() + u * std::min(droneSpeed * dt, d - droneStandOff));
    node.setZRotation(heading(u));
    // The jet burns for the first 0.65 s of each 1.5 s cycle: on at age 1.6, off at age 2.3. It
    // uses the distance from before the move.
    const bool jet = d < droneJetRange && std::fmod(effect.age, droneJetCycle) < droneJetOn;
    if (NodePtr flame = node.childNode("jet")) flame->setHidden(!jet);
    if (effect.nextHit > effect.age) return;
    const std::optional<WeaponContact> contact =
        sense(m, node.position() + u * droneProbeAhead, jet ? droneJetProbe : dronePlainProbe, targetSlot);
    if (!contact) return;
    effect.nextHit = effect.age + GearHits::droneSting;
    const double j = jet ? GearHits::droneJetDirect : GearHits::dronePlainDirect;
    // Sparks appear only in the first half of each second of age; the damage below is dealt either
    // way.
    if (effect.age - std::floor(effect.age) < 0.5)
        sparks(m, effect.gear, contact->point, contact->normal, target);
    // Only the total is capped: a direct part of 10 gives 24, one of 20 gives 36 instead of 44.
    strike(m, effect, GearHit{std::min(2 * j + 4, droneStingCap), j}, *contact);
}

void fireRival(Match& m)
{
    const MatchState& s = m.state;
    if (s.match.simTime < s.match.aiSpecialReadyAt) return;
    const BotNode& rival = m.opponent();
    const GearSpec& spec = gearSpec(rival.kind().gear());
    const Vector toPlayer = m.player().position() - rival.position();
    const double d = toPlayer.length();
    if (!(d < spec.rivalRange)) return;
    // The dot product is the cosine of the angle off the nose, so 0.89 allows about 27 degrees to
    // either side.
    if (spec.needsAim && !(nose(rival).dot(toPlayer) / std::max(d, 0.001) > rivalAim)) return;
    startSpecial(m, CombatantSlot::opponent);
}

} // namespace

// A unit vector, (0, 1) at heading 0. For a machine carrying the hook it is reversed, so launch,
// aim and slide all work from the opposite end.
Vector nose(const BotNode& bot)
{
    const double e = bot.kind().gear() == BattleGear::hook ? -1 : 1;
    const double theta = bot.zRotation();
    return {-std::sin(theta) * e, std::cos(theta) * e};
}

void beam(GearEffect& effect, Point from, Point to)
{
    auto line = std::dynamic_pointer_cast<ShapeNode>(effect.node->childNode("line"));
    if (!line) return;
    // The unit segment mapped onto the beam: a copy of it is the path's one allocation.
    static const Path unit = [] {
        Path segment;
        segment.moveTo({0, 0});
        segment.lineTo({1, 0});
        return segment;
    }();
    const Point at = effect.node->position();
    const Vector d = to - from;
    // The matrix takes (0, 0) to from and (1, 0) to to, in the node's own coordinates. Only the
    // node's position is subtracted, so a turned or scaled node would misplace the line. With the
    // node and from at (100, 50) and to at (100, 80), the segment ends at (0, 30).
    line->setPath(unit.transformed({d.dx, d.dy, -d.dy, d.dx, from.x - at.x, from.y - at.y}));
}

std::optional<WeaponContact> sense(const Match& m, Point point, double radius, CombatantSlot slot)
{
    const BotNode& bot = m.bot(slot);
    if (distance(point, bot.position()) > radius + bot.touchReach() + senseMargin) return std::nullopt;
    return circleContact(m, point, radius, slot);
}

// Each search takes the last result as its limit, so the nearest crossing among fixed obstacles
// and debris remains, or limit itself when the way is free.
double obstacleDistance(const Match& m, Point from, Vector direction, double limit)
{
    double reach = shotDistance(m.state.combat.fixedShotObstacles, from, direction, limit);
    for (const BlockingDebris::Body& body : m.state.combat.blockingDebris.bodies)
        reach = shotDistance(body.polygons, from, direction, reach);
    return reach;
}

void startSpecial(Match& m, CombatantSlot side)
{
    const BotNode& owner = m.bot(side);
    const BattleGear gear = owner.kind().gear();
    const GearSpec& spec = gearSpec(gear);
    ArenaCondition& c = m.condition(side);
    const double now = m.state.match.simTime;
    // Nothing fires for held gear, during the cooldown or while the owner is held. The caller
    // isn't told which.
    if (spec.held || now < c.ready || heldDown(c, now)) return;
    // The cooldown runs from the launch, not from the end of the effect.
    c.ready = now + spec.cooldown;

    const Vector n = nose(owner);
    const Vector across{n.dy, -n.dx};
    const int shots = gear == BattleGear::missiles ? 2 : 1;
    for (int shot = 0; shot < shots; ++shot) {
        NodePtr node = effectArt(gear);
        Point at = owner.position() + n * spec.spawnAhead;
        // Both missiles fly parallel; they differ only in where they start, one to each side of
        // the nose.
        if (shots == 2) at += across * (shot == 0 ? -missileSpread : missileSpread);
        node->setPosition(at);
        node->setZRotation(spec.turned ? heading(n) : 0);
        node->setZPosition(spec.z);
        m.nodes.world->addChild(node);
        GearEffect effect;
        effect.gear = gear;
        effect.side = side;
        effect.node = std::move(node);
        effect.velocity = n * spec.speed;
        effect.remaining = spec.life;
        // Appending may move the records in memory, so no reference to a GearEffect may be kept
        // across this call.
        m.state.combat.activeGear.push_back(std::move(effect));
    }
}

void updateSpecials(Match& m, double dt)
{
    if (!(dt > 0)) return;
    MatchState& s = m.state;
    if (s.match.matchOver) return;
    // Remembered before any effect runs, so a reset by a damage callback can be told from an
    // ordinary hit.
    const std::uint64_t roundID = s.match.mechanicsRoundID;

    if (s.input.specialPressed) {
        startSpecial(m, CombatantSlot::player);
        // Cleared whether or not the gear fired: a press during the cooldown is lost, not queued.
        s.input.specialPressed = false;
    }
    fireRival(m);

    std::vector<GearEffect>& gear = s.combat.activeGear;
    // Effects launched just above take their first step here, in the same update.
    for (std::size_t i = 0; i < gear.size(); ++i) {
        // Leaving the loop still reaches the clean-up below, unlike the return after a reset,
        // where the list no longer belongs to this round.
        if (s.match.matchOver) break;
        GearEffect& effect = gear[i];
        // An effect whose life runs out on this step still takes the step and is removed
        // afterwards.
        effect.remaining -= dt;
        effect.age += dt;
        BotNode& owner = m.bot(effect.side);
        const bool beamOrBlade = effect.gear == BattleGear::laser || effect.gear == BattleGear::saw;
        // A beam or blade depends on its owner, so it ends when the owner is held. Gear already
        // sent out carries on.
        if (beamOrBlade && heldDown(m.condition(effect.side), s.match.simTime)) {
            effect.remaining = 0;
            continue;
        }
        const CombatantSlot targetSlot = otherSlot(effect.side);
        Step step{m, effect, nose(owner), dt, s.match.simTime, targetSlot, owner, m.bot(targetSlot)};
        switch (effect.gear) {
        case BattleGear::shock:
            step.ring();
            break;
        case BattleGear::laser:
            step.laser();
            break;
        case BattleGear::oil:
            step.slick();
            break;
        case BattleGear::saw:
            step.saw();
            break;
        case BattleGear::drone:
            step.drone();
            break;
        case BattleGear::hook:
            // A hook still in flight falls through and moves like any other projectile.
            if (effect.attached) {
                step.harpoon();
                break;
            }
            [[fallthrough]];
        default:
            step.projectile();
            break;
        }
        // A callback of the damage entry reset the match: what was live is gone.
        if (s.match.mechanicsRoundID != roundID) return;
    }

    std::erase_if(gear, [](const GearEffect& effect) {
        if (effect.remaining > 0) return false;
        effect.node->removeFromParent();
        return true;
    });
}

// Adds a mark to the machine and a hole to its shell at the same spot, creating the shell at the
// first scorch.
void scorch(Match& m, CombatantSlot slot, Point at)
{
    BotNode& bot = m.bot(slot);
    std::vector<NodePtr> marks = bot.childNodes("melt-hole");
    const std::size_t c = marks.size();
    // Counted before the new mark is added, so up to twelve marks remain: at twelve, the first
    // goes and one is added.
    if (c > meltMarkLimit) marks.front()->removeFromParent();

    // Converted into the machine's own space, so the mark travels and turns with it.
    const Point p = bot.convertPoint(at, *m.nodes.world);
    // The radius cycles through 5, 6 and 7 with the count; the hole punched below is always 2
    // smaller.
    auto mark = shape(disc(double(c % 3) + 5), Color::black(), SystemColors::plainOrange, 2);
    mark->setName("melt-hole");
    mark->setXScale(0.75);
    mark->setZPosition(23);
    mark->setPosition(p);
    // The action belongs to the mark, so holding the mark strongly in it would keep both alive in
    // a cycle.
    std::weak_ptr<ShapeNode> cooled = mark;
    mark->run(Action::sequence({Action::wait(meltOutlineSeconds), Action::run([cooled] {
                                    if (auto node = cooled.lock())
                                        node->setStrokeColor(SystemColors::darkGray);
                                })}));
    bot.addChild(mark);

    auto* shell = dynamic_cast<MeltShell*>(bot.parent());
    // Holds a new shell until the punch is done; later scorches find it as the machine's parent.
    std::shared_ptr<MeltShell> made;
    if (!shell) {
        made = MeltShell::wrap(bot, *m.nodes.world);
        shell = made.get();
    }
    shell->punch(p, double(c % 3) + 3);
}

void split(Match& m, CombatantSlot slot)
{
    BotNode& bot = m.bot(slot);
    platform::scene::FrameHost* host = m.scene.host();
    // Taken before the machine is hidden at the end. Without a host, or without a picture from it,
    // each half is a plain steel plate.
    std::shared_ptr<const platform::scene::Texture> picture = host ? host->textureFromNode(bot) : nullptr;
    for (double b : {-1.0, 1.0}) {
        NodePtr half;
        if (picture)
            half = SpriteNode::make(
                platform::scene::Texture::subTexture(picture, Rect(b < 0 ? 0 : 0.5, 0, 0.5, 1)));
        else
            half = shape(centredBox(27, 64, 4), GearArt::steel, GearArt::steel);
        half->setPosition({bot.position().x + halfOffset * b, bot.position().y});
        half->setZPosition(24);
        half->setName("round-debris");
        half->run(Action::group({Action::moveBy({halfDrift * b, halfLift}, halfSeconds),
                                 Action::rotateBy(halfTurn * b, halfSeconds)}));
        m.nodes.world->addChild(half);
    }
    bot.setHidden(true);
}

const GearEffect* firstGearEffect(const Match& m, CombatantSlot slot)
{
    // Records keep launch order, so this is the side's oldest effect still in the list.
    for (const GearEffect& effect : m.state.combat.activeGear)
        if (effect.side == slot) return &effect;
    return nullptr;
}

void removeGear(Match& m, CombatantSlot slot)
{
    std::erase_if(m.state.combat.activeGear, [&](const GearEffect& effect) {
        if (effect.side != slot) return false;
        // Without this the target would stay reeled until its time ran out, although the hook is
        // gone.
        if (effect.gear == BattleGear::hook && effect.attached) m.condition(otherSlot(slot)).reeled = 0;
        effect.node->removeFromParent();
        return true;
    });
}

// Removes nodes and records only; the machines' conditions, a hook's hold included, are left as
// they are.
void removeAllGear(Match& m)
{
    for (const GearEffect& effect : m.state.combat.activeGear)
        effect.node->removeFromParent();
    m.state.combat.activeGear.clear();
}

// The shell is the machine's parent, so removing it takes the machine out of the scene as well,
// while release is the way to keep it. A machine never scorched has no shell, and nothing happens.
void releaseMeltShell(Match& m, CombatantSlot slot, bool keepMachine)
{
    auto* shell = dynamic_cast<MeltShell*>(m.bot(slot).parent());
    if (!shell) return;
    if (keepMachine)
        shell->release();
    else
        shell->removeFromParent();
}

} // namespace clanktide
