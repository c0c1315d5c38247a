#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Model/Gear/SystemColors.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/Action.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <algorithm>

namespace clanktide {

namespace {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::graphics::Color;
using platform::scene::Action;
using platform::scene::ShapeNode;

// Short-lived effect nodes the round reset sweeps up.
constexpr const char* roundDebris = "round-debris";

constexpr double badlyHurt = 26;
constexpr double fastSmoke = 0.16;
constexpr double slowSmoke = 0.38;
constexpr double smokingHP = 60;
constexpr double sparkingHP = 32;
constexpr double sparkSpread = 15;
// Smoke is grey at a third of white.
constexpr Color smokeGray = Color::grey(1.0 / 3);

const Action& smokeDrift()
{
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
    smoke->setFillColor(smokeGray);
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
    Path zigzag;
    zigzag.moveTo({0, 0});
    zigzag.lineTo({d, 8});
    zigzag.lineTo({d - 5, 14});
    zigzag.lineTo({d + 8, 24});
    auto bolt = ShapeNode::make(std::move(zigzag));
    bolt->setFillColor(Color::clear());
    bolt->setStrokeColor(SystemColors::cyan);
    bolt->setLineWidth(2);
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
    if (!parent || parent == m.nodes.world.get()) return bot.position();
    return m.nodes.world->convertPoint(bot.position(), *parent);
}

void smokeAndSparks(Match& m, CombatantSlot slot)
{
    ArenaCondition& c = m.condition(slot);
    const double now = m.state.match.simTime;
    if (now < c.nextSmoke) return;
    const BotNode& bot = m.bot(slot);
    const double hp = bot.hp;
    c.nextSmoke = now + (hp < badlyHurt ? fastSmoke : slowSmoke);
    const Point at = worldPosition(m, bot);
    if (hp <= smokingHP && !m.scene.reducedMotion()) puff(m, at, hp < badlyHurt);
    if (hp <= sparkingHP || now < std::max(c.off, c.reeled)) spark(m, at);
}

} // namespace

void showCondition(Match& m, CombatantSlot slot) { smokeAndSparks(m, slot); }

} // namespace clanktide
