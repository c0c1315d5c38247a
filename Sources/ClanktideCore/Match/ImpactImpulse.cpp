/*
 * Turns one strike, given as plain numbers, into a push, turn changes, grip loss, a toss and a
 * landing score. impulse() takes the attacker's row from a table, scales the base strength and
 * finds the weapon surface's velocity at the contact. It then solves for a push along the normal,
 * a capped sideways push and, for some machines, a shove along the line between the two. It keeps
 * nothing between calls and moves nothing itself; the caller applies the result.
 */
#include "ClanktideCore/Match/ImpactImpulse.hpp"

#include "ClanktideCore/Model/Combat/CombatResponse.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace clanktide::ImpactImpulse {

using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

constexpr double minimumMass = 0.01;
constexpr double minimumLength = 0.001;
// The wedge needs this much closing speed for its full push.
constexpr double wedgeFullClosing = 80;
constexpr double wedgeDrivenShare = 0.2;
constexpr double wedgeDriveThrottle = 0.12;
constexpr double wedgeDeadClosing = 2;
constexpr double gripBoost = 0.2;
constexpr double tangentialShare = 0.16;
constexpr double tangentialCap = 0.65;
constexpr double tossThreshold = 38;
constexpr double tossSpan = 42;
constexpr double tossClosingCap = 150;
constexpr double tossImpulse = 390;
constexpr double gripLossPerSpeed = 410;

// The floor on the length turns a zero vector into zero instead of dividing by zero.
Vector unit(Vector v) { return v / std::max(v.length(), minimumLength); }
// The velocity that turning at omega gives a point at offset r from the centre.
Vector turnedBy(double omega, Vector r) { return {-omega * r.dy, omega * r.dx}; }

// Looked up by kind index, so the rows must keep the order of BotKind. An empty drain means that
// the charge neither weakens the strike nor is spent by it; a side spin limit of 0 shuts off the
// spin kick.
constexpr std::array<Response, BotKind::count> responses{{
    {0, 0.33, WeaponKind::drum, true, Throw::drum},  // kilnjaw
    {45, 0.42, WeaponKind::bar, true, Throw::none},  // slagbar
    {25, 0.38, WeaponKind::disk, true, Throw::none}, // keel
    {0, {}, WeaponKind::hammer, true, Throw::none},  // dropforge
    {0, {}, WeaponKind::wedge, false, Throw::none},  // wedge
    {20, 0.29, WeaponKind::disk, true, Throw::none}, // brasscap
    {35, 0.39, WeaponKind::bar, true, Throw::none},  // triarch
    {25, 0.43, WeaponKind::bar, true, Throw::none},  // redshift
    {0, 0.34, WeaponKind::drum, true, Throw::drum},  // splitjaw
    {0, 0.31, WeaponKind::drum, true, Throw::drum},  // rivet
    {0, {}, WeaponKind::wedge, false, Throw::flip},  // jackknife
    {0, {}, WeaponKind::hammer, false, Throw::none}, // mandible
    {15, 0.37, WeaponKind::disk, true, Throw::none}, // sawbridge
    {15, 0.46, WeaponKind::disk, true, Throw::none}, // compass
    {35, 0.41, WeaponKind::disk, true, Throw::none}, // razorwake
}};

} // namespace

const Response& response(BotKind kind) { return responses[kind.index()]; }

std::optional<Result> impulse(const Input& in)
{
    const Response& table = response(in.attacker.kind);
    const WeaponPose& pose = in.attacker;
    const Point o = pose.origin;
    const Vector n = in.normal;
    const Vector t{-n.dy, n.dx};
    const Vector closing = in.av - in.dv;

    const double base = CombatResponse::normalImpulse(pose.kind);
    double strength = base;
    if (pose.kind == BotKind::wedge) {
        const double c = std::max(closing.dot(unit(in.defenderAtContact - o)), 0.0);
        // Under drive the wedge keeps at least a fifth of its strength, even at no closing speed.
        // Without drive a closing speed of 2 or less is no impact. At 40 both cases give half
        // strength.
        if (in.throttle > wedgeDriveThrottle && in.workingDriveWheel) {
            strength = strength * std::clamp(c / wedgeFullClosing, wedgeDrivenShare, 1.0);
        } else {
            if (c <= wedgeDeadClosing) return std::nullopt;
            strength = strength * std::min(c / wedgeFullClosing, 1.0);
        }
    }

    // The weapon surface's velocity at the contact, from the attacker's own frame.
    const double cosine = std::cos(pose.heading), sine = std::sin(pose.heading);
    const double x = in.contact.x - o.x, y = in.contact.y - o.y;
    // Turning back by the heading and dividing by the scale takes the contact into the weapon's
    // own frame; w below undoes both.
    const Point local{(x * cosine + y * sine) / pose.scale, (y * cosine - x * sine) / pose.scale};
    const Vector surface = CombatResponse::materialVelocity(pose.kind, pose.spin, in.phaseVelocity, local);
    const Vector w =
        Vector{surface.dx * cosine - surface.dy * sine, surface.dx * sine + surface.dy * cosine} * pose.scale;
    // The part of the surface velocity along t, held within the machine's limit.
    const double kick = std::clamp(n.dx * w.dy - n.dy * w.dx, -table.sideSpinLimit, table.sideSpinLimit);

    const double ma = std::max(in.attackerMass, minimumMass);
    const double md = std::max(in.defenderMass, minimumMass);
    const double ia = in.attackerInertia, id = in.defenderInertia;
    const Vector ra = in.contact - in.attackerPosition;
    const Vector rd = in.contact - in.defenderPosition;
    // How fast the two touching points close on each other, with both machines' turning included.
    // A positive vn means they are approaching.
    const Vector v = closing + turnedBy(in.attackerTurnRate, ra) - turnedBy(in.defenderTurnRate, rd);
    const double vn = n.dot(v);
    const double vt = n.dx * v.dy - n.dy * v.dx;

    const double speed = w.length();
    // A weapon surface that barely moves counts as fully aligned, which also avoids dividing by
    // almost nothing.
    const double alignment = speed > 1 ? std::abs(n.dot(w)) / speed : 1;
    const double charge = table.chargeDrain ? in.attackCharge : 1;
    const double drive = strength * charge;
    const double boost = in.jawGrip ? gripBoost : 1.55 * alignment + 0.8;

    // The inverse of the mass felt at the contact along a unit direction; off-centre hits feel
    // lighter because part of the push goes into turning.
    auto across = [&](Vector along) {
        const double a = ra.cross(along), d = rd.cross(along);
        return 1 / ma + 1 / md + a * a / ia + d * d / id;
    };
    const double along = ra.dot(n), alongD = rd.dot(n);
    // Never negative, so a strike can't pull the machines together. Two masses of 2 hit dead
    // centre give across(n) = 1, so a vn of 20 plus a boosted drive of 30 gives a push of 50.
    const double normalShare = std::max(vn + boost * drive, 0.0) / across(n);
    // The same sum as across(t), since the cross product of an arm with t equals its dot product
    // with n.
    const double tangentialMass = 1 / ma + 1 / md + along * along / ia + alongD * alongD / id;
    const double cap = tangentialCap * normalShare;
    const double tangential = std::clamp((kick + tangentialShare * vt) / tangentialMass, -cap, cap);

    double toss = 0;
    const Vector line = unit(in.defenderPosition - in.attackerPosition);
    double tossShare = 0;
    if (table.tossesAlongLine) {
        const double c2 = closing.dot(line);
        // Closing speed adds to the shove, up to 150; moving apart takes nothing away.
        const double push =
            strength * (0.55 * alignment + 0.45) + (c2 >= 0 ? 0.4 * std::min(c2, tossClosingCap) : 0);
        // Smooth ramp from 0 to 1. At full charge a push of 38 gives no toss, 59 gives 0.5 and 80
        // or more gives 1.
        const double r = std::clamp((charge * charge * push - tossThreshold) / tossSpan, 0.0, 1.0);
        toss = r * r * (3 - 2 * r);
        tossShare = pose.scale * tossImpulse * toss / across(line);
    }

    Result result;
    const Vector p = n * normalShare + t * tangential + line * tossShare;
    result.impulse = p;
    // The attacker takes the opposite of p, hence the minus sign.
    result.attackerTurnChange = -(ra.cross(p) / ia);
    result.defenderTurnChange = rd.cross(p) / id;
    result.attackerTractionUntil = in.attackerTractionUntil;
    result.defenderTractionUntil = in.defenderTractionUntil;
    if (!in.jawGrip) {
        const double size = p.length();
        const double longest = 0.3 + 0.14 * toss;
        // Grip is lost for longer the larger the change of speed: 82 gives 0.2 s, with a ceiling
        // of 0.3 s that a full toss raises to 0.44 s. The max keeps a light strike from cutting
        // short an earlier, longer loss.
        result.attackerTractionUntil =
            std::max(in.attackerTractionUntil, in.simTime + std::min(size / ma / gripLossPerSpeed, longest));
        result.defenderTractionUntil =
            std::max(in.defenderTractionUntil, in.simTime + std::min(size / md / gripLossPerSpeed, longest));
    }
    result.toss = toss;

    const double landing = 0.58 * alignment + 0.42;
    if (table.chargeDrain) {
        // A heavier defender costs more charge. With equal masses, full alignment and a drain of
        // 0.42, the charge is multiplied by 0.58.
        result.chargeFactor = std::max(1 - landing * *table.chargeDrain * 2 * md / (md + ma), 0.0);
        result.landing = landing * (charge * charge);
    } else {
        // Strength differs from base only for the wedge, so the other machines here score by
        // alignment alone.
        result.landing = landing * strength / base;
    }
    return result;
}

} // namespace clanktide::ImpactImpulse
