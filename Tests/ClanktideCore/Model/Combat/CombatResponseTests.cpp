/*
 * Checks the numbers behind a hit: the hammer's angle over its cycle, the vertical flight of a
 * tossed machine, the push strength per machine, and the velocity of weapon material at a point. A
 * flight is launched with a rise and a scale, then advanced in steps. Each step returns the part
 * of its time spent on the ground, so a caller can use up the remainder after a landing. Material
 * velocity is compared with hand-worked turns and with a numerical derivative of the parts' own
 * motion.
 */
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Combat/CombatResponse.hpp"
#include "ClanktideCore/Model/Combat/ScalarFlight.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using clanktide::BotKind;
using clanktide::ScalarFlight;
using platform::geometry::Point;
using platform::geometry::Vector;
namespace response = clanktide::CombatResponse;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

// Starts from a default flight, which is on the ground, so a refused launch returns a value equal
// to ScalarFlight{}.
ScalarFlight launched(double tipRise, double scale)
{
    ScalarFlight flight;
    flight.launch(tipRise, scale);
    return flight;
}

// The highest point of a toss: where the upward speed runs out.
double peak(const ScalarFlight& flight)
{
    return flight.height + flight.verticalVelocity * flight.verticalVelocity / (2 * flight.gravity);
}

} // namespace

TEST(Combat, HammerSwingsUpStrikesRestsAndReturns)
{
    // The angle rests at π/6, winds up to its peak at phase 0.6, reaches 0 at 0.75, stays there at
    // 1.0 and is back at rest by 1.65. Halfway through the strike, at 0.675, three quarters of the
    // peak remain, so the swing starts slowly and speeds up. Phases outside the cycle and NaN give
    // the rest angle.
    const std::pair<double, double> cases[] = {
        {0, pi / 6},
        {0.6, 1.350884841043611},
        {0.675, 0.75 * 1.350884841043611},
        {0.75, 0},
        {1.0, 0},
        {1.4, pi / 12},
        {1.65, pi / 6},
        {2, pi / 6},
        {-1, pi / 6},
        {std::nan(""), pi / 6},
    };
    for (auto [phase, angle] : cases)
        EXPECT_NEAR(clanktide::Combat::hammerAngle(phase), angle, 1e-15) << phase;
    // Smooth wind-up: halfway through, halfway up.
    EXPECT_NEAR(clanktide::Combat::hammerAngle(0.3), (pi / 6 + 1.350884841043611) / 2, 1e-15);
}

TEST(ScalarFlight, HighestTossLastsOneSecondAndLandsWithTheRemainder)
{
    ScalarFlight flight = launched(ScalarFlight::maximumTipRise, 1);
    ASSERT_TRUE(flight.airborne());
    EXPECT_NEAR(peak(flight), ScalarFlight::maximumTipRise, 1e-12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flight.advance(0.3), 0) << i;
        EXPECT_GT(flight.height, 0);
    }
    // Three steps have used 0.9 of the one-second flight. The fourth lands after 0.1 and hands
    // back the other 0.2.
    EXPECT_NEAR(flight.advance(0.3), 0.2, 1e-12);
    EXPECT_FALSE(flight.airborne());
    EXPECT_EQ(flight.height, 0);
    EXPECT_EQ(flight.verticalVelocity, 0);
    // Once on the ground, the whole step is returned.
    EXPECT_EQ(flight.advance(0.1), 0.1);
}

TEST(ScalarFlight, OneLongStepEqualsTheClosedForm)
{
    ScalarFlight a = launched(8, 1.5);
    ScalarFlight b = a;
    // Time up and down for a rise h under gravity g is 2 × sqrt(2h / g). The launch scale of 1.5
    // is left out because it does not change the duration.
    double duration = 2 * std::sqrt(2 * 8 / ScalarFlight::designGravity);
    EXPECT_NEAR(a.advance(5), 5 - duration, 1e-12);
    double grounded = 0;
    for (int i = 0; i < 600; ++i)
        grounded += b.advance(1.0 / 120);
    // Looser than the single step above, since rounding builds up over 600 additions.
    EXPECT_NEAR(grounded, 5 - duration, 1e-9);
    EXPECT_EQ(a, b);
}

TEST(ScalarFlight, LaunchScalesHeightButNotDuration)
{
    ScalarFlight capped = launched(100, 1);
    // A rise of 100 is cut to the maximum before launch.
    EXPECT_NEAR(peak(capped), 15.267429384149777, 1e-12);

    // Twice the height in the same time requires gravity to scale along with the launch speed,
    // which is why peak() reads the flight's own gravity. The flight still ends at 1 second: 0.999
    // is spent in the air, then 0.001 of the next 0.5, leaving 0.499.
    ScalarFlight doubled = launched(ScalarFlight::maximumTipRise, 2);
    EXPECT_NEAR(peak(doubled), 2 * ScalarFlight::maximumTipRise, 1e-12);
    EXPECT_EQ(doubled.advance(0.999), 0);
    EXPECT_NEAR(doubled.advance(0.5), 0.499, 1e-12);
}

TEST(ScalarFlight, LaunchIsIgnoredInTheAirAndForBadArguments)
{
    ScalarFlight flying = launched(5, 1);
    flying.advance(0.1);
    ScalarFlight before = flying;
    // A second launch in mid-air must not restart or raise the toss, even when it asks for a
    // greater rise.
    flying.launch(15, 1);
    EXPECT_EQ(flying, before);

    const std::pair<double, double> bad[] = {{0, 1},  {-3, 1},           {std::nan(""), 1}, {5, 0},
                                             {5, -1}, {5, std::nan("")}, {5, inf}};
    for (auto [rise, scale] : bad)
        EXPECT_EQ(launched(rise, scale), ScalarFlight{}) << rise << " " << scale;
}

TEST(ScalarFlight, BadStepsChangeNothing)
{
    ScalarFlight flying = launched(5, 1);
    // An infinite step is the odd case: it returns infinity as ground time yet leaves the flight
    // in the air, unchanged. The others return 0.
    const std::pair<double, double> cases[] = {{0, 0}, {-1, 0}, {std::nan(""), 0}, {-inf, 0}, {inf, inf}};
    for (auto [dt, result] : cases) {
        ScalarFlight flight = flying;
        EXPECT_EQ(flight.advance(dt), result) << dt;
        EXPECT_EQ(flight, flying) << dt;
    }
}

TEST(CombatResponse, PushStrengthPerMachine)
{
    const std::pair<BotKind, double> cases[] = {
        {BotKind::kilnjaw, 75},    {BotKind::slagbar, 95},    {BotKind::keel, 65},
        {BotKind::dropforge, 115}, {BotKind::wedge, 130},     {BotKind::brasscap, 75},
        {BotKind::triarch, 115},   {BotKind::redshift, 95},   {BotKind::splitjaw, 110},
        {BotKind::rivet, 55},      {BotKind::jackknife, 145}, {BotKind::mandible, 100},
        {BotKind::sawbridge, 30},  {BotKind::compass, 32.5},  {BotKind::razorwake, 55},
    };
    for (auto [kind, impulse] : cases)
        EXPECT_EQ(response::normalImpulse(kind), impulse) << kind.rawValue();
}

TEST(CombatResponse, LegacyWeaponsTurnAboutTheirPivot)
{
    // The pivot itself does not move. At 19 to its right, a rate of 10 gives 190 straight up,
    // because velocity is the offset turned a quarter and multiplied by the rate.
    EXPECT_EQ(response::materialVelocity(BotKind::keel, 0.3, 10, {0, -34}), (Vector{0, 0}));
    EXPECT_EQ(response::materialVelocity(BotKind::keel, 0.3, 10, {19, -34}), (Vector{0, 190}));
    EXPECT_EQ(response::materialVelocity(BotKind::slagbar, 0, 2, {0, 30}), (Vector{-60, 0}));
}

TEST(CombatResponse, BlueprintSpeedComesFromTheDamagingPartUnderThePoint)
{
    // Brasscap's shell spins about the machine's centre: the surface speed is rate × radius, tangential.
    const clanktide::BotBlueprint* shell = BotKind(BotKind::brasscap).blueprint();
    ASSERT_TRUE(shell);
    const clanktide::BotPartSpec* cutter = nullptr;
    for (const auto& part : shell->parts())
        if (part.isDamaging && part.motion.kind() == clanktide::BotPartMotion::Kind::spin) cutter = &part;
    ASSERT_TRUE(cutter);
    auto polygon = cutter->polygonsAt(0.4).front();
    // The mean of the vertices serves as the test point on the part.
    Point q{0, 0};
    for (Point p : polygon)
        q = {q.x + p.x / polygon.size(), q.y + p.y / polygon.size()};
    // The part turns at its own multiple of the weapon's rate, so the expected velocity is rate ×
    // multiplier × the offset from its pivot, turned a quarter.
    auto spin = std::get<clanktide::BotPartMotion::Spin>(cutter->motion.value);
    Vector r = q - cutter->pose(0.4).position;
    Vector v = response::materialVelocity(BotKind::brasscap, 0.4, 3, q);
    EXPECT_NEAR(v.dx, -3 * spin.multiplier * r.dy, 1e-9);
    EXPECT_NEAR(v.dy, 3 * spin.multiplier * r.dx, 1e-9);
    EXPECT_GT(v.length(), 0);

    // Far outside every part there is nothing moving.
    EXPECT_EQ(response::materialVelocity(BotKind::brasscap, 0.4, 3, {500, 500}), (Vector{0, 0}));
    // The flip plate lifts rather than turns.
    EXPECT_EQ(response::materialVelocity(BotKind::jackknife, 0.3, 3, {0, 30}), (Vector{0, 0}));
}

TEST(CombatResponse, SurfaceSpeedMatchesHowTheMaterialMoves)
{
    using clanktide::BotPartMotion;
    // A point fixed on the part, followed through a small change of phase.
    for (BotKind kind : BotKind::allCases()) {
        const clanktide::BotBlueprint* blueprint = kind.blueprint();
        if (!blueprint) continue;
        std::vector<const clanktide::BotPartSpec*> earlier;
        for (const auto& part : blueprint->parts()) {
            // Only damaging parts are compared, and of those only spinning and orbiting ones; the
            // other damaging parts still count as cover for later ones.
            if (!part.isDamaging) continue;
            auto motion = part.motion.kind();
            if (motion == BotPartMotion::Kind::spin || motion == BotPartMotion::Kind::orbit) {
                for (double phase : {0.15, 0.4, 0.7}) {
                    const auto& local = part.polygons.front();
                    Point centre{0, 0};
                    for (Point p : local)
                        centre = {centre.x + p.x / local.size(), centre.y + p.y / local.size()};
                    // Repeats the placement by hand: the y scale comes first, then the rotation,
                    // then the move. Scaling after the rotation would squash the part along the
                    // wrong axis.
                    auto placed = [&](double at) {
                        auto pose = part.pose(at);
                        double c = std::cos(pose.rotation), s = std::sin(pose.rotation);
                        double y = pose.yScale * centre.y;
                        return Point{pose.position.x + centre.x * c - y * s,
                                     pose.position.y + centre.x * s + y * c};
                    };
                    Point q = placed(phase);
                    bool shadowed = false;
                    for (const auto* other : earlier)
                        for (const auto& polygon : other->polygonsAt(phase))
                            shadowed = shadowed || clanktide::ContactGeometry::contains(q, polygon);
                    // Where parts overlap, the earlier damaging part decides the velocity, so a
                    // covered point would be measured against the wrong motion.
                    if (shadowed) continue;

                    constexpr double h = 1e-6, rate = 2.5;
                    // A central difference gives the movement per unit of phase; multiplying by
                    // the rate turns it into velocity.
                    Vector expected = (placed(phase + h) - placed(phase - h)) * (rate / (2 * h));
                    Vector v = response::materialVelocity(kind, phase, rate, q);
                    // The tolerance grows with the speed, and the added 1 keeps it usable when the
                    // speed is near 0.
                    EXPECT_NEAR(v.dx, expected.dx, 1e-4 * (1 + expected.length()))
                        << kind.rawValue() << " " << part.id;
                    EXPECT_NEAR(v.dy, expected.dy, 1e-4 * (1 + expected.length()))
                        << kind.rawValue() << " " << part.id;
                }
            }
            earlier.push_back(&part);
        }
    }
}

// The rise starts at 0, peaks at mid-stroke with the largest toss a flight allows, and is back at
// 0 by the end. A negative phase counts as no rise.
TEST(CombatResponse, PlateTipRisesWithTheStroke)
{
    EXPECT_EQ(response::tipRise(0), 0);
    EXPECT_NEAR(response::tipRise(0.5), ScalarFlight::maximumTipRise, 1e-12);
    EXPECT_GT(response::tipRise(0.25), 0);
    EXPECT_LT(response::tipRise(0.25), ScalarFlight::maximumTipRise);
    EXPECT_EQ(response::tipRise(1), 0);
    EXPECT_EQ(response::tipRise(-0.5), 0);
}
