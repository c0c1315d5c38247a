/*
 * Checks the static damage layout of the machines: which components each has, which zones, hulls
 * and parts those refer to, and which hulls remain once components are detached. A geometry comes
 * from BotDamageGeometry::of or from a walk over the catalog, and its ids, shapes and indices are
 * compared exactly, so their order is fixed along with their values. Legacy machines have no body
 * hull list, so the catalog loops that read hulls test kind.isLegacy() before they open the
 * optional. Component ids tie the pieces together: ports name their hosts, hosts name the wheels
 * they support, and sets of detached ids select hulls.
 */
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

// Keeps the order of the components, so comparing the result with an expected vector checks
// sequence as well as membership.
std::vector<std::string> idsOf(const std::vector<BotDamageComponent>& components)
{
    std::vector<std::string> ids;
    for (const BotDamageComponent& component : components)
        ids.push_back(component.id);
    return ids;
}

std::vector<std::string> zoneIdsOf(const BotDamageComponent& component)
{
    std::vector<std::string> ids;
    for (const BotDamageZone& zone : component.zones)
        ids.push_back(zone.id);
    return ids;
}

// Gives the indices 0 to count - 1, which is the hull list of an undamaged machine; range(3) is 0,
// 1, 2 and range(0) is empty.
std::vector<int> range(int count)
{
    std::vector<int> all;
    for (int i = 0; i < count; ++i)
        all.push_back(i);
    return all;
}

} // namespace

TEST(BotDamageGeometry, ComponentsAndPrimaryZonesOfEveryMachine)
{
    // extraComponents holds full ids, while primaryZones holds only the endings that are joined to
    // the primary's id further down.
    struct Row {
        BotKind kind;
        std::vector<std::string> extraComponents;
        std::vector<std::string> primaryZones;
        BotDamageZoneKind zoneKind;
        std::vector<BotDamagePartRef> owned;
    };
    using Z = BotDamageZoneKind;
    // A zone name does not imply ownership: brasscap's "center-bearing.0" goes with an owned part,
    // but rivet's "rail-support.0" and mandible's supports come with an empty owned list.
    const std::vector<Row> rows{
        {BotKind::kilnjaw, {}, {"bearing-left", "bearing-right"}, Z::housing, {}},
        {BotKind::slagbar, {}, {"hub"}, Z::housing, {}},
        {BotKind::keel, {}, {"spindle"}, Z::housing, {}},
        {BotKind::dropforge, {}, {"hinge"}, Z::housing, {}},
        {BotKind::wedge, {}, {"lip"}, Z::passiveLip, {}},
        {BotKind::brasscap, {}, {"center-bearing.0"}, Z::housing, {{"center-bearing", 0}}},
        {BotKind::triarch, {}, {"bearing.0"}, Z::housing, {{"bearing", 0}}},
        {BotKind::redshift, {}, {"hub.0"}, Z::housing, {{"hub", 0}}},
        {BotKind::splitjaw,
         {"splitjaw.armor.cheek-right", "splitjaw.secondary.flame"},
         {"bearing-caps.0", "bearing-caps.1"},
         Z::housing,
         {{"bearing-caps", 0}, {"bearing-caps", 1}}},
        {BotKind::rivet,
         {"rivet.structure.wedgelet-outer-right", "rivet.secondary.flame"},
         {"rail-support.0", "rail-support.1"},
         Z::support,
         {}},
        {BotKind::jackknife,
         {},
         {"actuator-bed.0", "hinge.0"},
         Z::housing,
         {{"actuator-bed", 0}, {"hinge", 0}}},
        {BotKind::mandible,
         {},
         {"left-jaw-support", "right-jaw-support", "left-striker-support", "right-striker-support"},
         Z::support,
         {}},
        {BotKind::sawbridge, {}, {"hinge.0"}, Z::housing, {{"hinge", 0}}},
        {BotKind::compass,
         {"compass.armor.deck-left", "compass.secondary.flame"},
         {"hub.0"},
         Z::housing,
         {{"hub", 0}}},
        {BotKind::razorwake, {}, {"bearing.0"}, Z::housing, {{"bearing", 0}}},
    };
    // The table above has one row for each of these 15 machines, so a new catalog entry stops the
    // test here until the count, and with it the table, is brought up to date.
    ASSERT_EQ(BotDamageGeometry::catalog().size(), 15u);
    for (const Row& row : rows) {
        const std::string id{row.kind.rawValue()};
        SCOPED_TRACE(id);
        const BotDamageGeometry& geometry = BotDamageGeometry::of(row.kind);
        EXPECT_EQ(geometry.kind(), row.kind);

        // The expected list is built in the order the geometry must keep: wheels as the drive
        // geometry lists them, then the primary, then the flame host and the flame port.
        std::vector<std::string> expected;
        for (const BotDriveWheel& wheel : BotDriveGeometry::of(row.kind).wheels())
            expected.push_back(wheel.id);
        EXPECT_EQ(idsOf(geometry.wheels()), expected);
        // Wedge has a passive lip in place of an actuator, so its primary has an id and a role of
        // its own.
        const std::string primaryID =
            row.kind == BotKind::wedge ? "wedge.primary.passive-wedge" : id + ".actuator.primary";
        expected.push_back(primaryID);
        expected.insert(expected.end(), row.extraComponents.begin(), row.extraComponents.end());
        EXPECT_EQ(idsOf(geometry.components()), expected);

        const BotDamageComponent& primary = geometry.primary();
        EXPECT_EQ(primary.id, primaryID);
        EXPECT_EQ(primary.role,
                  row.kind == BotKind::wedge ? BotDamageRole::passiveLip : BotDamageRole::primaryActuator);
        // Zone ids extend the component id, so slagbar's "hub" becomes
        // "slagbar.actuator.primary.hub".
        std::vector<std::string> zones;
        for (const std::string& name : row.primaryZones)
            zones.push_back(primaryID + "." + name);
        EXPECT_EQ(zoneIdsOf(primary), zones);
        for (const BotDamageZone& zone : primary.zones)
            EXPECT_EQ(zone.kind, row.zoneKind) << zone.id;
        EXPECT_EQ(primary.ownedPartRefs, row.owned);
        // The primary names no hulls and supports no other component, so its loss must leave the
        // body outline and the wheels alone.
        EXPECT_TRUE(primary.bodyHullIndices.empty());
        EXPECT_TRUE(primary.supportLossComponentIDs.empty());

        // The rows with extra components are exactly the flame machines, and those extras are the
        // host and the port.
        EXPECT_EQ(geometry.flamePort().has_value(), !row.extraComponents.empty());
        EXPECT_EQ(geometry.healthyBodyHulls().has_value(), !row.kind.isLegacy());
        for (const BotDamageComponent& component : geometry.components())
            EXPECT_EQ(component.disposition, BotDamageDisposition::structural);
    }
}

TEST(BotDamageGeometry, ZoneIdsAreUniqueWithinEachMachine)
{
    for (const auto& [kind, geometry] : BotDamageGeometry::catalog()) {
        // The set starts empty for each machine and is shared by its components, so two components
        // of one machine may not use the same zone id either; insert reports a duplicate through
        // second.
        std::set<std::string> seen;
        for (const BotDamageComponent& component : geometry.components())
            for (const BotDamageZone& zone : component.zones)
                EXPECT_TRUE(seen.insert(zone.id).second) << zone.id;
    }
}

TEST(BotDamageGeometry, WheelTyresFollowTheWheels)
{
    // Legacy machines get a circle of the rolling radius and keep no hulls.
    const BotDamageGeometry& kilnjaw = BotDamageGeometry::of(BotKind::kilnjaw);
    // A fatal check, because wheels()[0] is read after the loop.
    ASSERT_EQ(kilnjaw.wheels().size(), 6u);
    for (const BotDamageComponent& wheel : kilnjaw.wheels()) {
        ASSERT_EQ(wheel.zones.size(), 1u);
        EXPECT_EQ(wheel.zones[0].id, wheel.id + ".tire");
        EXPECT_EQ(wheel.zones[0].shape.kind, BotDamageShape::Kind::ellipse);
        // The rect bounds the circle, so a width of 13 stands for a radius of 6.5.
        EXPECT_EQ(wheel.zones[0].shape.rect.width(), 13);
        EXPECT_TRUE(wheel.bodyHullIndices.empty());
    }
    // Half of 13 added to each corner coordinate puts the centre of wheel 0 at (-26, -24).
    EXPECT_EQ(kilnjaw.wheels()[0].zones[0].shape.rect, (Rect{-32.5, -30.5, 13, 13}));

    // Blueprint tyres are the wheel octagons, the same polygons as the hulls they name.
    for (const auto& [kind, geometry] : BotDamageGeometry::catalog()) {
        if (kind.isLegacy()) continue;
        SCOPED_TRACE(std::string{kind.rawValue()});
        // Opening the optional here relies on the legacy machines having been skipped above.
        const PolygonList& hulls = *geometry.healthyBodyHulls();
        // Wheel hulls are the tail of the hull list, in wheel order. Compass has 7 hulls and 4
        // wheels, so its wheel hulls start at index 3 and wheel 1 is hull 4.
        const int firstWheelHull = static_cast<int>(hulls.size() - geometry.wheels().size());
        for (std::size_t i = 0; i < geometry.wheels().size(); ++i) {
            const BotDamageComponent& wheel = geometry.wheels()[i];
            EXPECT_EQ(wheel.bodyHullIndices, std::vector<int>{firstWheelHull + static_cast<int>(i)});
            EXPECT_EQ(wheel.occlusionHullIndices, wheel.bodyHullIndices);
            EXPECT_EQ(wheel.zones[0].shape.kind, BotDamageShape::Kind::polygon);
            EXPECT_EQ(wheel.zones[0].shape.points, hulls[firstWheelHull + i]);
        }
    }
}

TEST(BotDamageGeometry, FlamePortsSitOnTheirHosts)
{
    // hull indexes healthyBodyHulls, and halfAngle is in radians: the three rows amount to 16, 10
    // and 6 degrees.
    struct Row {
        BotKind kind;
        std::string host;
        BotDamagePartRef part;
        int hull;
        std::vector<std::string> supportLoss;
        Point mount;
        double halfAngle;
    };
    // Only compass's host carries wheels; the other two hosts can go without taking a wheel along.
    const std::vector<Row> rows{
        {BotKind::splitjaw,
         "splitjaw.armor.cheek-right",
         {"wedge-cheeks", 1},
         2,
         {},
         {22, 42},
         0.2792526803190927},
        {BotKind::rivet,
         "rivet.structure.wedgelet-outer-right",
         {"wedgelets", 3},
         4,
         {},
         {24, 34},
         0.17453292519943295},
        {BotKind::compass,
         "compass.armor.deck-left",
         {"split-deck", 0},
         0,
         {"compass.wheel.0", "compass.wheel.2"},
         {-14, 23},
         0.10471975511965977},
    };
    for (const Row& row : rows) {
        const std::string id{row.kind.rawValue()};
        SCOPED_TRACE(id);
        const BotDamageGeometry& geometry = BotDamageGeometry::of(row.kind);
        ASSERT_TRUE(geometry.flamePort());
        const BotFlamePort& port = *geometry.flamePort();
        EXPECT_EQ(port.id, id + ".secondary.flame");
        EXPECT_EQ(port.hostID, row.host);
        EXPECT_EQ(port.hostPart, row.part);
        EXPECT_EQ(port.mountPoint, row.mount);
        // The outlet lies one unit from the mount along the axis, so splitjaw's mount at (22, 42)
        // gives an outlet at (22, 43).
        EXPECT_EQ(port.outlet, (Point{row.mount.x, row.mount.y + 1}));
        EXPECT_EQ(port.axis, (platform::geometry::Vector{0, 1}));
        EXPECT_EQ(port.halfWidth, 1);
        EXPECT_EQ(port.halfAngle, row.halfAngle);

        const BotDamageComponent* host = geometry.component(row.host);
        // component() returns a pointer that is null for an unknown id, so the test must stop here
        // before following it.
        ASSERT_TRUE(host);
        EXPECT_EQ(host->role, BotDamageRole::flameHost);
        EXPECT_EQ(host->bodyHullIndices, std::vector<int>{row.hull});
        EXPECT_EQ(host->occlusionHullIndices, std::vector<int>{row.hull});
        EXPECT_EQ(host->supportLossComponentIDs, row.supportLoss);
        EXPECT_EQ(host->ownedPartRefs, std::vector<BotDamagePartRef>{row.part});
        ASSERT_EQ(host->zones.size(), 1u);
        EXPECT_EQ(host->zones[0].id, row.host + ".material");
        EXPECT_EQ(host->zones[0].kind, BotDamageZoneKind::host);
        // The host's hit zone is the very polygon of its body hull, so a change to one has to be
        // made to the other.
        EXPECT_EQ(host->zones[0].shape.points, (*geometry.healthyBodyHulls())[row.hull]);

        // The port is a component that can be looked up, yet it has neither zones nor body hulls;
        // its position comes from the BotFlamePort record instead.
        const BotDamageComponent* flame = geometry.component(port.id);
        ASSERT_TRUE(flame);
        EXPECT_EQ(flame->role, BotDamageRole::secondaryPort);
        EXPECT_TRUE(flame->zones.empty());
        EXPECT_TRUE(flame->bodyHullIndices.empty());
    }
}

TEST(BotDamageGeometry, DetachedComponentsTakeTheirHullsAway)
{
    for (const auto& [kind, geometry] : BotDamageGeometry::catalog()) {
        SCOPED_TRACE(std::string{kind.rawValue()});
        // Without a hull list the answer is nullopt, not an empty list, whether or not anything is
        // detached. Callers can thus tell "no hulls known" from "no hulls left".
        if (kind.isLegacy()) {
            EXPECT_EQ(geometry.activeBodyHullIndices({}), std::nullopt);
            EXPECT_EQ(geometry.activeOcclusionHulls({geometry.wheels()[0].id}), std::nullopt);
            continue;
        }
        const int h = static_cast<int>(geometry.healthyBodyHulls()->size());
        const int w = static_cast<int>(geometry.wheels().size());
        EXPECT_EQ(geometry.activeBodyHullIndices({}), range(h));
        // Ids that name no hull are ignored, be it the primary or a string that matches no
        // component.
        EXPECT_EQ(geometry.activeBodyHullIndices({geometry.primary().id, "nothing"}), range(h));
        EXPECT_EQ(geometry.activeBodyHulls({}), geometry.healthyBodyHulls());
        for (int i = 0; i < w; ++i) {
            std::vector<int> expected = range(h);
            // The wheel's hull sits at h - w + i. For compass's wheel 1 that is 7 - 4 + 1 = 4,
            // which leaves 0, 1, 2, 3, 5 and 6.
            expected.erase(expected.begin() + (h - w + i));
            EXPECT_EQ(geometry.activeBodyHullIndices({geometry.wheels()[i].id}), expected);
            EXPECT_EQ(geometry.activeOcclusionHullIndices({geometry.wheels()[i].id}), expected);
        }
    }

    const BotDamageGeometry& compass = BotDamageGeometry::of(BotKind::compass);
    // Deck-left is hull 0 and wheel 1 is hull 4, so those two go. Hulls 3 and 5 belong to wheels 0
    // and 2, which the deck half supports, and they stay: the geometry removes just the ids it is
    // given, so support loss must already be in the set passed in.
    const auto active = compass.activeBodyHulls({"compass.armor.deck-left", "compass.wheel.1"});
    ASSERT_TRUE(active);
    const PolygonList& healthy = *compass.healthyBodyHulls();
    EXPECT_EQ(*active, (PolygonList{healthy[1], healthy[2], healthy[3], healthy[5], healthy[6]}));
    EXPECT_EQ(compass.activeOcclusionHulls({"compass.armor.deck-left", "compass.wheel.1"}), active);
}

TEST(BotDamageGeometry, ComponentLookupByIdOnly)
{
    const BotDamageGeometry& compass = BotDamageGeometry::of(BotKind::compass);
    EXPECT_TRUE(compass.component("compass.secondary.flame"));
    EXPECT_TRUE(compass.component("compass.armor.deck-left"));
    EXPECT_TRUE(compass.component("compass.wheel.3"));
    EXPECT_FALSE(compass.component("compass.wheel.9"));
    // Zone ids are not component ids, although they begin with one; the lookup needs the whole
    // component id to match.
    EXPECT_FALSE(compass.component("compass.wheel.0.tire"));
    EXPECT_FALSE(compass.component("compass.armor.deck-left.material"));
    EXPECT_FALSE(compass.component(""));
}

TEST(BotDamageGeometry, SupportZones)
{
    // Rivet's rails are held by a square at their forward ends, inside the rail.
    const BotDamageComponent& rivet = BotDamageGeometry::of(BotKind::rivet).primary();
    ASSERT_EQ(rivet.zones.size(), 2u);
    // The rail spans y -10 to 28, as its clip polygon below shows, and the support takes the last
    // 4 units of it. Vertex order is part of the comparison.
    EXPECT_EQ(rivet.zones[0].shape.points, (Polygon{{-10, 24}, {-6, 24}, {-6, 28}, {-10, 28}}));
    EXPECT_EQ(rivet.zones[1].shape.points, (Polygon{{6, 24}, {10, 24}, {10, 28}, {6, 28}}));
    EXPECT_EQ(rivet.zones[0].clipPolygon, (Polygon{{-10, -10}, {-6, -10}, {-6, 28}, {-10, 28}}));
    EXPECT_EQ(rivet.zones[1].sourcePart, (BotDamagePartRef{"spine-rails", 1}));

    // Mandible's jaws and strikers bear on the deck in circles as wide as their bases.
    const BotDamageComponent& mandible = BotDamageGeometry::of(BotKind::mandible).primary();
    // The order is that of the zone names: left jaw, right jaw, left striker, right striker. The
    // circles reach past the deck used as their clip: the left striker's spans x -27 to -21, while
    // the deck ends at -24.
    const std::vector<Rect> circles{{-23, 10, 8, 8}, {15, 10, 8, 8}, {-27, -13, 6, 6}, {21, -13, 6, 6}};
    ASSERT_EQ(mandible.zones.size(), circles.size());
    for (std::size_t i = 0; i < circles.size(); ++i) {
        EXPECT_EQ(mandible.zones[i].shape.kind, BotDamageShape::Kind::ellipse);
        EXPECT_EQ(mandible.zones[i].shape.rect, circles[i]);
        EXPECT_EQ(mandible.zones[i].clipPolygon, (Polygon{{-24, -26}, {24, -26}, {24, 16}, {-24, 16}}));
        EXPECT_EQ(mandible.zones[i].sourcePart, (BotDamagePartRef{"deck", 0}));
    }
}

TEST(BotDamageGeometry, WedgeLipIsPassiveAndCounterClockwise)
{
    const BotDamageComponent& lip = BotDamageGeometry::of(BotKind::wedge).primary();
    ASSERT_EQ(lip.zones.size(), 1u);
    EXPECT_EQ(lip.zones[0].id, "wedge.primary.passive-wedge.lip");
    EXPECT_EQ(lip.zones[0].shape.kind, BotDamageShape::Kind::legacyWedgeLip);
    EXPECT_TRUE(lip.ownedPartRefs.empty());

    const Polygon& outline = BotDamageShape::legacyWedgeLipPolygon();
    // The outline is a trapezoid 64 wide at y 30 and 48 wide at y 16, so its area is (64 + 48) / 2
    // * 14 = 784.
    EXPECT_EQ(ContactGeometry::area(outline), 784);
    // Held as sets, the corners match whichever vertex the outline starts from.
    const std::set<std::pair<double, double>> corners{{-32, 30}, {32, 30}, {24, 16}, {-24, 16}};
    std::set<std::pair<double, double>> seen;
    for (Point p : outline)
        seen.insert({p.x, p.y});
    EXPECT_EQ(seen, corners);
}

TEST(BotDamageGeometry, PartPolygonsArePosedAtRest)
{
    EXPECT_EQ(BotDamageGeometry::part(BotKind::jackknife, {"plate", 0}),
              (Polygon{{-13, 24}, {13, 24}, {16, 46}, {-16, 46}}));
    EXPECT_EQ(BotDamageGeometry::part(BotKind::redshift, {"hub", 0})[0], (Point{8, 7}));
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix should
// stay.
TEST(BotDamageGeometryDeathTest, MissingPartsAreProgrammingErrors)
{
    // The text is a pattern matched against the dying process's error output. A known part with an
    // index out of range and an unknown part name must give different messages.
    EXPECT_DEATH(BotDamageGeometry::part(BotKind::brasscap, {"core", 1}),
                 "brasscap's part \"core\" has no polygon 1");
    EXPECT_DEATH(BotDamageGeometry::part(BotKind::brasscap, {"lid", 0}),
                 "brasscap has no blueprint part \"lid\"");
    EXPECT_DEATH(BotDamageGeometry::part(BotKind::keel, {"hub", 0}), "keel");
}
