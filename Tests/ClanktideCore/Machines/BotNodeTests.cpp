#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/MotionSettings.hpp"
#include "Platform/Scene/TreeError.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::scene::Node;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

std::shared_ptr<BotNode> machine(BotKind kind, double detail = 1.5, bool player = true)
{
    return BotNode::make(kind, detail, player);
}

TEST(BotNodeConstruction, EveryMachineStartsAtItsInitialValues)
{
    for (BotKind kind : BotKind::allCases()) {
        auto node = machine(kind, 1.5, kind.index() % 2 == 0);
        SCOPED_TRACE(std::string(kind.rawValue()));
        EXPECT_EQ(node->name(), kind.rawValue());
        EXPECT_EQ(node->zPosition(), 10);
        EXPECT_EQ(node->hp, 100);
        EXPECT_FALSE(node->attacking);
        EXPECT_EQ(node->attackCharge, 0);
        EXPECT_EQ(node->weaponAngle, 0);
        EXPECT_EQ(node->hammerPhase, 0);
        EXPECT_EQ(node->lastWeaponTime, -10);
        EXPECT_EQ(node->lastSawTime, -10);
        EXPECT_EQ(node->lastRamTime, -10);
        EXPECT_EQ(node->resources, MatchResources{});
        EXPECT_EQ(node->resources.boostRemaining, 2);
        EXPECT_EQ(node->tractionRecoveryUntil, 0);
        EXPECT_EQ(node->driveAngularVelocity, 0);
        EXPECT_EQ(node->pose, WeaponPose{});
        EXPECT_EQ(node->lift(), 0);
        EXPECT_FALSE(node->airborne());
        EXPECT_EQ(node->groundShadowOffset(), (Point{0, 0}));
        EXPECT_FALSE(node->visualPosition());
        EXPECT_EQ(node->blueprint(), kind.blueprint());
        EXPECT_EQ(node->rig3D(), nullptr);

        const auto* body = node->physicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->mass,
                  kind.blueprint() ? kind.blueprint()->mass() : BotNode::legacyMeasures(kind).mass);
        EXPECT_EQ(body->categoryBitMask, kind.index() % 2 == 0 ? 2u : 4u);
        EXPECT_EQ(body->collisionBitMask, 0u);
        EXPECT_EQ(body->contactTestBitMask, 0u);
        EXPECT_EQ(body->linearDamping, 0.85);
        EXPECT_EQ(body->angularDamping, 14);
        EXPECT_EQ(body->friction, 0.2);
        EXPECT_EQ(body->restitution, 0.28);
        EXPECT_FALSE(body->allowsRotation);
        EXPECT_TRUE(body->isDynamic);
        EXPECT_TRUE(body->usesPreciseCollisionDetection);
        EXPECT_THROW(node->copy(), platform::scene::TreeError);
    }
}

TEST(BotNodeConstruction, LegacyMassesAndDetailIsChecked)
{
    EXPECT_EQ(machine(BotKind::kilnjaw)->physicsBody()->mass, 1.2);
    EXPECT_EQ(machine(BotKind::slagbar)->physicsBody()->mass, 1.05);
    EXPECT_EQ(machine(BotKind::wedge)->physicsBody()->mass, 1.2);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (double bad : {0.0, -1.0, notANumber, infinity})
        EXPECT_DEATH(BotNode::make(BotKind::keel, bad, true), "detail");
}

} // namespace
