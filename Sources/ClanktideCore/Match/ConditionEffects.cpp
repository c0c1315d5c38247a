/*
 * Keeps the visible signs of a machine's timed conditions in step with simulation time: a badge
 * and net on the machine, a cage in the world, and smoke and sparks. Conditions are stored as end
 * times, and one counts as active while its time is later than now. The lasting signs keep no
 * state of their own: each upkeep step looks its node up by name, then adds, keeps or removes it,
 * so repeated calls settle on the same picture. Smoke and sparks are throttled through the
 * condition's next-smoke time and remove themselves when their action ends.
 */
#include "ClanktideCore/Arena/PickupGlyphs.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/GearArt.hpp"
#include "ClanktideCore/Match/HPPlate.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/Action.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace clanktide {

namespace {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::graphics::Color;
using platform::scene::Action;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

constexpr std::string_view badgeName = "condition-badge";
constexpr std::string_view netName = "restraint";
// One name per slot, because both cages hang in the same world node and are found there by name.
const std::array<std::string, 2> cageNames{"window-cage-0", "window-cage-1"};
// Short-lived effect nodes the round reset sweeps up.
constexpr const char* roundDebris = "round-debris";

constexpr double artLine = 0.7;
// The net is a mesh of lines 8 apart inside this radius squared.
constexpr double netRadiusSquared = 1400;

constexpr double badlyHurt = 26;
constexpr double fastSmoke = 0.16;
constexpr double slowSmoke = 0.38;
constexpr double smokingHP = 60;
constexpr double sparkingHP = 32;
constexpr double sparkSpread = 15;

// The badge for the most telling condition, if any.
std::optional<std::string_view> badgeSymbol(const ArenaCondition& c, double now)
{
    // The order is the priority: with reverse and power both running, the ladybug shows, and the
    // bolt appears only once the three conditions above it have ended.
    if (c.reverse > now) return "ladybug.fill";
    if (now < c.clutter) return "doc.on.doc.fill";
    if (now < c.xp) return "hourglass";
    if (now < c.power) return "bolt.fill";
    return std::nullopt;
}

Color badgeTint(const ArenaCondition& c, double now)
{
    if (c.reverse > now) return SystemColors::pink;
    if (c.power > now) return SystemColors::plainYellow;
    return SystemColors::orange;
}

void upkeepBadge(BotNode& bot, const ArenaCondition& c, double now)
{
    const std::optional<std::string_view> symbol = badgeSymbol(c, now);
    NodePtr badge = bot.childNode(badgeName);
    // The glyph carries its symbol as its name, so an unchanged badge is recognised here and left
    // alone instead of being rebuilt on each call.
    if (badge && symbol && !badge->children().empty() && badge->children().front()->name() == *symbol) return;
    if (badge) badge->removeFromParent();
    if (!symbol) return;
    // The old badge is already gone at this point, so a symbol without a texture shows no badge,
    // and the next call tries again.
    std::shared_ptr<const platform::scene::Texture> image = PickupGlyphs::texture(*symbol);
    if (!image) return;

    auto plate = GearArt::shape(GearArt::centredBox(25, 22, 2), GearArt::dark, GearArt::dark, artLine);
    plate->setPosition({0, -4 - bot.touchReach()});
    plate->setName(std::string(badgeName));
    plate->setZPosition(26);
    auto glyph = platform::scene::SpriteNode::make(std::move(image));
    glyph->setSize({15, 16});
    glyph->setName(std::string(*symbol));
    glyph->setColor(badgeTint(c, now));
    glyph->setColorBlendFactor(1);
    plate->addChild(glyph);
    bot.addChild(plate);
}

void upkeepNet(BotNode& bot, const ArenaCondition& c, double now)
{
    NodePtr net = bot.childNode(netName);
    if (!(c.net > now)) {
        if (net) net->removeFromParent();
        return;
    }
    if (net) return;
    net = platform::scene::Node::make();
    net->setName(std::string(netName));
    net->setZPosition(24);
    net->setZRotation(0.5);
    for (int step = -4; step <= 4; ++step) {
        // Lines run from -32 to 32, each cut to a chord of the circle: at 0 the half length is
        // about 37.4, at 32 it is the root of 1400 - 1024, about 19.4. The floor of 0 keeps the
        // root real if the spacing or radius changes.
        const double i = 8.0 * step;
        const double r = std::sqrt(std::max(netRadiusSquared - i * i, 0.0));
        net->addChild(GearArt::line({{i, -r}, {i, r}}, SystemColors::cyan, 1));
        net->addChild(GearArt::line({{-r, i}, {r, i}}, SystemColors::cyan, 1));
    }
    bot.addChild(net);
}

void upkeepCage(Match& m, CombatantSlot slot, const ArenaCondition& c, double now)
{
    const std::string& name = cageNames[slotIndex(slot)];
    NodePtr cage = m.nodes.world->childNode(name);
    if (!(c.cage > now)) {
        if (cage) cage->removeFromParent();
        return;
    }
    // A standing cage is not touched again, so it stays at the origin it was built with; being a
    // child of the world, it does not follow the machine.
    if (cage) return;
    auto frame = GearArt::shape(GearArt::centredBox(150, 132, 5), SystemColors::blue.withAlpha(0.1),
                                SystemColors::blue);
    frame->setName(name);
    frame->setPosition(c.cageOrigin);
    frame->setZPosition(20);
    auto title = GearArt::shape(GearArt::centredBox(148, 12, 2), SystemColors::blue, GearArt::dark, artLine);
    title->setPosition({0, 60});
    frame->addChild(title);
    // The label's defaults hold: white, centred on its baseline.
    auto label = platform::scene::LabelNode::make();
    setHUDText(*label, "Window cage    \u00d7", 10, Color::white(), 0);
    label->setPosition({0, 57});
    frame->addChild(label);
    m.nodes.world->addChild(frame);
}

const Action& smokeDrift()
{
    // Built once and shared by all puffs. The removal has to come last in the sequence, or faded
    // nodes would pile up in the world.
    static const Action drift = Action::sequence(
        {Action::group({Action::moveBy({-16, 30}, 0.8), Action::scaleTo(2.4, 0.8), Action::fadeOut(0.8)}),
         Action::removeFromParent()});
    return drift;
}

const Action& sparkFade()
{
    static const Action fade = Action::sequence({Action::fadeOut(0.12), Action::removeFromParent()});
    return fade;
}

void puff(Match& m, Point at, bool large)
{
    auto smoke = ShapeNode::make(Path::circle({0, 0}, large ? 9 : 5));
    smoke->setFillColor(SystemColors::darkGray);
    smoke->setStrokeColor(Color::clear());
    smoke->setAlpha(0.56);
    smoke->setZPosition(26);
    smoke->setName(roundDebris);
    smoke->setPosition(at);
    m.nodes.world->addChild(smoke);
    smoke->run(smokeDrift());
}

void spark(Match& m, Point at)
{
    // From the presentation stream: sparks come once a frame, and the simulation's draws must not
    // depend on the frame rate.
    const double d = (m.random.effects.nextUnit() * 2 - 1) * sparkSpread;
    // The bend shifts with one draw: 0.8 gives d = 9, so the bolt runs through x = 0, 9, 4 and 17
    // while its heights stay fixed.
    auto bolt = GearArt::line({{0, 0}, {d, 8}, {d - 5, 14}, {d + 8, 24}}, SystemColors::cyan, 2);
    bolt->setZPosition(25);
    bolt->setName(roundDebris);
    bolt->setPosition(at);
    m.nodes.world->addChild(bolt);
    bolt->run(sparkFade());
}

// The machine's place in the world, also while a melt shell holds it.
Point worldPosition(const Match& m, const BotNode& bot)
{
    const platform::scene::Node* parent = bot.parent();
    // World children and parentless machines already give the wanted position; only a machine
    // under another node needs converting.
    if (!parent || parent == m.nodes.world.get()) return bot.position();
    return m.nodes.world->convertPoint(bot.position(), *parent);
}

void smokeAndSparks(Match& m, CombatantSlot slot, ArenaCondition& c, double now)
{
    if (now < c.nextSmoke) return;
    const BotNode& bot = m.bot(slot);
    const double hp = bot.hp;
    // The timer is set before anything is drawn, so a healthy machine is also looked at only every
    // 0.38. At 50 HP it gives small puffs at that pace; at 20 HP, large puffs and sparks every
    // 0.16.
    c.nextSmoke = now + (hp < badlyHurt ? fastSmoke : slowSmoke);
    const Point at = worldPosition(m, bot);
    // Reduced motion holds back the smoke only; sparks still appear, at low HP or while the
    // machine is off or reeled.
    if (hp <= smokingHP && !m.scene.reducedMotion()) puff(m, at, hp < badlyHurt);
    if (hp <= sparkingHP || now < std::max(c.off, c.reeled)) spark(m, at);
}

} // namespace

void showCondition(Match& m, CombatantSlot slot)
{
    BotNode& bot = m.bot(slot);
    ArenaCondition& c = m.condition(slot);
    const double now = m.state.match.simTime;
    // The burnt-through mask moves and turns with the machine it cuts.
    if (auto* shell = dynamic_cast<MeltShell*>(bot.parent())) {
        shell->stencil()->setPosition(bot.position());
        shell->stencil()->setZRotation(bot.zRotation());
    }
    upkeepBadge(bot, c, now);
    upkeepNet(bot, c, now);
    upkeepCage(m, slot, c, now);
    smokeAndSparks(m, slot, c, now);
}

} // namespace clanktide
