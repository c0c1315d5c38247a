/*
 * Builds the arena backdrop at chosen world sizes and checks the node tree it makes: positions,
 * stacking, names, shared textures and light states. The pure geometry functions are called
 * directly, and the built nodes are then compared with them or with fixed numbers for a 1120 × 720
 * world. A backdrop starts empty, and the tests call layout or install before they look up nodes.
 * Several tests lay out twice, since a repeat of the same size must change nothing while a new
 * size replaces the nodes but keeps the lighting state.
 */
#include "ArenaTestDeck.hpp"

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaField.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "ClanktideCore/Arena/ArenaLayout.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::scene::Node;
using platform::scene::Scene;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// Each test gets a new fixture object, so the test deck image is put in place before its body runs
// and is held until the body ends.
class ArenaBackdropTest : public ::testing::Test {
protected:
    arena_test::UseTestDeck deck{arena_test::writeTestDeck()};
};

// Compares the four numbers one by one, so a failure names the side that is off, and allows for
// the last bits of rounding that a plain equality would reject.
void expectRect(Rect r, Rect want)
{
    EXPECT_DOUBLE_EQ(r.minX(), want.minX());
    EXPECT_DOUBLE_EQ(r.minY(), want.minY());
    EXPECT_DOUBLE_EQ(r.width(), want.width());
    EXPECT_DOUBLE_EQ(r.height(), want.height());
}

// The marks of a safety-wall side: one rounded rectangle per mark, four curves each.
size_t markCount(const ShapeNode& marks)
{
    // Every separate outline in a path begins with a move, so counting moves counts the marks
    // without looking at their curves.
    size_t moves = 0;
    for (const auto& e : marks.path().elements())
        if (e.kind == platform::geometry::PathElement::Kind::move) ++moves;
    return moves;
}

} // namespace

TEST_F(ArenaBackdropTest, LayoutBuildsOnlyForSizesAboveTheMinimum)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The minimum itself is refused: 280 fails on width and 220 on height, though the other side
    // is ample. Not-a-number, infinite and very large sizes must also leave the backdrop empty,
    // with a built size of 0.
    for (Size size :
         {Size{280, 600}, Size{600, 220}, Size{nan, 600}, Size{600, inf}, Size{inf, inf}, Size{16385, 600}}) {
        auto backdrop = ArenaBackdrop::make();
        backdrop->layout(size);
        EXPECT_TRUE(backdrop->children().empty()) << size.width << " × " << size.height;
        EXPECT_EQ(backdrop->builtSize().width, 0);
    }
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({281, 221});
    EXPECT_FALSE(backdrop->children().empty());
    // The playfield leaves 16 on each side: 281 − 32 = 249 and 221 − 32 = 189.
    expectRect(ArenaBackdrop::playfield({281, 221}), {16, 16, 249, 189});
    EXPECT_EQ(backdrop->name(), "arena-backdrop");
    EXPECT_EQ(backdrop->zPosition(), -0.5);
}

TEST_F(ArenaBackdropTest, ASecondLayoutOfTheSameSizeKeepsEverything)
{
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({1120, 720});
    // This copy of the child list shares ownership of the nodes, so the old children outlive the
    // rebuild below and a new one cannot turn up at the same address.
    auto children = backdrop->children();
    auto firstLight = backdrop->boundaryLights().front().node;
    backdrop->layout({1120, 720});
    EXPECT_EQ(backdrop->children(), children);
    EXPECT_EQ(backdrop->boundaryLights().front().node, firstLight);
    EXPECT_EQ(backdrop->boundaryLights().size(), 16u);
    EXPECT_EQ(backdrop->crowdLights().size(), 40u);
    // One point more in width is a new size, so the lights are made again. The counts stay at 16
    // and 40, which shows that the old entries are dropped and not added to.
    backdrop->layout({1121, 720});
    EXPECT_NE(backdrop->boundaryLights().front().node, firstLight);
    EXPECT_EQ(backdrop->boundaryLights().size(), 16u);
    EXPECT_EQ(backdrop->crowdLights().size(), 40u);
}

TEST_F(ArenaBackdropTest, ReferenceWorldGeometry)
{
    const Size world{1120, 720};
    expectRect(ArenaBackdrop::playfield(world), {16, 16, 1088, 688});
    auto spawn = ArenaBackdrop::spawnPoints(world);
    // The two points mirror each other through the world's centre: 1120 − 167 = 953 and 720 − 167
    // = 553.
    EXPECT_EQ(spawn.player, (Point{167, 167}));
    EXPECT_EQ(spawn.opponent, (Point{953, 553}));
    auto bays = ArenaLayout::pitBays(ArenaBackdrop::playfield(world));
    EXPECT_EQ(bays.bayWidth, 160);
    EXPECT_EQ(bays.pitch, 50);
    EXPECT_EQ(bays.slotWidth, 42);
    EXPECT_EQ(bays.lensOffset, 37);
    EXPECT_EQ(bays.stripeOffset, 3);
    EXPECT_EQ(bays.stripeWidth, 30);
    EXPECT_EQ(bays.playerX, 336);
    // The bays mirror each other across the middle: 1120 − 336 − 160 = 624.
    EXPECT_EQ(bays.opponentX, 624);
    EXPECT_EQ(ArenaBackdrop::playfield({300, 500}).width(), 268);
    // A world 40 wide keeps its full width, where taking off the margins would leave only 8.
    EXPECT_EQ(ArenaBackdrop::playfield({40, 500}).width(), 40);

    auto backdrop = ArenaBackdrop::make();
    backdrop->layout(world);
    // The safety wall runs on (6, 6, 1108, 708): 80 marks along the bottom and top, 51 on the sides.
    std::vector<size_t> marks;
    // The stacking height 9.5 picks out the wall sides. The result is compared in order, so the
    // order in which the sides are added matters as well as their counts.
    for (const auto& child : backdrop->children())
        if (auto* shape = child->as<ShapeNode>(); shape && shape->zPosition() == 9.5)
            marks.push_back(markCount(*shape));
    EXPECT_EQ(marks, (std::vector<size_t>{80, 51, 80, 51}));
    auto cap = backdrop->childNode("//arena-rail-cap-0");
    ASSERT_TRUE(cap);
    // The lit plate's rims reach a little past the plate itself.
    Rect capFrame = cap->accumulatedFrame(*backdrop);
    EXPECT_NEAR(capFrame.midX(), 560, 3);
    EXPECT_NEAR(capFrame.midY(), 6, 3);
    EXPECT_GE(capFrame.width(), 1114);
    EXPECT_TRUE(backdrop->childNode("arena-rail-clamp-3-5"));
    // The joint comes 70 after the start, 16 + 70 = 86. In the next case the rail ends at 98,
    // which leaves exactly 12, and the joint is still kept.
    EXPECT_EQ(ArenaLayout::railJoints(16, 156), (std::vector<double>{86}));
    EXPECT_EQ(ArenaLayout::railJoints(16, 98), (std::vector<double>{86}))
        << "a joint exactly 12 before the end";
    // Bolts start 48 in and repeat every 240. The one after 1008 would be at 1248, past the end at
    // 1120.
    EXPECT_EQ(ArenaLayout::railBolts(0, 1120), (std::vector<double>{48, 288, 528, 768, 1008}));
}

TEST_F(ArenaBackdropTest, SpawnZonesFaceThePlayfieldCentre)
{
    const Size world{1120, 720};
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout(world);
    Point centre = ArenaBackdrop::playfield(world).center();
    auto spawn = ArenaBackdrop::spawnPoints(world);
    for (auto [name, at] :
         {std::pair{"team-zone-blue", spawn.player}, std::pair{"team-zone-red", spawn.opponent}}) {
        auto zone = backdrop->childNode(name);
        ASSERT_TRUE(zone) << name;
        EXPECT_EQ(zone->position(), at);
        EXPECT_EQ(zone->zPosition(), 8);
        // The arrow sits on the backdrop at the zone's point; its long side (local +y) points at the centre.
        std::shared_ptr<Node> arrow;
        // The arrow is found by its exact position and stacking height, so changing either in the
        // backdrop makes this search come back empty.
        for (const auto& child : backdrop->children())
            if (child->position() == at && child->zPosition() == 12) arrow = child;
        ASSERT_TRUE(arrow) << name;
        double a = arrow->zRotation();
        // Turning the local direction (0, 1) by a gives (−sin a, cos a). For the player the way
        // from (167, 167) to (560, 360) is (393, 193), about (0.898, 0.441) once divided by its
        // length.
        Point up{-std::sin(a), std::cos(a)};
        Point towards{centre.x - at.x, centre.y - at.y};
        double length = std::hypot(towards.x, towards.y);
        EXPECT_NEAR(up.x, towards.x / length, 1e-12);
        EXPECT_NEAR(up.y, towards.y / length, 1e-12);
    }
}

TEST_F(ArenaBackdropTest, PlatesOfOneSizeShareOneShadow)
{
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({1120, 720});
    // The slot covers (50 × 16) and the rail-screw mounts (22 × 30) are the shadowed plates.
    std::set<const platform::scene::Texture*> slotShadows, mountShadows;
    for (const auto& child : backdrop->children()) {
        auto* sprite = child->as<SpriteNode>();
        if (!sprite || !sprite->texture()) continue;
        // A shadow reaches 6 past its plate on each side, so 50 × 16 becomes 62 × 28, and 22 × 30
        // becomes 34 × 42 below.
        if (sprite->size() == Size{62, 28}) slotShadows.insert(sprite->texture().get());
        if (sprite->size() == Size{34, 42}) mountShadows.insert(sprite->texture().get());
    }
    EXPECT_EQ(slotShadows.size(), 1u);
    EXPECT_EQ(mountShadows.size(), 1u);
    // Asking again after the build must hand back the very object the sprites hold.
    EXPECT_EQ(*slotShadows.begin(), ArenaBackdrop::contactShadow({50, 16}).get());
}

TEST_F(ArenaBackdropTest, AccumulatedFrameStaysInTheWorld)
{
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({1280, 800});
    Rect frame = backdrop->accumulatedFrame(*backdrop);
    EXPECT_GE(frame.minX(), -0.001);
    EXPECT_GE(frame.minY(), -0.001);
    EXPECT_LE(frame.maxX(), 1280.001);
    EXPECT_LE(frame.maxY(), 800.001);
}

TEST_F(ArenaBackdropTest, LightsShowTheStateAndKeepItAcrossARelayout)
{
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({1120, 720});
    // The index shifts each light along a sine, so neighbours differ slightly. Light 0 has exactly
    // 0.76, and the rest stay within 0.025 of it.
    for (size_t n = 0; n < 16; ++n)
        EXPECT_NEAR(backdrop->boundaryLights()[n].node->alpha(), 0.76 + 0.025 * std::sin(0.31 * double(n)),
                    1e-12);
    for (size_t n = 0; n < 40; ++n)
        EXPECT_NEAR(backdrop->crowdLights()[n].node->alpha(), 0.40 + 0.09 * std::sin(1.71 * double(n)),
                    1e-12);
    // The two numbers in the name are side and place, four places to a side: 3 × 4 + 2 = 14.
    EXPECT_EQ(backdrop->childNode("stadium-boundary-3-2"), backdrop->boundaryLights()[14].node);
    EXPECT_EQ(backdrop->childNode("stadium-crowd-39"), backdrop->crowdLights()[39].node);
    int players = 0;
    for (const auto& light : backdrop->crowdLights())
        players += light.team == StadiumTeam::player;
    EXPECT_EQ(players, 20);

    // The layout follows at once, with no lighting step between, so the new nodes must take the
    // red from the kept state. It cannot come from the old nodes, which the new size replaces.
    backdrop->react(StadiumReaction::knockout, {560, 360}, StadiumTeam::opponent);
    backdrop->layout({1280, 800});
    // The casts are unchecked and rely on boundary lights being shapes and crowd lights being
    // sprites. Change them together with the node types.
    for (const auto& light : backdrop->boundaryLights())
        EXPECT_EQ(static_cast<ShapeNode&>(*light.node).strokeColor(), Field::teamRed());
    for (const auto& light : backdrop->crowdLights())
        EXPECT_EQ(static_cast<SpriteNode&>(*light.node).color(), Field::teamRed());

    // A big hit is ignored after the decision, and once the match resets the nearest bar pulses.
    backdrop->setMatchIdle(false);
    backdrop->react(StadiumReaction::countdownTick, {}, StadiumTeam::neutral);
    backdrop->advanceLighting(0.5, false);
    backdrop->react(StadiumReaction::bigHit, {16, 400}, StadiumTeam::player);
    // The hit at x 16 is on the playfield's left edge. Indices 12 to 15 are the lights of side 3,
    // so the nearest bar has to be one of them.
    EXPECT_GE(backdrop->lighting().hitSection, 12);
    EXPECT_NEAR(backdrop->boundaryLights()[size_t(backdrop->lighting().hitSection)].node->alpha(), 1, 1e-12);
}

TEST_F(ArenaBackdropTest, InstallReusesTheScenesBackdrop)
{
    auto scene = Scene::make({1120, 720});
    auto first = ArenaBackdrop::install(*scene);
    EXPECT_EQ(first->builtSize(), (Size{1120, 720}));
    scene->setSize({1200, 760});
    // Installing again must return the same object and also bring it to the scene's new size.
    EXPECT_EQ(ArenaBackdrop::install(*scene), first);
    EXPECT_EQ(first->builtSize(), (Size{1200, 760}));

    // A child of that name that is not a backdrop gets a real one beside it.
    auto other = Scene::make({1120, 720});
    // A matching name is not enough for reuse, as the node must also be a backdrop. The plain node
    // is left in place, hence two children.
    auto impostor = Node::make();
    impostor->setName("arena-backdrop");
    other->addChild(impostor);
    auto made = ArenaBackdrop::install(*other);
    EXPECT_NE(made.get(), impostor.get());
    EXPECT_EQ(other->children().size(), 2u);
}

TEST_F(ArenaBackdropTest, TheFloorTakesTheClearFloorAlpha)
{
    for (bool clear : {false, true}) {
        auto backdrop = ArenaBackdrop::make();
        // The choice is made before the layout, so the floor sprite gets its alpha when it is
        // built.
        backdrop->setClearFloor(clear);
        backdrop->layout({1120, 720});
        auto floor = backdrop->childNodeAs<SpriteNode>("arena-floor-material");
        ASSERT_TRUE(floor);
        EXPECT_EQ(floor->alpha(), clear ? 0.38 : 0.84);
        EXPECT_EQ(floor->position(), (Point{16, 16}));
        EXPECT_EQ(floor->size(), (Size{1088, 688}));
        EXPECT_EQ(floor->zPosition(), 1);
        EXPECT_TRUE(floor->texture());
    }
}
