/*
 * Creates, places and updates the scene's own heads-up display. buildHUD makes the nodes without
 * placing the top-level ones; layoutHUD positions them from the scene size, sets the click areas
 * and brings the clock and health up to date. Later changes go through the small refresh
 * functions, which skip nodes that do not exist. When an external display is in use, the nodes
 * stay in the scene but are hidden.
 */
#include "ClanktideCore/Match/SceneHUD.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/HPPlate.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Geometry/Path.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace clanktide {

namespace {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::HorizontalAlignment;
using platform::scene::LabelNode;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::VerticalAlignment;

std::shared_ptr<LabelNode> centredLabel()
{
    auto label = LabelNode::make();
    label->setHorizontalAlignment(HorizontalAlignment::center);
    label->setVerticalAlignment(VerticalAlignment::center);
    return label;
}

void buildBanner(Match& m)
{
    MatchNodes& n = m.nodes;
    n.banner = std::make_shared<platform::scene::Node>();
    // Drawn over the veil at 80 and the plates at 100, yet below the roster line at 150 and the
    // quit label at 160.
    n.banner->setZPosition(140);
    n.banner->setHidden(true);
    // Centred on the banner's origin. layoutHUD repeats this size and offset for bannerHit, so the
    // two must change together.
    auto plate = ShapeNode::make(Path::roundedRect(Rect{-230, -78, 460, 156}, 12));
    plate->setFillColor(Palette::hudPlate());
    plate->setStrokeColor(Palette::hazardYellow());
    plate->setLineWidth(2);
    n.banner->addChild(plate);
    // The banner's labels keep the label defaults: centred on the baseline.
    n.bannerTitle = LabelNode::make();
    n.bannerBody = LabelNode::make();
    n.bannerHint = LabelNode::make();
    n.bannerTitle->setPosition({0, 36});
    n.bannerBody->setPosition({0, 0});
    n.bannerHint->setPosition({0, -40});
    n.banner->addChild(n.bannerTitle);
    n.banner->addChild(n.bannerBody);
    n.banner->addChild(n.bannerHint);
    m.scene.addChild(n.banner);
}

void buildQuit(Match& m)
{
    MatchNodes& n = m.nodes;
    n.quitLabel = centredLabel();
    n.quitLabel->setZPosition(160);
    setHUDText(*n.quitLabel, "Quit  Ctrl+Q", 13, Palette::hudText(), 0.4);
    m.scene.addChild(n.quitLabel);
    n.rosterLabel = centredLabel();
    n.rosterLabel->setZPosition(150);
    m.scene.addChild(n.rosterLabel);
    // Also writes the player's name on the left plate, so the plates have to exist before
    // buildQuit runs.
    refreshRoster(m);
}

} // namespace

void buildHUD(Match& m)
{
    MatchNodes& n = m.nodes;
    // The left name lasts only until buildQuit calls refreshRoster, which replaces it with the
    // player's machine kind. The right one is not touched there.
    n.leftPlate = HPPlate::make("KILNJAW", Palette::player());
    n.rightPlate = HPPlate::make("VORKA BOT", Palette::enemy());

    n.timerPlate = ShapeNode::make(Path::roundedRect(Rect{-80, -26, 160, 52}, 10));
    n.timerPlate->setFillColor(Palette::hudPlate());
    n.timerPlate->setStrokeColor(Palette::outline().withAlpha(0.45));
    n.timerPlate->setLineWidth(1);
    n.timerPlate->setZPosition(100);
    m.scene.addChild(n.timerPlate);
    n.eyebrow = centredLabel();
    setHUDText(*n.eyebrow, "CLANKTIDE", 11, Palette::hudMute(), 1.4);
    n.eyebrow->setPosition({0, 12});
    n.timerPlate->addChild(n.eyebrow);
    // Left without text here; the first setDigits call fills it, normally through layoutHUD.
    n.digits = centredLabel();
    n.digits->setPosition({0, -10});
    n.digits->setZPosition(1);
    n.timerPlate->addChild(n.digits);

    for (const auto& plate : {n.leftPlate, n.rightPlate}) {
        plate->setZPosition(100);
        m.scene.addChild(plate);
    }
    // Each plate is drawn as one baked layer, redone only when its bar, number or clock changes.
    for (platform::scene::Node* plate :
         {(platform::scene::Node*)n.leftPlate.get(), (platform::scene::Node*)n.rightPlate.get(),
          (platform::scene::Node*)n.timerPlate.get()})
        plate->setDrawingCached(true);
    n.veil = SpriteNode::make(Color{1, 1, 1, 0.28}, {0, 0});
    // Anchored at its lower left corner, so the veil extends up and to the right from its
    // position.
    n.veil->setAnchorPoint({0, 0});
    n.veil->setZPosition(80);
    n.veil->setHidden(true);
    m.scene.addChild(n.veil);

    buildBanner(m);
    buildQuit(m);
}

void layoutHUD(Match& m)
{
    MatchNodes& n = m.nodes;
    MatchState::Layout& layout = m.state.layout;
    const double w = m.scene.size().width;
    const double h = m.scene.size().height;
    if (n.timerPlate) n.timerPlate->setPosition({w / 2, h - 36});
    if (n.leftPlate) n.leftPlate->setPosition({28, h - 62});
    if (n.rightPlate) n.rightPlate->setPosition({w - 28 - HPPlate::width, h - 62});
    for (const auto& plate : {n.leftPlate, n.rightPlate})
        if (plate) plate->layout();
    // The area's centre is (w - 132 + 56, 18 + 15) = (w - 76, 33), exactly where the centred quit
    // label goes. Move both together.
    layout.quitHit = Rect{w - 132, 18, 112, 30};
    if (n.quitLabel) n.quitLabel->setPosition({w - 76, 33});
    if (n.rosterLabel) n.rosterLabel->setPosition({w / 2, 34});
    if (n.banner) n.banner->setPosition({w / 2, h / 2});
    layout.bannerHit = Rect{w / 2 - 230, h / 2 - 78, 460, 156};
    // setDigits changes nothing while the whole second is the same, whereas refreshHP publishes
    // the HUD on every layout.
    setDigits(m, m.state.match.timeLeft);
    refreshHP(m);
}

namespace {

// Clamped before the conversion, so a huge or non-finite value cannot overflow it.
int wholeSeconds(double seconds)
{
    return std::isfinite(seconds) ? int(std::clamp(std::trunc(seconds), 0.0, 1e9)) : 0;
}

} // namespace

// Fractions are cut off, not rounded: 65.9 gives "1:05". Negative and non-finite times read
// "0:00", and the upper clamp keeps the text well inside the buffer.
std::string clockText(double seconds)
{
    const int s = wholeSeconds(seconds);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

void setDigits(Match& m, double seconds)
{
    const int s = wholeSeconds(seconds);
    std::optional<int>& last = m.state.layout.lastDisplayedSecond;
    // Skipping repeated seconds spares the cached timer plate a redraw. When the label is missing,
    // the second is not recorded, so the text still gets written once the label exists.
    if (last == s || !m.nodes.digits) return;
    last = s;
    setHUDText(*m.nodes.digits, clockText(seconds), 22, Palette::hudText(), 0, true);
}

void refreshHP(Match& m)
{
    if (m.nodes.leftPlate) m.nodes.leftPlate->setHP(m.player().hp, 100);
    if (m.nodes.rightPlate) m.nodes.rightPlate->setHP(m.opponent().hp, 100);
    // Published even when the plates do not exist, so an external display receives health changes
    // too.
    m.publishHUD();
}

void refreshRoster(Match& m)
{
    const std::string player = upperCased(m.player().kind().rawValue());
    const std::string rival = upperCased(m.opponent().kind().rawValue());
    if (m.nodes.leftPlate) setHUDText(m.nodes.leftPlate->nameLabel(), player, 13, Palette::hudText(), 0.8);
    if (m.nodes.rosterLabel)
        setHUDText(*m.nodes.rosterLabel,
                   "1\u20135 you " + player + "    [ ] Vorka " + rival + "    Space attack    Shift boost",
                   12, Palette::hudText(), 0.4);
}

void showBanner(Match& m, const std::string& title, const std::string& body, const std::string& hint)
{
    MatchNodes& n = m.nodes;
    const bool external = m.scene.externalHUD();
    // Checking the title is enough for all three labels, because buildBanner creates them
    // together. With an external display the text is left alone.
    if (!external && n.bannerTitle) {
        setHUDText(*n.bannerTitle, title, 26, Palette::hazardYellow(), 0.6);
        setHUDText(*n.bannerBody, body, 14, Palette::hudText(), 0);
        setHUDText(*n.bannerHint, hint, 12, Palette::hudMute(), 0);
    }
    // Banner and veil appear together, and only when this scene draws its own display.
    if (n.banner) n.banner->setHidden(external);
    if (n.veil) n.veil->setHidden(external);
}

void applyExternalHUD(Match& m, bool external)
{
    MatchNodes& n = m.nodes;
    const platform::scene::NodePtr shown[] = {n.leftPlate, n.rightPlate, n.timerPlate, n.rosterLabel,
                                              n.quitLabel};
    for (const auto& node : shown)
        if (node) node->setHidden(external);
    // Switching back unhides the nodes listed above but not the banner and veil, which stay hidden
    // until showBanner is called.
    if (external) {
        if (n.banner) n.banner->setHidden(true);
        if (n.veil) n.veil->setHidden(true);
    }
}

} // namespace clanktide
