#include "ClanktideCore/Model/Combat/WheelDrive.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace clanktide::WheelDrive {

using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

// With no wheel on the floor only friction is left.
constexpr double coastDeceleration = 120;
constexpr double coastSpinDown = 1.5;

constexpr double driveGain = 14;
// Letting go of the throttle bleeds forward speed faster than the drive gain alone would.
constexpr double releaseRelief = 8;
constexpr double releasedThrottle = 0.001;
constexpr double jamBrakeGain = 14;
constexpr double gripGain = 50;
constexpr double gripPerMass = 2600;
constexpr double smallestMass = 0.01;
constexpr double smallestInertiaPerMass = 1;

// Three positions per side is the most any machine carries.
constexpr std::size_t mostWheels = 6;

// A wheel still on the floor, and how it pushes.
struct UsableWheel {
    Point center;
    Vector axis;
    bool jammed = false;
    // Share of the wheel's motor limit it can still use.
    double forceFactor = 1;
};

using UsableWheels = std::array<UsableWheel, mostWheels>;

// Unlike std::clamp, defined for any bounds.
double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

double boxInertia(const PolygonList& hulls)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    for (const Polygon& polygon : hulls)
        for (Point p : polygon) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    if (minX > maxX) minX = minY = -1, maxX = maxY = 1;
    const double w = maxX - minX, h = maxY - minY;
    return (w * w + h * h) / 12;
}

const std::array<double, BotKind::count>& inertiaTable()
{
    static const std::array<double, BotKind::count> table = [] {
        std::array<double, BotKind::count> built{};
        for (BotKind kind : BotKind::allCases()) {
            const BotBlueprint* blueprint = kind.blueprint();
            built[kind.index()] = boxInertia(
                blueprint ? blueprint->hulls() : BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion));
        }
        return built;
    }();
    return table;
}

const BotDriveGeometry& driveOf(const Step& step)
{
    if (!(step.scale > 0) || !std::isfinite(step.scale))
        modelFailure("wheel drive needs a positive, finite machine scale");
    const BotDriveGeometry& drive = BotDriveGeometry::of(step.kind);
    if (drive.wheels().size() > mostWheels) modelFailure("wheel drive supports at most six wheels");
    return drive;
}

bool stepsForward(const Step& step) { return std::isfinite(step.dt) && step.dt > 0; }

Motion unchanged(const Step& step) { return {step.velocity, step.angularVelocity}; }

Motion coast(const Step& step)
{
    const double speed = step.velocity.length();
    Vector velocity;
    if (speed > 0) velocity = step.velocity * std::max(speed - coastDeceleration * step.dt, 0.0) / speed;
    const double spinDown = coastSpinDown * step.dt;
    return {velocity, step.angularVelocity - clamp(step.angularVelocity, -spinDown, spinDown)};
}

// `wheelCount` counts detached wheels too: losing a wheel does not hand its share to the others.
Motion push(const Step& step, std::size_t wheelCount, std::span<const UsableWheel> wheels)
{
    if (wheels.empty()) return coast(step);

    const double m = std::max(step.mass, smallestMass);
    const double s = step.scale;
    const double omega = step.angularVelocity;
    const double inertia = momentOfInertia(step.kind, s, m);
    const Vector across{std::cos(step.heading), std::sin(step.heading)};
    const Vector ahead{-across.dy, across.dx};
    const double ux = step.velocity.dot(across);
    const double uy = step.velocity.dot(ahead);

    const double n = double(wheels.size());
    const double wheelMass = m / n;
    const double motorLimit = step.motorForce / double(wheelCount);
    const double gripLimit = gripPerMass * m / double(wheelCount);

    double ySum = 0;
    for (const UsableWheel& wheel : wheels)
        ySum += s * wheel.center.y;
    const double yMean = ySum / n;
    double spreadSum = 0;
    for (const UsableWheel& wheel : wheels) {
        const double d = s * wheel.center.y - yMean;
        spreadSum += d * d;
    }
    const double ySpread = spreadSum / n;

    // Scaling every target together keeps a turn's shape when it asks for more than top speed.
    std::array<double, mostWheels> target{};
    double largest = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        target[i] = step.throttle * step.maximumSpeed + s * step.yawRequest * wheels[i].center.x;
        largest = std::max(largest, std::abs(target[i]));
    }
    if (largest > step.maximumSpeed)
        for (std::size_t i = 0; i < wheels.size(); ++i)
            target[i] *= step.maximumSpeed / largest;

    const double relief = std::abs(step.throttle) < releasedThrottle ? releaseRelief * uy : 0;

    // The velocity of each wheel's contact point in the machine's frame.
    std::array<Vector, mostWheels> contact{};
    std::array<double, mostWheels> drive{};
    double sideMoment = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const UsableWheel& wheel = wheels[i];
        contact[i] = {ux - s * omega * wheel.center.y, uy + s * omega * wheel.center.x};
        const double rolling = wheel.axis.dx * contact[i].dx + wheel.axis.dy * contact[i].dy;
        if (wheel.jammed) {
            drive[i] = clamp(-jamBrakeGain * wheelMass * rolling, -motorLimit, motorLimit);
        } else {
            const double limit = wheel.forceFactor * motorLimit;
            drive[i] =
                clamp(wheelMass * (omega * ux + relief + driveGain * (target[i] - rolling)), -limit, limit);
        }
        sideMoment += s * wheel.center.x * drive[i];
    }

    // The sideways acceleration the grip aims for, so the machine follows its wheels through a turn.
    const double feed = yMean *
                            (gripGain * m * yMean * (ux - omega * yMean) + m * omega * yMean * uy +
                             sideMoment - gripGain * m * omega * ySpread) /
                            (inertia + m * (yMean * yMean)) -
                        omega * uy;

    double forward = 0, sideways = 0, torque = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const UsableWheel& wheel = wheels[i];
        const double slide = wheel.axis.dy * contact[i].dx - wheel.axis.dx * contact[i].dy;
        const double grip = clamp(wheelMass * (feed - gripGain * slide), -gripLimit, gripLimit);
        forward += drive[i];
        sideways += grip;
        // Drive acts along the machine and grip across it, whatever way the wheel rolls.
        torque += s * (wheel.center.x * drive[i] - wheel.center.y * grip);
    }

    return {step.velocity + (across * sideways + ahead * forward) * step.dt / m,
            omega + step.dt * torque / inertia};
}

// A worn wheel loses half its push over the wear band; it never pushes harder than a healthy one
// nor turns its limit inside out.
double wornFactor(double dose) { return clamp(1 - 0.5 * (dose - 24) / 24, 0, 1); }

const WheelDamageSnapshot* conditionOf(const BotDriveWheel& wheel, std::size_t index,
                                       std::span<const WheelDamageSnapshot> conditions)
{
    // The systems state lists its wheels in drive order, so the same index nearly always matches.
    if (index < conditions.size() && conditions[index].id == wheel.id) return &conditions[index];
    for (const WheelDamageSnapshot& condition : conditions)
        if (condition.id == wheel.id) return &condition;
    return nullptr;
}

} // namespace

double inertiaPerMass(BotKind kind) { return inertiaTable()[kind.index()]; }

double momentOfInertia(BotKind kind, double scale, double mass)
{
    return scale * scale * std::max(mass, smallestMass) *
           std::max(inertiaPerMass(kind), smallestInertiaPerMass);
}

Motion damaged(const Step& step, std::span<const WheelDamageSnapshot> conditions)
{
    const BotDriveGeometry& geometry = driveOf(step);
    for (std::size_t i = 1; i < conditions.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (conditions[i].id == conditions[j].id)
                modelFailure("wheel conditions name \"" + conditions[i].id + "\" twice");

    UsableWheels usable;
    std::size_t count = 0;
    const std::vector<BotDriveWheel>& wheels = geometry.wheels();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const WheelDamageSnapshot* condition = conditionOf(wheels[i], i, conditions);
        if (!condition) modelFailure("wheel \"" + wheels[i].id + "\" has no condition");
        const WheelCondition state = condition->condition;
        if (state == WheelCondition::detached) continue;
        usable[count++] = {wheels[i].center, wheels[i].rollingAxis, state == WheelCondition::jammed,
                           state == WheelCondition::worn ? wornFactor(condition->dose) : 1};
    }
    if (!stepsForward(step)) return unchanged(step);
    return push(step, wheels.size(), std::span(usable).first(count));
}

Motion healthy(const Step& step)
{
    const BotDriveGeometry& geometry = driveOf(step);
    if (!stepsForward(step)) return unchanged(step);
    UsableWheels usable;
    const std::vector<BotDriveWheel>& wheels = geometry.wheels();
    for (std::size_t i = 0; i < wheels.size(); ++i)
        usable[i] = {wheels[i].center, wheels[i].rollingAxis, false, 1};
    return push(step, wheels.size(), std::span(usable).first(wheels.size()));
}

} // namespace clanktide::WheelDrive
