/*
 * Turns an accepted hit into its consequences in two stages. The first takes HP and shows the hit
 * as armour wear, flash and sound, then queues a component dose; the second drains the queue, lets
 * the machine's systems take each dose, and turns the crossed thresholds into HUD events, damage
 * records and blocking debris. Both stages append to the same transition list and number their
 * records from one counter. A deferring caller can queue several hits before draining, but must
 * then flush and resolve the match itself.
 */
#include "ClanktideCore/Match/Damage.hpp"

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/MatchInput.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/Action.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
using Transition = ComponentDamageEvent::Transition;

namespace {

// Caps the transition list; a flush drops the oldest records beyond this.
constexpr std::size_t keptTransitions = 128;
// Caps the shed bodies that block; the oldest gives way to a new one.
constexpr std::size_t keptDebris = 8;

bool isFlame(AcceptedDamageEvent::Source source)
{
    return source.kind == AcceptedDamageEvent::Source::Kind::flame;
}

const BotDamageComponent* findComponent(BotKind kind, const std::optional<std::string>& id)
{
    if (!id) return nullptr;
    return BotDamageGeometry::of(kind).component(*id);
}

// Undoes the pose in reverse: take off the origin, turn by minus the heading, divide by the scale,
// which must not be 0. With origin (10, 0), a quarter-turn heading and scale 2, the world point
// (10, 4) becomes (2, 0).
Point localPoint(Point point, const WeaponPose& pose)
{
    double x = point.x - pose.origin.x, y = point.y - pose.origin.y;
    double c = std::cos(pose.heading), s = std::sin(pose.heading);
    return {(x * c + y * s) / pose.scale, (y * c - x * s) / pose.scale};
}

// A component's zone outlines in the machine's frame (the flame nozzle for a port).
PolygonList componentOutlines(BotKind kind, const BotDamageComponent& component)
{
    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind);
    // A port on a machine without a flame port falls through to its zones like any other
    // component.
    if (component.role == BotDamageRole::secondaryPort && geometry.flamePort())
        return {ComponentMaterial::nozzle(*geometry.flamePort())};
    PolygonList outlines;
    outlines.reserve(component.zones.size());
    for (const BotDamageZone& zone : component.zones) {
        Polygon outline;
        switch (zone.shape.kind) {
        case BotDamageShape::Kind::polygon:
            outline = zone.shape.points;
            break;
        case BotDamageShape::Kind::ellipse:
            outline = ContactGeometry::vertices(platform::geometry::Path::ellipse(zone.shape.rect));
            break;
        case BotDamageShape::Kind::legacyWedgeLip:
            outline = BotDamageShape::legacyWedgeLipPolygon();
            break;
        }
        // The clip comes after the shape has become a polygon, which is why ellipses are turned
        // into vertices first.
        if (zone.clipPolygon) outline = ContactGeometry::intersection(outline, *zone.clipPolygon);
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

} // namespace

// The part is named by the component's first owned reference or, without one, by the first zone
// that has a source part. That id is then looked up in the machine's blueprint.
std::optional<BotPartMaterial> componentRecordMaterial(const BotNode& bot,
                                                       const BotDamageComponent* component)
{
    if (!component) return std::nullopt;
    if (component->role == BotDamageRole::wheel) return BotPartMaterial::rubber;
    const std::string* partID = nullptr;
    if (!component->ownedPartRefs.empty()) {
        partID = &component->ownedPartRefs.front().partID;
    } else {
        for (const BotDamageZone& zone : component->zones)
            if (zone.sourcePart) {
                partID = &zone.sourcePart->partID;
                break;
            }
    }
    const BotBlueprint* blueprint = bot.blueprint();
    if (!partID || !blueprint) return std::nullopt;
    for (const BotPartSpec& part : blueprint->parts())
        if (part.id == *partID) return part.material;
    return std::nullopt;
}

// Works from the HP already stored on the machine, so it must run after the loss is applied. A
// loss of at least 0.25 scratches the nearest visible panel, and each 20 HP step crossed knocks
// one panel off, nearest first.
void decorateDamage(Match& m, CombatantSlot slot, double before, Point point)
{
    using platform::scene::Action;
    using platform::scene::SpriteNode;
    using platform::scene::TimingMode;
    BotNode& bot = m.bot(slot);
    platform::scene::Node* world = m.nodes.world.get();
    if (!world) return;
    // Counts whole 20 HP steps below 100. Falling from 85 to 75 goes from tier 0 to 1 and strips
    // one panel; from 75 to 65 stays in tier 1 and only scratches.
    auto tier = [](double hp) { return static_cast<int>(std::max(100 - hp, 0.0) / 20); };
    int strips = tier(bot.hp) - tier(before);
    double lost = before - bot.hp;
    // The two tests are separate because a tiny loss can still cross a step: 80.1 to 79.9 loses
    // just 0.2, too little for a scratch, yet strips a panel.
    if (!(lost >= 0.25) && strips <= 0) return;

    struct Panel {
        SpriteNode* sprite;
        double distance;
    };
    auto nearest = [](const Panel& a, const Panel& b) { return a.distance < b.distance; };
    // Most hits only scratch, and the nearest panel needs no list: the first of the closest, as
    // the stable sort below would put it.
    std::optional<Panel> closest;
    std::vector<Panel> panels;
    if (strips > 0) panels.reserve(bot.wearPanels().size());
    for (const platform::scene::NodePtr& node : bot.wearPanels()) {
        auto* sprite = dynamic_cast<SpriteNode*>(node.get());
        // Stripped panels are hidden further down, so this keeps them from being scratched or
        // stripped twice. The parent is needed for the conversion to world coordinates and later
        // to hold the bare plate.
        if (!sprite || sprite->isHidden() || !sprite->parent()) continue;
        Point origin = world->convertPoint({0, 0}, *sprite);
        Panel panel{sprite, std::hypot(origin.x - point.x, origin.y - point.y)};
        if (!closest || nearest(panel, *closest)) closest = panel;
        if (strips > 0) panels.push_back(panel);
    }
    if (!closest) return;

    if (lost >= 0.25) FactoryArmor::score(*closest->sprite, closest->sprite->convertPoint(point, *world));
    if (strips <= 0) return;
    // Stable, so equal distances strip in the machine's own order and replays agree.
    std::stable_sort(panels.begin(), panels.end(), nearest);

    Rect field = m.field();
    Rect inner{field.origin.x + 8, field.origin.y + 8, field.size.width - 16, field.size.height - 16};
    const platform::scene::PhysicsBody* body = bot.physicsBody();
    Vector drift = body ? Vector{body->velocity.dx * 0.16, body->velocity.dy * 0.16} : Vector{0, 0};
    Point botPosition = bot.parent() ? world->convertPoint(bot.position(), *bot.parent()) : bot.position();
    // A big hit may cross more steps than there are panels left, so the count stops at what is
    // still visible.
    int count = std::min<int>(std::max(strips, 0), static_cast<int>(panels.size()));
    for (int i = 0; i < count; ++i) {
        SpriteNode& panel = *panels[static_cast<std::size_t>(i)].sprite;
        auto flying = std::static_pointer_cast<SpriteNode>(panel.copy());
        flying->setHidden(false);

        // A darkened sprite with the same texture, size and place fills the gap under the panel's
        // own parent, so it keeps moving with the machine while the copy flies off.
        auto bare = SpriteNode::make(panel.texture());
        bare->setSize(panel.size());
        bare->setName("bare-" + panel.name());
        bare->setPosition(panel.position());
        bare->setZPosition(panel.zPosition());
        bare->setColor(platform::graphics::Color::grey(0.28));
        bare->setColorBlendFactor(0.83);
        panel.parent()->addChild(bare);
        FactoryArmor::score(*bare, {0, 0});
        panel.setHidden(true);

        // The flying copy hangs in the world and loses the transforms of the panel's parents.
        // Converting the origin and one unit along each axis recovers its world position, rotation
        // and scale, so it starts exactly where the panel was seen.
        Point origin = world->convertPoint({0, 0}, panel);
        Point xAxis = world->convertPoint({1, 0}, panel);
        Point yAxis = world->convertPoint({0, 1}, panel);
        double xScale = std::hypot(xAxis.x - origin.x, xAxis.y - origin.y);
        double yScale = std::hypot(yAxis.x - origin.x, yAxis.y - origin.y);
        flying->setName("round-debris");
        flying->setZPosition(6);
        flying->setPosition(origin);
        flying->setZRotation(std::atan2(xAxis.y - origin.y, xAxis.x - origin.x));
        flying->setXScale(xScale);
        flying->setYScale(yScale);
        world->addChild(flying);

        double dx = origin.x - botPosition.x, dy = origin.y - botPosition.y;
        // The floor avoids a division by zero for a panel sitting right on the machine's centre;
        // such a panel gets no outward push, only the drift.
        double length = std::max(std::hypot(dx, dy), 0.001);
        dx /= length;
        dy /= length;
        // Heavier hits throw further: a loss of 10 HP gives 75, and from about 28.3 HP the throw
        // stays at 130. The drift from the machine's own velocity is added on top.
        double reach = std::min(lost * 3 + 45, 130.0);
        Point target{origin.x + dx * reach + drift.dx, origin.y + dy * reach + drift.dy};
        // Keeps the landing point 8 inside the field edge. The inner maximum keeps the upper limit
        // from falling below the lower one on a field narrower than 16, which std::clamp requires.
        target.x =
            std::clamp(target.x, inner.origin.x, std::max(inner.origin.x, inner.origin.x + inner.size.width));
        target.y = std::clamp(target.y, inner.origin.y,
                              std::max(inner.origin.y, inner.origin.y + inner.size.height));
        // The squash steps imitate a tumbling plate. scaleYTo sets an absolute value, so each step
        // is multiplied by the measured scale to end at the panel's true height.
        flying->run(Action::group({
            Action::moveTo(target, 0.6).withTimingMode(TimingMode::easeOut),
            Action::rotateBy(dx >= 0 ? 3.7 : -3.7, 0.6).withTimingMode(TimingMode::easeOut),
            Action::sequence({Action::scaleYTo(0.24 * yScale, 0.1), Action::scaleYTo(yScale, 0.12),
                              Action::scaleYTo(0.72 * yScale, 0.08), Action::scaleYTo(yScale, 0.1)}),
        }));
    }
}

// The order matters: HP falls first because wear and flash show the difference, the impact record
// is made while the struck target is still attached, and the dose is queued last so that an
// immediate flush includes it.
void applyDamage(Match& m, CombatantSlot slot, double amount, std::optional<Point> at,
                 std::optional<Vector> direction, AcceptedDamageEvent::Source source,
                 const WeaponContact& contact, bool deferTransitions, std::optional<double> directHP)
{
    MatchState::Progress& progress = m.state.match;
    if (progress.matchOver || progress.pausedMatch || progress.lifecycle.phase != HUDMatchPhase::fight)
        return;
    if (!(amount > 0)) return;

    BotNode& bot = m.bot(slot);
    // The shield halves HP loss and severity alike. An amount of 20 without direct HP takes 0.4
    // HP, or 0.2 under the shield, and its severity drops from 20 to 10.
    double f = bot.resources.shieldRemaining > 0 ? 0.5 : 1;
    double direct = directHP ? *directHP : 0.02 * amount;
    // A NaN direct HP would make the knockout undecidable.
    if (std::isnan(direct)) direct = 0;
    // A negative direct HP counts as 0, so a hit cannot heal.
    double loss = f * std::max(direct, 0.0);
    double before = bot.hp;
    bot.hp = std::max(before - loss, 0.0);

    decorateDamage(m, slot, before, at.value_or(bot.position()));
    bot.showHitFlash(at, direction, amount * f, before - bot.hp);

    // The event below is built only for the sound, so nothing else may rely on it. Its HP loss is
    // what was really taken, while the dose is the full loss: at 1 HP, a loss of 3 reports 1 and
    // 3.
    if (std::shared_ptr<ArenaSound> sound = m.scene.sound.lock()) {
        AcceptedDamageEvent event;
        event.source = source;
        event.materialID = contact.materialID.value_or("body");
        event.componentID = contact.componentID;
        event.fraction = contact.fraction;
        event.defenderPose = contact.defenderPose ? *contact.defenderPose : currentPose(bot);
        event.point = contact.point;
        event.localPoint = localPoint(contact.point, event.defenderPose);
        event.normal = contact.normal;
        event.rawSeverity = amount * f;
        event.hpLoss = before - bot.hp;
        event.componentDose = loss;
        const BotDamageComponent* component = findComponent(bot.kind(), contact.componentID);
        double width = m.worldSize().width;
        // Maps the contact's place across the world to -0.82 at the left edge, 0 in the middle and
        // 0.82 at the right; three quarters across gives 0.41. Contacts outside the world are held
        // at those ends.
        double pan = std::clamp((contact.point.x / std::max(width, 1.0) * 2 - 1) * 0.82, -0.82, 0.82);
        sound->impact(event, static_cast<float>(pan), progress.simTime, slot == CombatantSlot::player,
                      component && component->role == BotDamageRole::wheel);
    }

    // Severity is judged after the shield but direct HP before it. A shielded amount of 11 counts
    // as 5.5 and does not interrupt; an unshielded 11 does, unless its direct HP is given and
    // below 3.
    if (slot == CombatantSlot::player && !isFlame(source) && amount * f >= 6 && (!directHP || *directHP >= 3))
        interruptPlayerPrimary(m);

    // A big hit is recorded even if no component changes state. It must name a material that is
    // among the current targets, otherwise there is no outline to record and the arena does not
    // react either.
    if (!isFlame(source) && amount * f >= 14 && contact.materialID) {
        const std::vector<DamageMaterial>& targets = combatGeometry(m, slot).targets;
        auto target = std::find_if(targets.begin(), targets.end(),
                                   [&](const DamageMaterial& t) { return t.id == *contact.materialID; });
        if (target != targets.end()) {
            const BotDamageComponent* component = findComponent(bot.kind(), target->componentID);
            WeaponPose pose = contact.defenderPose ? *contact.defenderPose : currentPose(bot);
            MatchState::CombatBookkeeping& combat = m.state.combat;
            ComponentDamageEvent event;
            event.roundID = progress.mechanicsRoundID;
            event.eventID = ++combat.componentEventID;
            event.slot = slot;
            event.kind = bot.kind();
            event.componentID = target->componentID;
            event.materialID = target->id;
            event.transition = Transition::impact;
            event.point = contact.point;
            event.direction = contact.normal;
            event.worldPolygons = BotMaterial::world(PolygonList{target->polygon}, pose);
            event.material = componentRecordMaterial(bot, component).value_or(BotPartMaterial::steel);
            if (slot == CombatantSlot::player) event.finishID = m.state.combatants.verifiedFinish;
            combat.componentTransitions.push_back(std::move(event));
            if (m.nodes.world)
                if (auto backdrop = m.nodes.world->childNodeAs<ArenaBackdrop>("arena-backdrop"))
                    backdrop->react(StadiumReaction::bigHit, contact.point,
                                    slot == CombatantSlot::player ? StadiumTeam::player
                                                                  : StadiumTeam::opponent);
        }
    }

    // The dose is a quarter of the shielded amount, or the HP loss if that is larger: an
    // unshielded 20 queues 5, but with 9 direct HP it queues 9. HP left over after a knockout
    // still counts here.
    m.state.combat.pendingComponentDamage.push_back({slot, std::max(0.25 * amount * f, loss), contact});
    if (!deferTransitions) {
        flushComponentDamage(m);
        resolveMatch(m);
    }
}

// Entries are handled in the order they were queued, so a later dose meets the state the earlier
// ones left behind. An empty queue returns before the mechanics and presentation updates at the
// end.
void flushComponentDamage(Match& m)
{
    MatchState::CombatBookkeeping& combat = m.state.combat;
    if (combat.pendingComponentDamage.empty()) return;
    // Swapped out so a caller reached from here cannot grow the list being walked.
    std::vector<MatchState::PendingComponentDamage> pending;
    pending.swap(combat.pendingComponentDamage);

    for (const MatchState::PendingComponentDamage& entry : pending) {
        BotNode& bot = m.bot(entry.slot);
        CombatantSystemsState& systems = m.systems(entry.slot);
        std::optional<std::string_view> componentID;
        if (entry.contact.componentID) componentID = *entry.contact.componentID;
        // Only a part that carries wheels takes their support away, and only then are the wheels
        // as they were before the dose asked for.
        const BotDamageComponent* struck = findComponent(bot.kind(), entry.contact.componentID);
        std::vector<WheelDamageSnapshot> wheelsBefore;
        if (struck && !struck->supportLossComponentIDs.empty()) wheelsBefore = systems.wheels();
        std::vector<ComponentTransition> transitions =
            systems.accept(componentID, entry.amount, bot.weaponAngle);
        // Only a crossed threshold can take a component off, and with it targets and hulls.
        if (!transitions.empty()) refreshCombatGeometry(m, entry.slot);
        // The pose stored with the contact puts the outlines where the machine was when struck; it
        // may have moved since if the flush was deferred.
        WeaponPose pose = entry.contact.defenderPose ? *entry.contact.defenderPose : currentPose(bot);
        const BotDamageGeometry& geometry = BotDamageGeometry::of(bot.kind());

        for (const ComponentTransition& transition : transitions) {
            const BotDamageComponent* component = geometry.component(transition.componentID);
            if (!component) continue;
            bool wheel = component->role == BotDamageRole::wheel;
            // Only these three cases reach the HUD. Other transitions, such as a detached
            // component, are still recorded below but raise no event here.
            std::optional<HUDMechanicsEventKind> hud;
            if (transition.transition == Transition::failed) {
                hud = HUDMechanicsEventKind::weaponDisabled;
            } else if (wheel && transition.transition == Transition::jammed) {
                hud = HUDMechanicsEventKind::wheelFailed;
            } else if (wheel && transition.transition == Transition::supportLost) {
                auto was = std::find_if(wheelsBefore.begin(), wheelsBefore.end(),
                                        [&](const WheelDamageSnapshot& w) { return w.id == component->id; });
                bool alreadyOut = was != wheelsBefore.end() && (was->condition == WheelCondition::jammed ||
                                                                was->condition == WheelCondition::detached);
                // A wheel that was already jammed or detached before this dose is not announced as
                // failed again when its support goes.
                if (!alreadyOut) hud = HUDMechanicsEventKind::wheelFailed;
            }
            if (hud) emitHUD(m, *hud, entry.slot, component->id, entry.contact.point);

            ComponentDamageEvent event;
            event.roundID = m.state.match.mechanicsRoundID;
            event.eventID = ++combat.componentEventID;
            event.slot = entry.slot;
            event.kind = bot.kind();
            event.componentID = component->id;
            event.materialID = entry.contact.materialID.value_or(component->id);
            event.transition = transition.transition;
            event.point = entry.contact.point;
            event.direction = entry.contact.normal;
            event.worldPolygons = BotMaterial::world(componentOutlines(bot.kind(), *component), pose);
            event.material = componentRecordMaterial(bot, component).value_or(BotPartMaterial::darkSteel);
            if (entry.slot == CombatantSlot::player) event.finishID = m.state.combatants.verifiedFinish;

            // Detached components and those that lost their support become bodies of their own, as
            // long as there is an outline to block with.
            bool sheds = transition.transition == Transition::detached ||
                         transition.transition == Transition::supportLost;
            if (sheds && !event.worldPolygons.empty()) {
                std::vector<BlockingDebris::Body>& bodies = combat.blockingDebris.bodies;
                if (bodies.size() >= keptDebris) bodies.erase(bodies.begin());
                const platform::scene::PhysicsBody* body = bot.physicsBody();
                Vector carried = body ? body->velocity : Vector{0, 0};
                BlockingDebris::Body debris;
                debris.id = ++combat.blockingDebris.nextID;
                debris.componentID = component->id;
                debris.polygons = event.worldPolygons;
                // The body leaves along the contact normal at 75, on top of the machine's own
                // velocity: normal (0, 1) and a machine moving at (20, 0) give (20, 75).
                debris.velocity = {entry.contact.normal.dx * 75 + carried.dx,
                                   entry.contact.normal.dy * 75 + carried.dy};
                debris.remaining = 5;
                debris.material = event.material;
                debris.finishID = event.finishID;
                bodies.push_back(std::move(debris));
            }
            // Has to stay after the debris, which copies its polygons, material and finish from
            // the event before it is moved away.
            combat.componentTransitions.push_back(std::move(event));
        }

        // Runs for each entry, with or without a transition, so weapon and flame state follow the
        // systems before the next dose is taken. A flame ends as soon as its port is off or
        // jammed.
        enforcePrimaryGate(m, entry.slot);
        if (!systems.portAttached() || systems.portJammed) combat.flames[slotIndex(entry.slot)].reset();
    }

    std::vector<ComponentDamageEvent>& events = combat.componentTransitions;
    // With 130 records the first two go, so the newest 128 stay in order.
    if (events.size() > keptTransitions)
        events.erase(events.begin(),
                     events.begin() + static_cast<std::ptrdiff_t>(events.size() - keptTransitions));

    // Hand the emptied list's storage back unless a callback queued more meanwhile.
    if (combat.pendingComponentDamage.empty()) {
        pending.clear();
        combat.pendingComponentDamage.swap(pending);
    }
    // Once for the whole batch, after all doses are in, so both work from the final state.
    applyBotMechanics(m);
    refreshPresentation(m);
}

} // namespace clanktide
