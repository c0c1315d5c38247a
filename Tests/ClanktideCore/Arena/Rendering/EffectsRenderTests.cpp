#include "ClanktideCore/Arena/FlamePresentation.hpp"
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"
#include "ClanktideCore/Arena/ImpactEffects.hpp"
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;

namespace {

std::shared_ptr<Scene> darkScene(double width, double height)
{
    auto scene = Scene::make({width, height});
    scene->setBackgroundColor(Color::grey(0.12));
    return scene;
}

// How much brighter than the grey floor a pixel is.
int glow(const Bitmap& image, int x, int y)
{
    const auto p = image.at(x, y);
    return int(p.r) + int(p.g) + int(p.b) - 3 * 31;
}

} // namespace

TEST(EffectsRendering, BurstAndChunksDrawWhereTheyHit)
{
    Renderer renderer;
    auto scene = darkScene(240, 160);
    auto effects = ImpactEffects::make();
    scene->addChild(effects);
    MechanicsPresentationSnapshot snapshot;
    ComponentDamageEvent part;
    part.eventID = 1;
    part.transition = ComponentDamageEvent::Transition::detached;
    part.material = BotPartMaterial::accent;
    part.point = {170, 80};
    part.direction = {0, 1};
    part.worldPolygons = {{{150, 60}, {190, 60}, {190, 100}, {150, 100}}};
    snapshot.events = {part};
    effects->apply(snapshot, false);
    effects->advance(0.2, false);
    // The first snapshot of a round resets the layer, so the burst comes after it.
    effects->emit({80, 80}, WeaponKind::hammer, false, platform::geometry::Vector{1, 0.3}, 1.5);
    effects->advance(0.03, false);

    Bitmap image = renderer.snapshot(*scene, 480, 320, 2);
    test_support::keepSnapshot(image, "effects-burst-and-chunks");
    // The glint is hot at the contact; far corners stay floor.
    EXPECT_GT(glow(image, 160, 160), 200);
    EXPECT_EQ(glow(image, 4, 4), 0);
    // Chunks have flown from the part, upwards around its normal.
    int chunkPixels = 0;
    for (int y = 180; y < 300; ++y)
        for (int x = 280; x < 400; ++x)
            chunkPixels += glow(image, x, y) > 60;
    EXPECT_GT(chunkPixels, 40);
}

TEST(EffectsRendering, FlameFollowsItsPolygonsAndStopsAtTheBlocker)
{
    Renderer renderer;
    auto scene = darkScene(240, 160);
    auto flames = FlamePresentation::make();
    scene->addChild(flames);

    const BotKind kind = BotKind::compass;
    const auto& port = *BotDamageGeometry::of(kind).flamePort();
    // The machine faces +x (its nose is local +y, turned by −π/2); a box stands in the jet.
    const WeaponPose pose{kind, {60, 80}, -1.5707963267948966, 0, false, 1};
    // A box in the middle of the free jet casts its shadow along it.
    const PolygonList free = FlameWeapon::exposed(port, pose, {});
    ASSERT_FALSE(free.empty());
    Point centre{0, 0};
    std::size_t points = 0;
    for (const Polygon& polygon : free)
        for (Point p : polygon)
            centre = {centre.x + p.x, centre.y + p.y}, ++points;
    centre = {centre.x / double(points), centre.y / double(points)};
    const Polygon blocker{{centre.x - 3, centre.y - 3},
                          {centre.x + 3, centre.y - 3},
                          {centre.x + 3, centre.y + 3},
                          {centre.x - 3, centre.y + 3}};
    MechanicsPresentationSnapshot snapshot;
    CombatantSystemsSnapshot systems;
    systems.kind = kind;
    systems.hostAttached = systems.portAttached = systems.portOperable = true;
    snapshot.systems = {systems};
    FlameSnapshot flame;
    flame.kind = kind;
    flame.portID = port.id;
    flame.polygons = FlameWeapon::exposed(port, pose, std::span(&blocker, 1));
    flame.source = {pose.origin.x + port.outlet.y, pose.origin.y - port.outlet.x};
    flame.emittedSeconds = 1.0 / 120;
    ASSERT_FALSE(flame.polygons.empty());
    snapshot.flames = {flame};
    flames->apply(snapshot, false);
    flames->advance(0.1, false);

    Bitmap image = renderer.snapshot(*scene, 480, 320, 2);
    test_support::keepSnapshot(image, "effects-flame-with-blocker");
    // Fire is drawn only inside the polygons (a pixel's width of antialiasing aside): nothing in
    // the blocker or in its shadow.
    const platform::geometry::Path mask = flames->ports()[0]->materialMask()->path();
    int outside = 0, inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (glow(image, x, y) < 90) continue;
            const Point p{(x + 0.5) / 2, (y + 0.5) / 2};
            bool near = false;
            for (double dx : {-0.75, 0.0, 0.75})
                for (double dy : {-0.75, 0.0, 0.75})
                    near = near || mask.contains({p.x + dx, p.y + dy});
            (mask.contains(p) ? inside : outside) += mask.contains(p) || !near;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(glow(image, int(centre.x * 2), int(centre.y * 2)), 10); // inside the blocker
}

TEST(EffectsRendering, FloorSawBladesSitInTheirSlot)
{
    Renderer renderer;
    auto scene = darkScene(260, 60);
    const double exposures[] = {0.15, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto saw = FloorSawPresentation::make();
        saw->setPosition({45.0 + 85 * i, 30});
        scene->addChild(saw);
        const FloorSawSnapshot snapshot{
            FloorSawPhase::active, FloorSawGeometry::exposedPolygons(exposures[i], 0.4), exposures[i], 0.4};
        saw->apply(snapshot);
    }
    Bitmap image = renderer.snapshot(*scene, 520, 120, 2);
    test_support::keepSnapshot(image, "effects-floor-saws");
    // More lit steel shows the further the blade is out; the bolts are the same in all three.
    auto steelPixels = [&](int centreX) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = centreX - 80; x < centreX + 80; ++x)
                n += glow(image, x, y) > 150;
        return n;
    };
    EXPECT_LT(steelPixels(90), steelPixels(260));
    EXPECT_LT(steelPixels(260), steelPixels(430));
}
