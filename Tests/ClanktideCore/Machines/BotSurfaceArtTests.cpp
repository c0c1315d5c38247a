/*
 * Checks the cosmetic finish table and the surface layer that BotSurfaceArt puts on a machine. The
 * finish tests are pure lookups; the others build a Machine, whose constructor installs the layer,
 * then call the update functions on the combatant, the detail node or the layer itself and read
 * the outcome from the SurfaceRig. That rig carries state from call to call: the last health, a
 * serial counting the marks placed, and one mark cursor per hull. The damage tests therefore
 * depend on the order of their calls, and each expectation builds on the drops before it. Expected
 * positions are worked out by hand from hull boxes, with d standing for the drawing scale.
 */
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::geometry::Vector;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr double pi = std::numbers::pi;
// Passed as heading, health, hit direction and mechanical fraction to check that a non-finite
// input is ignored or replaced instead of reaching a node's position or scale.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Compares channel by channel with a small tolerance, as the tints are floating-point values. The
// checks are non-fatal, so one call reports every channel that differs, and the label tells which
// table row it was.
void expectColor(Color got, Color want, const std::string& what)
{
    EXPECT_NEAR(got.red, want.red, 1e-9) << what;
    EXPECT_NEAR(got.green, want.green, 1e-9) << what;
    EXPECT_NEAR(got.blue, want.blue, 1e-9) << what;
    EXPECT_NEAR(got.alpha, want.alpha, 1e-9) << what;
}

void expectPoint(Point got, Point want, const std::string& what = {})
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// A machine's surface-detail node with the layer installed: a 60 × 40 main hull at the origin
// and two pods beside it, at drawing scale 1.5.
struct Machine {
    std::shared_ptr<Node> combatant = Node::make();
    std::shared_ptr<Node> detail = Node::make();
    // Non-owning: the layer lives in the tree under detail. Another install on the same detail
    // node replaces the layer, so the pointer has to be looked up again after that.
    SurfaceRig* rig = nullptr;

    explicit Machine(Path hull = Path::rect({-30, -20, 60, 40}), std::vector<Path> pods = defaultPods(),
                     double scale = 1.5)
    {
        detail->setName("surface-detail");
        combatant->addChild(detail);
        // The layer must be installed before the lookup on the next line. Pods are passed in hull
        // order, so with the default pods hull 0 is the main box, 1 the box at x 40 to 60 and 2
        // the box at x -60 to -40.
        BotSurfaceArt::install(*detail, "kilnjaw", hull, scale, pods);
        rig = BotSurfaceArt::surfaceLayer(*detail);
    }
    static std::vector<Path> defaultPods()
    {
        return {Path::rect({40, -10, 20, 20}), Path::rect({-60, -10, 20, 20})};
    }
    // Returns the shown marks of one hull in pool order, which matches the order of the hits only
    // until the pool of 12 wraps round.
    std::vector<std::shared_ptr<SpriteNode>> visibleMarks(size_t hull) const
    {
        std::vector<std::shared_ptr<SpriteNode>> out;
        for (const auto& mark : rig->damageParts[hull].marks)
            if (!mark->isHidden()) out.push_back(mark);
        return out;
    }
};

} // namespace

TEST(CosmeticFinishes, TableHoldsTheThreeFinishesInOrder)
{
    struct Row {
        std::string_view id, name;
        Color stripe, part, paint;
    };
    // Each stripe has the same red, green and blue as the part tint and differs in its alpha
    // alone, 0.70 or 0.72, while the paint tint is a colour of its own.
    const Row rows[] = {
        {"tempered-cobalt", "Tempered Cobalt", Color::rgb(0.22, 0.45, 0.69, 0.70),
         Color::rgb(0.22, 0.45, 0.69), Color::rgb(0.00, 0.38, 0.68)},
        {"furnace-copper", "Furnace Copper", Color::rgb(0.69, 0.36, 0.19, 0.70), Color::rgb(0.69, 0.36, 0.19),
         Color::rgb(0.73, 0.37, 0.15)},
        {"blackened-steel", "Blackened Steel", Color::rgb(0.12, 0.15, 0.18, 0.72),
         Color::rgb(0.12, 0.15, 0.18), Color::grey(1.0 / 3)},
    };
    auto table = BotSurfaceArt::finishes();
    ASSERT_EQ(table.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(table[i].id, row.id);
        EXPECT_EQ(table[i].displayName, row.name);
        expectColor(table[i].stripe, row.stripe, std::string(row.id));
        expectColor(table[i].partTint, row.part, std::string(row.id));
        expectColor(table[i].paintTint, row.paint, std::string(row.id));
        // Compares addresses, so the lookup has to return the table's own entry, and finishes()
        // has to be a view of that storage rather than a copy.
        EXPECT_EQ(BotSurfaceArt::finish(row.id), &table[i]);
        expectColor(BotSurfaceArt::paintTint(row.id), row.paint, std::string(row.id));
        EXPECT_EQ(BotSurfaceArt::finishID(row.name), std::string(row.id));
    }
    // Ids match exactly. No id, an unknown one, an empty one, a display name and an id in capitals
    // all give a null finish, and the paint tint then falls back to white.
    for (std::optional<std::string_view> other :
         {std::optional<std::string_view>{}, {"copper"}, {""}, {"Furnace Copper"}, {"FURNACE-COPPER"}}) {
        EXPECT_EQ(BotSurfaceArt::finish(other), nullptr);
        expectColor(BotSurfaceArt::paintTint(other), Color::white(), std::string(other.value_or("none")));
    }
    // The lookup by display name is just as strict: other capitals, the id itself, an empty name
    // or a trailing space find nothing.
    for (std::string_view name :
         {"furnace copper", "Furnace copper", "furnace-copper", "", "Furnace Copper "})
        EXPECT_EQ(BotSurfaceArt::finishID(name), std::nullopt) << name;
}

TEST(CosmeticFinishes, MaterialColours)
{
    const Color brass = Color::rgb(0.52, 0.47, 0.26);
    const Color edge = Color::rgb(0.60, 0.65, 0.69);
    struct Row {
        BotPartMaterial material;
        Color bare;
        bool tinted;
    };
    // The last column tells whether a finish recolours the material. Rubber and the cutting edge
    // keep their bare colour under each finish; the other four take the finish's part tint.
    const Row rows[] = {
        {BotPartMaterial::steel, Palette::steel(), true},
        {BotPartMaterial::darkSteel, Palette::barDark(), true},
        {BotPartMaterial::titanium, Palette::titanium(), true},
        {BotPartMaterial::accent, brass, true},
        {BotPartMaterial::rubber, Palette::tire(), false},
        {BotPartMaterial::cuttingEdge, edge, false},
    };
    for (const Row& row : rows) {
        const std::string what = std::to_string(int(row.material));
        expectColor(BotSurfaceArt::materialColor(row.material, std::nullopt), row.bare, what);
        // An id that is not in the table behaves like no finish at all, so the bare colour stays.
        expectColor(BotSurfaceArt::materialColor(row.material, "copper"), row.bare, what + " copper");
        for (const CosmeticFinish& f : BotSurfaceArt::finishes())
            expectColor(BotSurfaceArt::materialColor(row.material, f.id), row.tinted ? f.partTint : row.bare,
                        what + " " + std::string(f.id));
    }
}

TEST(SurfaceArt, SmallHullGetsTheBareLayerOnly)
{
    // 14 d across is not enough: the box inset by 7 d must keep a positive size.
    for (Rect hull : {Rect{0, 0, 21, 60}, Rect{0, 0, 60, 21}}) {
        Machine m(Path::rect(hull), {Path::rect({40, 0, 10, 10})}, 1.5);
        ASSERT_NE(m.rig, nullptr);
        EXPECT_TRUE(m.rig->children().empty());
        EXPECT_EQ(m.rig->rim, nullptr);
        // The same 10 × 10 pod does get a crop in InstallBuildsTheNamedTree, so it is the size of
        // the main hull that decides for the pods as well.
        EXPECT_EQ(m.detail->childNode("pod-damage"), nullptr);
        BotSurfaceArt::updateLighting(*m.detail, 1.0);
        BotSurfaceArt::updateDamage(*m.detail, 0.5);
        // Health is recorded even without a mark to show, while the serial stays at 0 because it
        // counts placed marks and not drops.
        EXPECT_EQ(m.rig->health, 0.5);
        EXPECT_EQ(m.rig->serial, 0);
        auto target = Node::make();
        BotSurfaceArt::mountPrimaryDamage(*m.detail, 3, 1.0);
        EXPECT_TRUE(target->children().empty());
        // The cap of 1.0 is not stored, as a bare layer has no damage crop to mount.
        EXPECT_EQ(m.rig->primaryDamageInsetLimit, std::nullopt);
    }
}

TEST(SurfaceArt, InstallBuildsTheNamedTree)
{
    // Just over the limit: 21.1 - 21 leaves a box 0.1 wide and high, which is enough for the full
    // layer.
    Machine m(Path::rect({0, 0, 21.1, 21.1}), {Path::rect({40, 0, 10, 10})}, 1.5);
    const double d = 1.5;
    ASSERT_NE(m.rig, nullptr);
    EXPECT_EQ(m.rig->name(), "bot-surface-art");
    EXPECT_EQ(m.rig->zPosition(), 0);
    auto* mask = m.rig->maskNode()->as<ShapeNode>();
    ASSERT_NE(mask, nullptr);
    expectColor(mask->fillColor(), Color::white(), "mask fill");
    EXPECT_EQ(mask->strokeColor().alpha, 0);

    auto rim = m.rig->childNodeAs<ShapeNode>("surface-occlusion-rim");
    auto light = m.rig->childNodeAs<ShapeNode>("surface-light-rim");
    auto sheen = m.rig->childNodeAs<SpriteNode>("surface-reflection");
    auto damage = m.rig->childNodeAs<CropNode>("surface-damage");
    ASSERT_TRUE(rim && light && sheen && damage);
    EXPECT_EQ(rim.get(), m.rig->rim.get());
    EXPECT_EQ(rim->zPosition(), -0.08);
    expectColor(rim->strokeColor(), Color::grey(0.055, 0.46), "rim");
    EXPECT_EQ(rim->fillColor().alpha, 0);
    EXPECT_DOUBLE_EQ(rim->lineWidth(), 5.5 * d);
    EXPECT_EQ(light->zPosition(), -0.07);
    expectColor(light->strokeColor(), Color::grey(0.92, 0.42), "light rim");
    EXPECT_DOUBLE_EQ(light->lineWidth(), 0.8 * d);
    EXPECT_EQ(sheen->zPosition(), -0.06);
    EXPECT_EQ(sheen->size(), (Size{21.1, 21.1}));
    expectPoint(sheen->position(), {10.55, 10.55});
    ASSERT_NE(sheen->shader(), nullptr);
    EXPECT_EQ(damage->zPosition(), 2.2);

    auto pod = m.detail->childNodeAs<CropNode>("pod-damage");
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->zPosition(), 2.2);
    // The main hull and the pod get the same pool: 12 marks, hidden until a hit uses them, with
    // the three wear textures taken in turn, so marks 0, 3, 6 and 9 share a picture.
    for (const auto& crop : {damage, pod}) {
        ASSERT_EQ(crop->children().size(), 12u);
        for (int j = 0; j < 12; ++j) {
            auto* mark = crop->children()[size_t(j)]->as<SpriteNode>();
            EXPECT_EQ(mark->name(), "impact-wear-" + std::to_string(j));
            EXPECT_TRUE(mark->isHidden());
            EXPECT_EQ(mark->size(), (Size{18 * d, 12 * d}));
            EXPECT_EQ(mark->texture(), BotSurfaceArt::damageTextures()[size_t(j % 3)]);
        }
    }
    // One entry for the main hull and one for the single pod. The cursors run parallel to the
    // parts and start at 0.
    EXPECT_EQ(m.rig->damageParts.size(), 2u);
    EXPECT_EQ(m.rig->markCursors, (std::vector<int>{0, 0}));
    EXPECT_EQ(m.rig->finishDepth, 2.12);
    // Installation lights the layer at heading 0.
    expectPoint(rim->position(), {-0.6 * -1.4 * d, 0.8 * -1.4 * d});
}

TEST(SurfaceArt, ReinstallingReplacesTheLayerAndItsCrops)
{
    Machine m;
    SurfaceRig* first = m.rig;
    // Moves the main hull's crop out of the layer and under the detail node. Removing the old
    // layer alone would leave that crop behind, so install has to clear it separately.
    BotSurfaceArt::mountPrimaryDamage(*m.detail, 4, std::nullopt);
    BotSurfaceArt::install(*m.detail, "kilnjaw", Path::rect({-30, -20, 60, 40}), 1.5, Machine::defaultPods());
    EXPECT_NE(BotSurfaceArt::surfaceLayer(*m.detail), first);
    int layers = 0, pods = 0, primary = 0;
    for (const NodePtr& child : m.detail->children()) {
        layers += child->name() == "bot-surface-art";
        pods += child->name() == "pod-damage";
        primary += child->name() == "surface-damage";
    }
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(pods, 2);
    // Only direct children of the detail node are counted. The new main crop sits inside the new
    // layer again, so a count of 1 here would be the old mounted crop.
    EXPECT_EQ(primary, 0);
}

TEST(SurfaceArt, LayerIsFoundFromTheCombatantTheDetailAndItself)
{
    Machine m;
    EXPECT_EQ(BotSurfaceArt::surfaceLayer(*m.combatant), m.rig);
    EXPECT_EQ(BotSurfaceArt::surfaceLayer(*m.detail), m.rig);
    EXPECT_EQ(BotSurfaceArt::surfaceLayer(*m.rig), m.rig);
    // Moved deeper (under a rig's parts), the combatant no longer reaches it.
    auto parts = Node::make();
    parts->setName("mechanical-parts");
    m.combatant->addChild(parts);
    // From the combatant the layer now lies one level further down, behind the parts node, and the
    // search from there does not go that far.
    m.detail->moveToParent(*parts);
    EXPECT_EQ(BotSurfaceArt::surfaceLayer(*m.combatant), nullptr);
}

TEST(SurfaceArt, LightingFollowsTheHeading)
{
    Machine m;
    const double d = 1.5;
    for (double heading : {0.0, pi / 2, pi, -pi / 4}) {
        BotSurfaceArt::updateLighting(*m.combatant, heading);
        const double s = std::sin(heading), c = std::cos(heading);
        // The fixed light direction (-0.6, 0.8) turned back by the heading, so the light stays put
        // in the world while the machine turns. It keeps length 1: at heading π/2 it is (0.8,
        // 0.6), which puts the dark rim at (-1.68, -1.26) and the light rim at (2.52, 1.89).
        const Point l{0.8 * s - 0.6 * c, 0.6 * s + 0.8 * c};
        expectPoint(m.rig->rim->position(), {l.x * -1.4 * d, l.y * -1.4 * d}, std::to_string(heading));
        expectPoint(m.rig->lightRim->position(), {l.x * 2.1 * d, l.y * 2.1 * d}, std::to_string(heading));
        // The shader value is stored as a float, so the expected number is narrowed the same way
        // before an exact comparison.
        EXPECT_EQ(m.rig->lightX->floatValue(), double(float(l.x)));
        EXPECT_EQ(m.rig->lightY->floatValue(), double(float(l.y)));
    }
    // A heading that is not finite must leave the last valid lighting, here that of -π/4,
    // untouched.
    const Point before = m.rig->rim->position();
    const double x = m.rig->lightX->floatValue();
    BotSurfaceArt::updateLighting(*m.combatant, notANumber);
    BotSurfaceArt::updateLighting(*m.combatant, std::numeric_limits<double>::infinity());
    EXPECT_EQ(m.rig->rim->position(), before);
    EXPECT_EQ(m.rig->lightX->floatValue(), x);
}

TEST(SurfaceArt, WearMarksFollowTheHits)
{
    Machine m;
    const double d = 1.5;
    auto& rig = *m.rig;

    // A first drop without a hit point: the fallback start on the main hull, pulled 3 d inward.
    BotSurfaceArt::updateDamage(*m.combatant, 0.9);
    auto marks = m.visibleMarks(0);
    ASSERT_EQ(marks.size(), 1u);
    {
        // The fallback start lies at 22 % of the width and 25 % of the height of the box, here
        // (-16.8, -10). Pulled 4.5 toward the centre at the origin, the mark ends near (-12.93,
        // -7.70).
        Point p{-30 + 60 * 0.22, -20 + 40 * 0.25};
        Vector v{-p.x, -p.y};
        double k = std::hypot(v.dx, v.dy);
        expectPoint(marks[0]->position(), {p.x + v.dx / k * 3 * d, p.y + v.dy / k * 3 * d});
    }
    // Without a hit direction the angle comes from the vector (1, 0.35). A small turn is added
    // that changes with the serial: -0.22 for this first mark, 0 for the second and +0.22 for the
    // third.
    EXPECT_NEAR(marks[0]->zRotation(), std::atan2(0.35, 1) - 0.22, 1e-12);
    // The drop is 0.1. The scales and alphas in this test fit 0.9 + 2.8 × fraction, capped at 1.6,
    // and 0.78 + fraction, capped at 1.
    EXPECT_NEAR(marks[0]->xScale(), 1.18, 1e-12);
    EXPECT_NEAR(marks[0]->alpha(), 0.88, 1e-12);
    EXPECT_EQ(rig.serial, 1);
    EXPECT_EQ(rig.markCursors, (std::vector<int>{1, 0, 0}));

    // No drop, or a rise below full health: nothing happens.
    BotSurfaceArt::updateDamage(*m.combatant, 0.9);
    BotSurfaceArt::updateDamage(*m.combatant, 0.95);
    EXPECT_EQ(rig.serial, 1);
    // A rise places no mark but is remembered, so the next loss is measured from 0.95 and not from
    // 0.9.
    EXPECT_EQ(rig.health, 0.95);

    // A point nearest to pod 1's box marks pod 1; the mechanical fraction sets scale and alpha.
    BotSurfaceArt::updateDamage(*m.combatant, 0.9, Point{70, 0}, Vector{0, 1}, 0.1);
    EXPECT_EQ(rig.markCursors, (std::vector<int>{1, 1, 0}));
    auto pod = m.visibleMarks(1);
    ASSERT_EQ(pod.size(), 1u);
    // Clamped into the box at (60, 0), pulled 3 d toward its centre (50, 0): inside at once.
    expectPoint(pod[0]->position(), {60 - 3 * d, 0});
    EXPECT_NEAR(pod[0]->zRotation(), pi / 2 + 0, 1e-12);
    EXPECT_NEAR(pod[0]->xScale(), 1.18, 1e-12);

    // A tie between two boxes goes to the earlier hull; NaN mechanical fractions fall back to the loss.
    BotSurfaceArt::updateDamage(*m.combatant, 0.5, Point{35, 0}, std::nullopt, notANumber);
    EXPECT_EQ(rig.markCursors, (std::vector<int>{2, 1, 0}));
    // The main hull's second mark, since its first was used by the opening drop.
    auto main = m.rig->damageParts[0].marks[1];
    EXPECT_NEAR(main->xScale(), 1.6, 1e-12);
    EXPECT_NEAR(main->alpha(), 1.0, 1e-12);
    EXPECT_NEAR(main->zRotation(), std::atan2(0.35, 1) + 0.22, 1e-12);

    // A negative mechanical fraction is floored at 0.
    BotSurfaceArt::updateDamage(*m.combatant, 0.4, Point{-70, 0}, Vector{notANumber, 1}, -3.0);
    // Zero damage still shows a mark, at the smallest scale and alpha, and a direction with a NaN
    // in it does not prevent that.
    auto other = m.rig->damageParts[2].marks[0];
    EXPECT_FALSE(other->isHidden());
    EXPECT_NEAR(other->xScale(), 0.9, 1e-12);
    EXPECT_NEAR(other->alpha(), 0.78, 1e-12);
}

TEST(SurfaceArt, MarksWalkIntoAConcaveHull)
{
    // A cross: the fallback start lies in an empty corner, and so does the point pulled 3 d inward;
    // one halving toward the centre brings it onto an arm.
    const std::vector<Point> cross{{-10, -30}, {10, -30}, {10, -10}, {30, -10}, {30, 10},   {10, 10},
                                   {10, 30},   {-10, 30}, {-10, 10}, {-30, 10}, {-30, -10}, {-10, -10}};
    Machine m(Path::polygon(cross), {}, 1);
    BotSurfaceArt::updateDamage(*m.detail, 0.9);
    auto marks = m.visibleMarks(0);
    ASSERT_EQ(marks.size(), 1u);
    // The start is (-16.8, -15), and pulled 3 inward it is about (-14.56, -13.00). Both
    // coordinates are still beyond -10, so it lies in the empty corner; half of it, (-7.28,
    // -6.50), is inside the cross.
    Point p{-30 + 60 * 0.22, -30 + 60 * 0.25};
    const double k = std::hypot(p.x, p.y);
    p = {p.x - p.x / k * 3, p.y - p.y / k * 3};
    // Guards the test's own premise: if the pulled point were already inside, no halving would be
    // needed and the next check would prove nothing.
    ASSERT_FALSE(Path::polygon(cross).contains(p));
    expectPoint(marks[0]->position(), {p.x / 2, p.y / 2});
}

TEST(SurfaceArt, MarksCycleAndRepeatEveryBout)
{
    Machine m;
    auto& rig = *m.rig;
    std::vector<Point> firstBout;
    double hp = 1;
    // Fallback marks go round the three hulls by serial; 36 marks fill every pool, the 37th reuses mark 0.
    for (int i = 0; i < 37; ++i) {
        hp -= 0.01;
        BotSurfaceArt::updateDamage(*m.combatant, hp);
        // Mark i lands on hull i mod 3, in slot (i / 3) mod 12. For i = 36 that is hull 0, slot 0
        // again, so the position has to be copied right after each drop, before the slot is
        // reused.
        firstBout.push_back(rig.damageParts[size_t(i % 3)].marks[size_t((i / 3) % 12)]->position());
    }
    EXPECT_EQ(rig.serial, 37);
    // The cursors count on past 12 and are not wrapped themselves; the slot is the cursor modulo
    // the pool size.
    EXPECT_EQ(rig.markCursors, (std::vector<int>{13, 12, 12}));
    EXPECT_EQ(m.visibleMarks(0).size(), 12u);
    EXPECT_EQ(rig.damageParts[0].marks[0]->position(), firstBout[36]);

    // Full health clears everything and the next bout repeats the first exactly.
    BotSurfaceArt::updateDamage(*m.combatant, 1.0);
    EXPECT_EQ(rig.serial, 0);
    EXPECT_EQ(rig.markCursors, (std::vector<int>{0, 0, 0}));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(m.visibleMarks(k).empty());
    hp = 1;
    // Six drops put two marks on each hull. They match the first bout because positions derive
    // from the serial, which the reset set back to 0, and not from a random source.
    for (int i = 0; i < 6; ++i) {
        hp -= 0.01;
        BotSurfaceArt::updateDamage(*m.combatant, hp);
        EXPECT_EQ(rig.damageParts[size_t(i % 3)].marks[size_t(i / 3)]->position(), firstBout[size_t(i)]) << i;
    }
    // Non-finite health counts as full.
    BotSurfaceArt::updateDamage(*m.combatant, notANumber);
    EXPECT_EQ(rig.serial, 0);
    EXPECT_EQ(rig.health, 1);
}

TEST(SurfaceArt, AttachedHullsGateLayersAndMarks)
{
    struct Row {
        std::set<int> indices;
        bool layerHidden;
        std::vector<bool> cropHidden;
    };
    // Hull 0 governs the layer as a whole as well as its own crop, whereas each pod's index
    // governs just that pod's crop.
    const Row rows[] = {
        {{0, 1}, false, {false, false, true}},
        {{1}, true, {true, false, true}},
        {{}, true, {true, true, true}},
    };
    for (const Row& row : rows) {
        Machine m;
        BotSurfaceArt::applyAttachedHulls(*m.combatant, row.indices);
        EXPECT_EQ(m.rig->isHidden(), row.layerHidden);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(m.rig->damageCrops[k]->isHidden(), row.cropHidden[k]);
        // Marks only ever land on attached hulls, whatever the point or the serial.
        double hp = 1;
        for (Point at : {Point{-70, 0}, Point{70, 0}, Point{0, 0}}) {
            // Each round makes one drop with a hit point and one without, so both ways of choosing
            // a hull, nearest box and serial, have to skip the detached ones.
            BotSurfaceArt::updateDamage(*m.combatant, hp -= 0.1, at);
            BotSurfaceArt::updateDamage(*m.combatant, hp -= 0.1);
        }
        for (size_t k = 0; k < 3; ++k) {
            if (!row.indices.contains(int(k))) {
                EXPECT_TRUE(m.visibleMarks(k).empty()) << k;
            }
        }
        if (row.indices.empty()) {
            // With no hull attached there is nowhere to put a mark, so the six drops leave the
            // serial alone.
            EXPECT_EQ(m.rig->serial, 0);
        }
    }
}

TEST(SurfaceArt, PrimaryDamageMountsOutsideTheLayerWithItsInsetCap)
{
    Machine m;
    BotSurfaceArt::mountPrimaryDamage(*m.detail, 5.5, 1.0);
    auto crop = m.detail->childNodeAs<CropNode>("surface-damage");
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(m.rig->childNode("surface-damage"), nullptr);
    EXPECT_EQ(crop->zPosition(), 5.5);
    EXPECT_EQ(m.rig->primaryDamageInsetLimit, 1.0);
    BotSurfaceArt::updateDamage(*m.detail, 0.9);
    Point p{-30 + 60 * 0.22, -20 + 40 * 0.25};
    const double k = std::hypot(p.x, p.y);
    // The cap of 1.0 replaces the usual pull of 3 d = 4.5, so the mark moves one unit from (-16.8,
    // -10) to about (-15.94, -9.49). The rig still reaches the marks although their crop has left
    // the layer.
    expectPoint(m.rig->damageParts[0].marks[0]->position(), {p.x - p.x / k, p.y - p.y / k});
    // Still shown and hidden by index 0.
    BotSurfaceArt::applyAttachedHulls(*m.detail, {1, 2});
    EXPECT_TRUE(crop->isHidden());
}

TEST(SurfaceArt, FinishStripesFollowTheMask)
{
    Machine m;
    auto stripes = [&] {
        int groups = 0;
        for (const NodePtr& child : m.rig->children())
            groups += child->name() == "owned-finish";
        return groups;
    };
    // Each round ends without stripes, so the next target starts clean. Applying the same finish
    // twice must replace the group and not stack a second one.
    for (Node* target : {static_cast<Node*>(m.combatant.get()), m.detail.get(), static_cast<Node*>(m.rig)}) {
        BotSurfaceArt::applyFinish(*target, "furnace-copper");
        BotSurfaceArt::applyFinish(*target, "furnace-copper");
        EXPECT_EQ(stripes(), 1);
        auto group = m.rig->childNode("owned-finish");
        EXPECT_EQ(group->zPosition(), 2.12);
        ASSERT_EQ(group->children().size(), 2u);
        // Lower left corners, as the anchor is (0, 0). The stripes mirror each other: the left one
        // spans x -22.2 to -16.2, the right one 16.2 to 22.2, both from y -16.8 up to 12.8.
        const Point places[] = {{-30 + 0.13 * 60, -20 + 0.08 * 40}, {30 - 0.23 * 60, -20 + 0.08 * 40}};
        for (size_t i = 0; i < 2; ++i) {
            auto* sprite = group->children()[i]->as<SpriteNode>();
            EXPECT_EQ(sprite->anchorPoint(), (Point{0, 0}));
            EXPECT_NEAR(sprite->size().width, 6, 1e-12);
            EXPECT_NEAR(sprite->size().height, 29.6, 1e-12);
            expectPoint(sprite->position(), places[i]);
            expectColor(sprite->color(), Color::rgb(0.69, 0.36, 0.19, 0.70), "stripe");
        }
        // An unknown id takes off the stripes already there, just as no id does below.
        BotSurfaceArt::applyFinish(*target, "copper");
        EXPECT_EQ(stripes(), 0);
        BotSurfaceArt::applyFinish(*target, "blackened-steel");
        BotSurfaceArt::applyFinish(*target, std::nullopt);
        EXPECT_EQ(stripes(), 0);
    }
}

TEST(SurfaceArt, WearTexturesAreDrawnOnce)
{
    const auto& textures = BotSurfaceArt::damageTextures();
    // The same address on both calls means the textures are shared by all layers, which is what
    // lets the install test compare texture pointers.
    EXPECT_EQ(&textures, &BotSurfaceArt::damageTextures());
    for (int n = 0; n < 3; ++n) {
        const auto& image = textures[size_t(n)]->image();
        ASSERT_EQ(image.width(), 96);
        ASSERT_EQ(image.height(), 64);
        // 204 is 80 % of the full byte value 255.
        EXPECT_GE(image.at(46, 30).a, 204) << n;
        for (int m = 0; m < n; ++m)
            EXPECT_NE(image, textures[size_t(m)]->image());
        // The scratches start at x = 4 (n + 2) px: the pixel row of the middle scratch (y 7 units, 28 px)
        // is clear just left of its round cap and dark just right of its start.
        const int start = 4 * (n + 2);
        EXPECT_EQ(image.at(start - 5, 28).a, 0) << n;
        EXPECT_GT(image.at(start + 1, 28).a, 200) << n;
    }
}
