/*
 * Builds the backdrop's stadium lights and keeps their nodes in step with the lighting state.
 * Boundary bars are stroked shapes and crowd lamps are tinted sprites, each stored with the team
 * and phase it was built with. Time steps, match events and idle changes go into lighting_ first,
 * then a refresh copies the resulting looks onto the nodes. The crowd lamps take their side from
 * builtSize_, so it must hold the new world size before they are built.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <numbers>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

// Four lamps, each a soft halo round a bright core, in white so a sprite colour tints it.
const std::shared_ptr<const Texture>& crowdLightTexture()
{
    // Baked once and shared by the crowd lamps. The pattern repeats every 12 pixels: for k = 1 the
    // halo spans x 13 to 23 and the core 16.5 to 19.5, both centred on (18, 8). The inner block
    // ends the canvas before the bitmap is moved into the texture.
    static const std::shared_ptr<const Texture> lamps = [] {
        Bitmap bitmap(48, 16);
        {
            platform::graphics::Canvas c(bitmap);
            for (int k = 0; k < 4; ++k) {
                c.setFillColor(Color::rgb(1, 1, 1, 0.16));
                c.fill(Path::ellipse({1.0 + 12 * k, 3, 10, 10}));
                c.setFillColor(Color::rgb(1, 1, 1, 0.95));
                c.fill(Path::ellipse({4.5 + 12 * k, 6.5, 3, 3}));
            }
        }
        return Texture::fromBitmap(std::move(bitmap));
    }();
    return lamps;
}

} // namespace

void ArenaBackdrop::addBoundaryLights(Rect p)
{
    for (int n = 0; n < 16; ++n) {
        auto [a, b] = ArenaLayout::boundaryLightSegment(p, n);
        Path path;
        path.moveTo(a);
        path.lineTo(b);
        auto bar = ShapeNode::make(std::move(path));
        Point center{(a.x + b.x) / 2, (a.y + b.y) / 2};
        StadiumTeam team = center.x < p.midX() ? StadiumTeam::player : StadiumTeam::opponent;
        bar->setStrokeColor(stadiumColor(team));
        bar->setFillColor(Color::clear());
        bar->setLineWidth(2.2);
        bar->setLineCap(platform::scene::LineCap::butt);
        bar->setZPosition(5.9);
        bar->setName("stadium-boundary-" + std::to_string(n / 4) + "-" + std::to_string(n % 4));
        bar->setDrawnLive(true);
        addChild(bar);
        // Both lists grow together, so index n means the same bar in each. Bar 6 has the name
        // suffix 1-2 and phase 1.86.
        boundaryLights_.push_back({bar, team, center, n * 0.31});
        boundaryCenters_.push_back(center);
    }
}

void ArenaBackdrop::addCrowdLights(Rect b, bool horizontal)
{
    for (int k = 0; k < 8; ++k) {
        // Lamps sit in the middle of eight equal cells: 50, 150 and so on to 750 along a band 800
        // long.
        double t = (k + 0.5) / 8;
        Point at = horizontal ? Point{b.minX() + t * b.width(), b.midY()}
                              : Point{b.midX(), b.minY() + t * b.height()};
        // Counts on across bands, so a second band starts at lamp 8 with phase 13.68 and repeats
        // no name.
        int n = int(crowdLights_.size());
        StadiumTeam team = at.x < builtSize_.width * 0.5 ? StadiumTeam::player : StadiumTeam::opponent;
        auto lamp = std::make_shared<SpriteNode>(crowdLightTexture(), platform::geometry::Size{12, 3.5});
        lamp->setPosition(at);
        lamp->setZRotation(horizontal ? 0 : std::numbers::pi / 2);
        lamp->setName("stadium-crowd-" + std::to_string(n));
        lamp->setZPosition(5.8);
        lamp->setColor(stadiumColor(team));
        lamp->setColorBlendFactor(1);
        lamp->setDrawnLive(true);
        addChild(lamp);
        crowdLights_.push_back({lamp, team, at, n * 1.71});
    }
}

void ArenaBackdrop::advanceLighting(double dt, bool reducedMotion)
{
    lighting_.advance(dt, reducedMotion);
    refreshStadiumLights();
}

void ArenaBackdrop::react(StadiumReaction reaction, Point at, StadiumTeam team)
{
    // A knockout uses only the team and a countdown tick uses neither argument. A big hit that
    // lighting_ turns down leaves the nodes as they are.
    switch (reaction) {
    case StadiumReaction::knockout:
        lighting_.knockout(team);
        break;
    case StadiumReaction::countdownTick:
        lighting_.countdownTick();
        break;
    case StadiumReaction::bigHit:
        // The team plays no part: the bar nearest the hit flashes.
        if (!lighting_.bigHit(at, ArenaLayout::lightBounds(playfield(builtSize_)), boundaryCenters_)) return;
        break;
    }
    refreshStadiumLights();
}

void ArenaBackdrop::setMatchIdle(bool idle)
{
    lighting_.setMatchIdle(idle);
    refreshStadiumLights();
}

void ArenaBackdrop::refreshStadiumLights()
{
    // The casts rely on the builders: boundary entries hold shape nodes and crowd entries hold
    // sprites.
    for (size_t n = 0; n < boundaryLights_.size(); ++n) {
        const StadiumLight& light = boundaryLights_[n];
        auto look = lighting_.boundary(int(n), light.team, light.phase);
        auto& bar = static_cast<ShapeNode&>(*light.node);
        bar.setAlpha(look.alpha);
        // A new stroke colour is a new style for the renderer: set it only when it changes.
        if (bar.strokeColor() != look.color) bar.setStrokeColor(look.color);
    }
    for (const StadiumLight& light : crowdLights_) {
        auto look = lighting_.crowd(light.team, light.phase);
        auto& lamp = static_cast<SpriteNode&>(*light.node);
        lamp.setAlpha(look.alpha);
        lamp.setColor(look.color);
    }
}

} // namespace clanktide
