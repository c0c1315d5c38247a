/*
 * Drives a model rig through replaceable services: a small model built in code, a counting
 * renderer and a clock and quality that the tests set. A rig copies a cached template, pose moves
 * its nodes and decides whether to render, and damage and finish change parts so that the next
 * pose must draw again. The services are global and refer to the fixture's own state, so they are
 * set before each test and cleared after it. Render counts stand for the work done, as the fake
 * renderer draws nothing.
 */
#include "ClanktideCore/Machines/ModelRig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using platform::render::Material3D;
using platform::render::Mesh3D;
using platform::render::Model3D;
using platform::render::Node3D;
using platform::render::Node3DPtr;
using platform::render::RenderSettings3D;

namespace {

constexpr double pi = std::numbers::pi;

// The three low bits of i choose the signs of x, y and z, which gives all eight corners. Only two
// triangles on the z = −half side are indexed. That is enough here, since nothing is drawn and the
// corners are what the bounds test needs.
std::shared_ptr<const Mesh3D> cube(float half)
{
    std::vector<platform::render::Vertex3D> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({{i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half}, {0, 1, 0}});
    return std::make_shared<Mesh3D>(v, std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2},
                                    std::vector<platform::render::Primitive3D>{{0, 6, 0}});
}

// A model with the naming contract's names: paint, wheels, skirts (named out of order), moving
// nodes, a component and ignored nodes.
Model3D fixture(bool carriage)
{
    auto paint = std::make_shared<Material3D>();
    paint->name = "paint";
    auto steel = std::make_shared<Material3D>();
    steel->name = "steel";
    Model3D model{Node3D::make(), {}, {paint, steel}};
    auto add = [&](const std::string& name, Node3D& parent) {
        auto node = Node3D::make(name);
        parent.addChild(node);
        return node;
    };
    // The body must stay the first child of the root, because the classification test looks up its
    // material through children()[0].
    auto body = add("body", *model.root);
    body->mesh = cube(10);
    body->materials = {paint};
    for (const char* name : {"Skirt2", "Skirt0", "Skirt4", "Skirt1", "Skirt3"})
        add(name, *model.root);
    add("test_wheel_0", *model.root);
    auto primary = add("test_actuator_primary", *model.root);
    for (const char* name : {"BladeY", "Hammer", "Flip", "JawLeft", "JawRight", "BladeXLeft", "BladeDrum"})
        add(name, *primary);
    if (carriage) add("Carriage", *primary);
    // Left out of the rig's groups by its name, yet it carries a mesh and so still takes part in
    // the projected bounds.
    add("__helper", *model.root)->mesh = cube(1);
    add("", *model.root);
    return model;
}

// State shared between a test and the services: the tests write the clock, quality and file flags
// and read the counters back.
struct Fake {
    int loads = 0;
    int renders = 0;
    RenderSettings3D lastSettings;
    double now = 100;
    GraphicsQuality quality = GraphicsQuality::balanced;
    bool hasFile = true;
    bool carriage = false;
};

RigServices services(Fake& fake)
{
    RigServices s;
    // The callbacks hold the fake by reference, so a test can change it after the services are
    // installed. The fake must outlive them.
    s.templateSource = [&fake](BotKind) -> std::optional<Model3D> {
        // A missing file is not counted as a load.
        if (!fake.hasFile) return std::nullopt;
        ++fake.loads;
        return fixture(fake.carriage);
    };
    s.environment = [] { return nullptr; };
    s.render = [&fake](const platform::render::Scene3D&, const RenderSettings3D& settings,
                       platform::render::RenderOutput3D&) {
        ++fake.renders;
        fake.lastSettings = settings;
        return platform::scene::Texture::fromBitmap(platform::graphics::Bitmap(2, 2));
    };
    s.clock = [&fake] { return fake.now; };
    s.quality = [&fake] { return fake.quality; };
    s.available = [] { return true; };
    return s;
}

class ModelRigTest : public testing::Test {
protected:
    void SetUp() override { ModelRig::setServices(services(fake)); }
    // The callbacks point into this fixture's fake, which is destroyed with the fixture, so they
    // must not stay installed.
    void TearDown() override { ModelRig::setServices(std::nullopt); }
    std::shared_ptr<ModelRig> rig(double units = 1.5)
    {
        auto made = ModelRig::make(BotKind::compass, units);
        EXPECT_NE(made, nullptr);
        return made;
    }
    Fake fake;
};

} // namespace

TEST_F(ModelRigTest, ClassifiesTheNamingContract)
{
    auto r = rig();
    EXPECT_EQ(r->paint().size(), 1u);
    ASSERT_EQ(r->skirts().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r->skirts()[i]->name, "Skirt" + std::to_string(i));
    EXPECT_EQ(r->groups().count("__helper"), 0u);
    EXPECT_EQ(r->groups().count(""), 0u);
    EXPECT_EQ(r->groups().count("test_wheel_0"), 1u);
    // With 1.5 units the sprite is 234 wide and about 286.4 tall, the height being stretched by
    // hypot(170, 120) / 170 ≈ 1.224.
    EXPECT_EQ(r->size().width, 156 * 1.5);
    EXPECT_NEAR(r->size().height, 156 * 1.5 * std::hypot(170, 120) / 170, 1e-9);
    // The node draws with the rig's own copy.
    EXPECT_EQ(r->paint()[0].get(), r->model()->children()[0]->materials[0].get());
}

TEST_F(ModelRigTest, RendersOncePerPoseAndThrottles)
{
    auto r = rig();
    // The arguments are the heading, weapon phase, weapon cycle, distance travelled, height and
    // whether to force a render.
    r->pose(0.5, 1, 1, 0, 0, false);
    EXPECT_EQ(fake.renders, 1);
    r->pose(0.5, 1, 1, 0, 0, false);
    EXPECT_EQ(fake.renders, 1) << "same pose twice renders once";
    fake.now += 1.0 / 60;
    r->pose(0.6, 1, 1, 0, 0, false);
    EXPECT_EQ(fake.renders, 1) << "within 1/30 s at balanced";
    r->pose(0.7, 1, 1, 0, 0, true);
    EXPECT_EQ(fake.renders, 2) << "unless forced";
    // Measured from the forced render, 0.04 s is longer than 1/30 s, so an ordinary pose may draw
    // again.
    fake.now += 0.04;
    r->pose(0.8, 1, 1, 0, 0, false);
    EXPECT_EQ(fake.renders, 3);
    // The key moves at 1/120 of a radian: 60/120 − ε and 59/120 share one.
    r->pose(0.5 - 1e-9, 1, 1, 0, 0, true);
    EXPECT_EQ(fake.renders, 4);
    // Forcing lifts the time limit but not the key comparison. The heading is rounded down to a
    // step, so this one and the last both give 59, and the exact 0.5 below gives 60.
    r->pose(59.0 / 120 + 1e-9, 1, 1, 0, 0, true);
    EXPECT_EQ(fake.renders, 4);
    r->pose(0.5, 1, 1, 0, 0, true);
    EXPECT_EQ(fake.renders, 5);
}

TEST_F(ModelRigTest, QualityChangeRendersAndSwitchesShadows)
{
    auto r = rig();
    struct Case {
        GraphicsQuality quality;
        int size, samples, shadowMap;
    };
    for (Case c : {Case{GraphicsQuality::performance, 112, 1, 0},
                   Case{GraphicsQuality::balanced, 192, 2, 512}, Case{GraphicsQuality::high, 336, 4, 1024}}) {
        int before = fake.renders;
        fake.quality = c.quality;
        // The pose and the clock stay the same through the loop and nothing is forced, so from the
        // second case on the render is due to the quality change alone, and it does not wait for
        // the time limit.
        r->pose(0, 0, 0, 0, 0, false);
        EXPECT_EQ(fake.renders, before + 1);
        EXPECT_EQ(fake.lastSettings, (RenderSettings3D{c.size, c.samples, c.shadowMap}));
        EXPECT_EQ(r->scene().key.castsShadow, c.quality != GraphicsQuality::performance);
    }
    EXPECT_EQ(ModelRig::settingsFor(GraphicsQuality::high, 3), (RenderSettings3D{672, 4, 1024}));
    // The size grows with the units from 112 at 1.5: 112 × 2.7 / 1.5 = 201.6, which is rounded up
    // to the next step, 208.
    EXPECT_EQ(ModelRig::settingsFor(GraphicsQuality::performance, 2.7), (RenderSettings3D{208, 1, 0}));
}

TEST_F(ModelRigTest, MovingNodesFollowPhaseAndCycle)
{
    for (bool carriage : {false, true}) {
        fake.carriage = carriage;
        // Installing services again drops the cached template. Without that the second round would
        // still get the model with no Carriage node.
        ModelRig::setServices(services(fake));
        auto r = rig();
        for (double cycle : {0.0, 0.25, 0.5}) {
            SCOPED_TRACE(cycle);
            // The swing m is 0, about 0.707 and 1 for the three cycles, so the Flip node goes from
            // 0 to −0.65 and the Carriage node from −0.55 through 0 to 0.55.
            const double phase = 2.5, m = std::sin(pi * cycle);
            r->pose(0, phase, cycle, 0, 0, true);
            auto angle = [&](const char* name) { return r->groups().at(name)->euler; };
            EXPECT_FLOAT_EQ(angle("BladeY").y, float(phase));
            EXPECT_FLOAT_EQ(angle("Hammer").y, float(phase));
            EXPECT_FLOAT_EQ(angle("Flip").x, float(-0.65 * m));
            EXPECT_FLOAT_EQ(angle("JawLeft").y, float(0.38 * m));
            EXPECT_FLOAT_EQ(angle("JawRight").y, float(-0.38 * m));
            EXPECT_FLOAT_EQ(angle("BladeDrum").x, float(phase));
            // A Carriage node ties this blade to the cycle, two full turns for a cycle from 0 to
            // 1. Otherwise it follows the phase like the drum.
            EXPECT_FLOAT_EQ(angle("BladeXLeft").x, float(carriage ? 4 * pi * cycle : phase));
            if (carriage) {
                EXPECT_FLOAT_EQ(angle("Carriage").y, float(1.1 * m * m - 0.55));
            }
        }
    }
}

TEST_F(ModelRigTest, WheelTravelKeepsTheDividendsSignWithinTwoPi)
{
    auto r = rig();
    r->pose(0, 0, 0, 10, 0, false);
    EXPECT_NEAR(r->wheelTravel(), 1.25, 1e-12);
    // Travel adds up at 1/8 radian per unit, even while the clock stands still: 1.25 − 3.75 =
    // −2.5. The remainder keeps the minus sign and is not shifted into 0 to 2π.
    r->pose(0, 0, 0, -30, 0, false);
    EXPECT_NEAR(r->wheelTravel(), std::fmod(-2.5, 2 * pi), 1e-12);
    r->pose(0, 0, 0, -1e6, 0, false);
    EXPECT_LT(r->wheelTravel(), 0);
    EXPECT_GT(r->wheelTravel(), -2 * pi);
    EXPECT_FLOAT_EQ(r->groups().at("test_wheel_0")->euler.x, float(r->wheelTravel()));
}

TEST_F(ModelRigTest, SkirtsShedWithHealth)
{
    auto r = rig();
    auto hiddenCount = [&] {
        int n = 0;
        for (auto* s : r->skirts())
            n += s->hidden;
        return n;
    };
    struct Case {
        double fraction;
        int hidden;
    };
    // Five skirts share the health, so a loss of 0.21 × 5 = 1.05 sheds one. Below zero counts as
    // zero, and NaN hides none, which also brings back those shed by the case before it.
    for (Case c : {Case{1, 0}, Case{0.79, 1}, Case{0, 5}, Case{-3, 5}, Case{NAN, 0}}) {
        r->damage({}, c.fraction);
        EXPECT_EQ(hiddenCount(), c.hidden) << c.fraction;
    }
    r->damage({}, 0.79);
    // Skirts go in the order of their numbers, lowest first.
    EXPECT_TRUE(r->skirts()[0]->hidden);
    EXPECT_FALSE(r->skirts()[1]->hidden);
}

TEST_F(ModelRigTest, DetachedPrimaryHidesAndRestoresMovingNodes)
{
    auto r = rig();
    r->pose(0, 0, 0, 0, 0, false);
    // Dots in a component id match underscores in the node name, and an id without a node is
    // ignored.
    r->damage({"test.actuator.primary", "test.nothing"}, 1);
    // The pose itself has not changed, so without this mark the next call would keep the old
    // picture with the parts still on it.
    EXPECT_TRUE(r->isDirty());
    EXPECT_TRUE(r->groups().at("test_actuator_primary")->hidden);
    for (const char* name : {"BladeY", "Flip", "JawLeft"})
        EXPECT_TRUE(r->groups().at(name)->hidden);
    r->damage({}, 1);
    EXPECT_FALSE(r->groups().at("test_actuator_primary")->hidden);
    for (const char* name : {"BladeY", "Flip", "JawLeft"})
        EXPECT_FALSE(r->groups().at(name)->hidden);
}

TEST_F(ModelRigTest, FinishTintsOnlyItsOwnPaint)
{
    auto a = rig(), b = rig();
    EXPECT_EQ(fake.loads, 1) << "the template is loaded once for many rigs";
    a->pose(0, 0, 0, 0, 0, false);
    a->finish("furnace-copper");
    EXPECT_NE(a->paint()[0]->multiply, glm::vec3(1));
    EXPECT_EQ(b->paint()[0]->multiply, glm::vec3(1));
    int before = fake.renders;
    // No finish puts the multiplier back to 1, which leaves the paint's own colour.
    a->finish(std::nullopt);
    EXPECT_EQ(a->paint()[0]->multiply, glm::vec3(1));
    a->pose(0, 0, 0, 0, 0, false);
    // Same pose, same clock and not forced: the finish alone makes the rig draw again, past both
    // the key and the time limit.
    EXPECT_EQ(fake.renders, before + 1);
    a->finish("no-such-finish");
    EXPECT_EQ(a->paint()[0]->multiply, glm::vec3(1));
}

TEST_F(ModelRigTest, MissingFileGivesNoneUntilItAppears)
{
    fake.hasFile = false;
    EXPECT_EQ(ModelRig::make(BotKind::compass, 1.5), nullptr);
    // The earlier failure must not be remembered, so a file that turns up later is found on the
    // next call.
    fake.hasFile = true;
    EXPECT_NE(ModelRig::make(BotKind::compass, 1.5), nullptr);
    RigServices broken = services(fake);
    broken.templateSource = [](BotKind) -> std::optional<Model3D> {
        // An error from the loader must end inside make and come out as a null rig, not as an
        // exception in the caller.
        throw platform::render::GltfError("x.glb", "truncated header");
    };
    ModelRig::setServices(broken);
    EXPECT_EQ(ModelRig::make(BotKind::keel, 1.5), nullptr);
    RigServices blind = services(fake);
    blind.available = [] { return false; };
    ModelRig::setServices(blind);
    EXPECT_EQ(ModelRig::make(BotKind::keel, 1.5), nullptr);
}

TEST_F(ModelRigTest, ShadowFollowsHeight)
{
    auto r = rig(2);
    EXPECT_TRUE(r->shadow()->isHidden()) << "no shadow before the first render";
    struct Case {
        double height, x, y, alpha;
    };
    // Each unit of height moves the shadow by 0.34 across and −0.28 up: at 10, 9.6 + 3.4 = 13 and
    // −11.6 − 2.8 = −14.4. The alpha falls by 0.009 a unit, but at 40 it stops at 0.23 where the
    // line would reach 0.12.
    for (Case c : {Case{0, 9.6, -11.6, 0.48}, Case{10, 13, -14.4, 0.39}, Case{40, 23.2, -22.8, 0.23}}) {
        r->pose(0, 0, 0, 0, c.height, true);
        EXPECT_NEAR(r->shadow()->position().x, c.x, 1e-9);
        EXPECT_NEAR(r->shadow()->position().y, c.y, 1e-9);
        EXPECT_NEAR(r->shadow()->alpha(), c.alpha, 1e-9);
        EXPECT_FLOAT_EQ(r->model()->position.y, float(c.height / 2));
    }
    EXPECT_FALSE(r->shadow()->isHidden());
    EXPECT_EQ(r->shadow()->zPosition(), -1);
}

TEST_F(ModelRigTest, NonFiniteInputsChangeNothing)
{
    auto r = rig();
    r->pose(0.25, 0, 0, 0, 0, false);
    int before = fake.renders;
    // Each argument is made bad in turn, and forced, so that only the check on the inputs can hold
    // back the render.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        r->pose(bad, 0, 0, 0, 0, true);
        r->pose(0, bad, 0, 0, 0, true);
        r->pose(0, 0, bad, 0, 0, true);
        r->pose(0, 0, 0, bad, 0, true);
        r->pose(0, 0, 0, 0, bad, true);
    }
    EXPECT_EQ(fake.renders, before);
    EXPECT_FLOAT_EQ(r->model()->euler.y, 0.25f);
    // Huge finite values saturate the key rather than overflow.
    r->pose(1e300, -1e300, 0, 0, 1e300, true);
    EXPECT_EQ(fake.renders, before + 1);
}

TEST_F(ModelRigTest, ProjectedBounds)
{
    auto r = rig(2);
    // The body is a cube of half size 10 at the origin; the helper's cube counts too.
    const auto bounds = r->projectedBounds();
    // Two units per model unit put the sides at ±20. Upwards, depth counts by 120 / 170, so the
    // corners reach 2 × (7.06 + 10) ≈ 34.12 either way. Width and height each carry an extra 0.01.
    EXPECT_NEAR(bounds.origin.x, -20, 1e-6);
    EXPECT_NEAR(bounds.origin.x + bounds.size.width, 20.01, 1e-6);
    EXPECT_NEAR(bounds.origin.y, 2 * (-10 * 120.0 / 170 - 10), 1e-4);
    EXPECT_NEAR(bounds.origin.y + bounds.size.height, 2 * (10 * 120.0 / 170 + 10) + 0.01, 1e-4);

    RigServices empty = services(fake);
    empty.templateSource = [](BotKind) -> std::optional<Model3D> {
        return Model3D{Node3D::make("root"), {}, {}};
    };
    ModelRig::setServices(empty);
    EXPECT_TRUE(ModelRig::make(BotKind::keel, 1.5)->projectedBounds().isNull());
}
