/*
 * Checks which polygons of a machine can be hit, and in what order, as its parts are lost. A test
 * builds a CombatantSystemsState for one machine, in some cases feeds damage in through accept,
 * and then asks ComponentMaterial for targets, body hulls and occlusion hulls. Expected hulls
 * mostly come from the blueprint, BotMaterial and BotDamageGeometry tables, so they follow the
 * catalogue data instead of copying it. Damage has to be accepted before the lists are taken,
 * since the expectations describe the state at the time of the call.
 */
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;

namespace {

// Target ids with runs of equal ids (the pieces of one tyre) shown once.
std::vector<std::string> idRuns(const std::vector<DamageMaterial>& targets)
{
    std::vector<std::string> ids;
    // Only neighbours are compared, so an id that returns after another one shows up again: a, a,
    // b, a becomes a, b, a. Targets that are out of order therefore still fail the comparison.
    for (const DamageMaterial& target : targets)
        if (ids.empty() || ids.back() != target.id) ids.push_back(target.id);
    return ids;
}

// Numbers run from 0 without gaps, as the body ids do even after a hull is lost: "brasscap" with 3
// gives brasscap.body.0 to brasscap.body.2.
std::vector<std::string> bodyIDs(std::string_view kind, std::size_t count)
{
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(std::string{kind} + ".body." + std::to_string(i));
    return ids;
}

// The first list is taken by value and extended, so the caller's list stays as it was.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Expects index to be below the size, because erasing at the end is undefined. Hulls after the
// index move down by one, which is how the lists look after a part is lost.
PolygonList without(PolygonList hulls, std::size_t index)
{
    hulls.erase(hulls.begin() + static_cast<std::ptrdiff_t>(index));
    return hulls;
}

// Returns the first match, so for a tyre in several pieces it gives only the first piece. The
// pointer leads into the caller's vector and must not outlive it; with a temporary list it can
// only be tested for null within the same expression.
const DamageMaterial* find(const std::vector<DamageMaterial>& targets, std::string_view id)
{
    for (const DamageMaterial& target : targets)
        if (target.id == id) return &target;
    return nullptr;
}

} // namespace

// Pins the full order for an undamaged machine: flame aperture, actuator zones, tyres, armour,
// then body hulls. The order is compared as a whole, so a moved group fails even if every target
// is present.
TEST(ComponentMaterial, FreshSplitjawTargetsInOrder)
{
    const CombatantSystemsState state(BotKind::splitjaw);
    const std::vector<DamageMaterial> targets = ComponentMaterial::targets(state);
    const PolygonList& hulls = BotKind(BotKind::splitjaw).blueprint()->hulls();
    EXPECT_EQ(idRuns(targets),
              concat({"splitjaw.secondary.flame.aperture", "splitjaw.actuator.primary.bearing-caps.0",
                      "splitjaw.actuator.primary.bearing-caps.1", "splitjaw.wheel.0.tire",
                      "splitjaw.wheel.1.tire", "splitjaw.armor.cheek-right.material"},
                     bodyIDs("splitjaw", hulls.size())));
    EXPECT_EQ(targets.front().componentID, "splitjaw.secondary.flame");
    EXPECT_EQ(targets.front().polygon,
              ComponentMaterial::nozzle(*BotDamageGeometry::of(BotKind::splitjaw).flamePort()));
    // A tyre names the wheel component it belongs to, while a body hull carries no component id at
    // all.
    EXPECT_EQ(find(targets, "splitjaw.wheel.1.tire")->componentID, "splitjaw.wheel.1");
    EXPECT_EQ(find(targets, "splitjaw.body.0")->componentID, std::nullopt);
    EXPECT_EQ(find(targets, "splitjaw.body.0")->polygon, hulls[0]);
    // Only what sticks out from under the body counts as tyre.
    for (const DamageMaterial& target : targets) {
        // A tyre may come in several pieces under one id, so each piece is checked, not just the
        // one find would return.
        if (target.id != "splitjaw.wheel.0.tire") continue;
        EXPECT_GT(target.polygon.size(), 2u);
        // The strict comparison shows that something was cut away, since an uncut wheel would have
        // equal area. Taking the absolute value keeps the winding of a piece out of the check.
        EXPECT_LT(std::abs(ContactGeometry::area(target.polygon)),
                  ContactGeometry::area(BotKind(BotKind::splitjaw).blueprint()->wheels()[0].placedPolygon()));
    }
}

// The flame port sits on the right cheek, so one lost armour part removes three things at once:
// the aperture, the armour zone and a hull.
TEST(ComponentMaterial, LostHostTakesApertureZoneAndHull)
{
    CombatantSystemsState state(BotKind::splitjaw);
    state.accept("splitjaw.armor.cheek-right", 60, 0);
    const std::vector<DamageMaterial> targets = ComponentMaterial::targets(state);
    const BotBlueprint& blueprint = *BotKind(BotKind::splitjaw).blueprint();
    EXPECT_EQ(idRuns(targets),
              concat({"splitjaw.actuator.primary.bearing-caps.0", "splitjaw.actuator.primary.bearing-caps.1",
                      "splitjaw.wheel.0.tire", "splitjaw.wheel.1.tire"},
                     bodyIDs("splitjaw", blueprint.hulls().size() - 1)));
    // The cheek's hull has index 2 in both lists, so the same index is left out of each.
    EXPECT_EQ(ComponentMaterial::body(state), without(blueprint.hulls(), 2));
    EXPECT_EQ(ComponentMaterial::occlusion(state), without(blueprint.occlusionHulls(), 2));
    // Body ids are positions in the current list, not lasting names: with hull 2 gone, body.2 is
    // the blueprint's hull 3.
    EXPECT_EQ(find(targets, "splitjaw.body.2")->polygon, blueprint.hulls()[3]);
}

// Losing the function of the port is not the same as losing its host: 48 damage stops the port
// from working, yet its opening can still be hit.
TEST(ComponentMaterial, JammedPortStillHasItsAperture)
{
    CombatantSystemsState state(BotKind::rivet);
    state.accept("rivet.secondary.flame", 48, 0);
    ASSERT_FALSE(state.snapshot(CombatantSlot::player).portOperable);
    EXPECT_EQ(ComponentMaterial::targets(state).front().id, "rivet.secondary.flame.aperture");
}

TEST(ComponentMaterial, DetachedWheelLeavesNoTyreAndNoHull)
{
    CombatantSystemsState state(BotKind::triarch);
    const BotBlueprint& blueprint = *BotKind(BotKind::triarch).blueprint();
    // Confirms the tyre was there before the hit, so its absence below is due to the damage.
    ASSERT_TRUE(find(ComponentMaterial::targets(state), "triarch.wheel.0.tire"));
    state.accept("triarch.wheel.0", 72, 0);
    const std::vector<DamageMaterial> targets = ComponentMaterial::targets(state);
    EXPECT_FALSE(find(targets, "triarch.wheel.0.tire"));
    EXPECT_TRUE(find(targets, "triarch.wheel.1.tire"));
    // The blueprint's hull lists end with one hull per wheel.
    const std::size_t wheelHull = blueprint.hulls().size() - blueprint.wheels().size();
    // Size minus wheel count is the index of wheel 0's hull; with 7 hulls and 3 wheels it would be
    // 4. It is worked out for each list because the two may hold different numbers of hulls ahead
    // of the wheels.
    const std::size_t wheelOcclusion = blueprint.occlusionHulls().size() - blueprint.wheels().size();
    EXPECT_EQ(ComponentMaterial::body(state), without(blueprint.hulls(), wheelHull));
    EXPECT_EQ(ComponentMaterial::occlusion(state), without(blueprint.occlusionHulls(), wheelOcclusion));
}

// A tyre with nothing left after the cut is missing from the list altogether; an entry with an
// empty polygon would show up among the ids here.
TEST(ComponentMaterial, TyresWhollyUnderTheBodyOfferNothing)
{
    // Brasscap's shell covers its wheels.
    EXPECT_EQ(idRuns(ComponentMaterial::targets(CombatantSystemsState(BotKind::brasscap))),
              concat({"brasscap.actuator.primary.center-bearing.0"}, bodyIDs("brasscap", 3)));
}

TEST(ComponentMaterial, HandBuiltMachines)
{
    // Dropforge's wheels sit wholly under its square body, so they offer nothing to hit.
    const std::vector<DamageMaterial> dropforge =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::dropforge));
    EXPECT_EQ(idRuns(dropforge),
              (std::vector<std::string>{"dropforge.actuator.primary.hinge", "dropforge.body.0"}));

    // These four machines have wheels that stick out, so each wheel must offer at least one tyre
    // piece.
    for (BotKind kind : {BotKind::kilnjaw, BotKind::slagbar, BotKind::keel, BotKind::wedge}) {
        SCOPED_TRACE(kind.rawValue());
        const CombatantSystemsState state(kind);
        const std::vector<DamageMaterial> targets = ComponentMaterial::targets(state);
        for (std::size_t i = 0; i < BotDamageGeometry::of(kind).wheels().size(); ++i)
            EXPECT_TRUE(
                find(targets, std::string{kind.rawValue()} + ".wheel." + std::to_string(i) + ".tire"));
        const PolygonList& collision = BotMaterial::hulls(kind, BotMaterial::HullSet::body);
        for (std::size_t i = 0; i < collision.size(); ++i)
            EXPECT_EQ(find(targets, std::string{kind.rawValue()} + ".body." + std::to_string(i))->polygon,
                      collision[i]);
        // Two hull sets are in play: the body.N targets above use the body set, whereas body() and
        // occlusion() both return the occlusion set for these machines.
        EXPECT_EQ(ComponentMaterial::body(state), BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion));
        EXPECT_EQ(ComponentMaterial::occlusion(state),
                  BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion));
    }
    // The wedge's two sets differ, which gives the check above its force: body() returning the
    // wrong set would be noticed here.
    EXPECT_NE(ComponentMaterial::body(CombatantSystemsState(BotKind::wedge)),
              BotMaterial::hulls(BotKind::wedge, BotMaterial::HullSet::body));
}

TEST(ComponentMaterial, ZonesAreCounterClockwiseOutlines)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(kind.rawValue());
        std::size_t count = 0;
        // The zones of all components share one map keyed by id. Two zones with the same id would
        // leave the map smaller than this sum.
        for (const BotDamageComponent& component : BotDamageGeometry::of(kind).components())
            count += component.zones.size();
        EXPECT_EQ(ComponentMaterial::zones(kind).size(), count);
        for (const auto& [id, polygon] : ComponentMaterial::zones(kind)) {
            EXPECT_GE(polygon.size(), 3u) << id;
            // Area is signed, so a value above zero proves the counter-clockwise winding as well
            // as a real extent.
            EXPECT_GT(ContactGeometry::area(polygon), 0) << id;
        }
        EXPECT_GT(ComponentMaterial::freshRadius(kind), 0);
    }
    const Polygon& bearing =
        ComponentMaterial::zones(BotKind::kilnjaw).at("kilnjaw.actuator.primary.bearing-left");
    // An ellipse path flattens to the same count: four curves of 12 steps, with the closing point
    // dropped.
    EXPECT_EQ(bearing.size(), 48u);
    const Polygon& lip = ComponentMaterial::zones(BotKind::wedge).at("wedge.primary.passive-wedge.lip");
    EXPECT_EQ(lip, (Polygon{{-24, 16}, {24, 16}, {32, 30}, {-32, 30}}));
    // A clipped zone stays inside its clip.
    for (const auto& [id, polygon] : ComponentMaterial::zones(BotKind::mandible))
        for (const BotDamageZone& zone : BotDamageGeometry::of(BotKind::mandible).primary().zones)
            if (zone.id == id) {
                // Only the primary component's zones are looked up, and each matching one must
                // have a clip polygon, as it is dereferenced unchecked. The containment test
                // allows a small slack for rounding at the clip's edge.
                for (Point p : polygon)
                    EXPECT_TRUE(ContactGeometry::contains(p, *zone.clipPolygon)) << id;
            }
}

TEST(ComponentMaterial, NozzleAndRadius)
{
    BotFlamePort port;
    port.mountPoint = {22, 42};
    port.outlet = {22, 43};
    // The nozzle is a strip 2 wide around the line from mount to outlet: x = 22 gives 21 and 23,
    // and y runs from 42 to 43.
    EXPECT_EQ(ComponentMaterial::nozzle(port), (Polygon{{21, 42}, {23, 42}, {23, 43}, {21, 43}}));
    port.outlet = {22, 41};
    // With the outlet below the mount the corners are still listed counter-clockwise from the
    // lower left, now from y = 41 to 42.
    EXPECT_EQ(ComponentMaterial::nozzle(port), (Polygon{{21, 41}, {23, 41}, {23, 42}, {21, 42}}));

    EXPECT_EQ(ComponentMaterial::radius({}), 0);
    // The target without points adds nothing. For the other, (3, 4) lies 5 from the origin and
    // (-1, 0) lies 1, so the farthest vertex gives 5.
    const std::vector<DamageMaterial> targets{{"a", std::nullopt, {}},
                                              {"b", std::nullopt, {{3, 4}, {-1, 0}}}};
    EXPECT_EQ(ComponentMaterial::radius(targets), 5);
    EXPECT_EQ(ComponentMaterial::freshRadius(BotKind::compass),
              ComponentMaterial::radius(ComponentMaterial::targets(CombatantSystemsState(BotKind::compass))));
}
