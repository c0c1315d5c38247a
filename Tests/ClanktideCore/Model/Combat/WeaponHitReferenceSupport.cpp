/*
 * Marches a weapon's step from pose a to pose b against a defender going from c to d, and reports
 * the first sample at which the two overlap. referenceSweep bounds how far material can move
 * during the step, measures the gap at the current fraction with boundaryDistance, and advances by
 * a share of what that gap allows. stepCuts rejects hopeless steps first, and test turns an
 * overlap into a WeaponContact, against either damage targets or bare hulls. No state survives a
 * call. Results are compared for exact equality with WeaponHit::sweepContact, so even the order of
 * floating-point operations matters here.
 */
#include "WeaponHitReferenceSupport.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace clanktide::reference {

namespace {

using platform::geometry::Point;

// Brings a heading difference into −π to π, so 6.0 becomes about −0.283. It takes one pass per
// turn, so headings must be finite and of moderate size.
double wrapped(double delta)
{
    while (delta > std::numbers::pi)
        delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi)
        delta += 2 * std::numbers::pi;
    return delta;
}

// A committed weapon may be live at either end, because its window can open or close inside the
// step. For other weapons the end pose alone decides.
bool stepCuts(const WeaponPose& a, const WeaponPose& b)
{
    if (a.kind != b.kind) return false;
    if (!WeaponHit::committed(a.kind)) return b.live;
    // Equal phases pass, so a stroke weapon held at one phase can still cut; a falling phase rules
    // the step out.
    return b.spin >= a.spin && (a.live || b.live);
}

// Shapes are in the defender's own frame and are placed here, while the weapon material must
// already be in arena coordinates. Without targets, both ids of the contact stay empty.
std::optional<WeaponContact> test(const PolygonList& material, const PolygonList& shapes,
                                  const std::vector<DamageMaterial>* targets, const WeaponPose& defender,
                                  double f)
{
    if (targets) return WeaponHit::contact(material, *targets, defender, f);
    const PolygonList h = BotMaterial::world(shapes, defender);
    if (const std::optional<Point> point = WeaponHit::contact(material, h))
        return WeaponContact{*point, f, WeaponHit::inwardNormal(*point, defender), {}, {}, defender};
    return std::nullopt;
}

} // namespace

double segmentDistance(Point q, Point a, Point b)
{
    const auto e = b - a;
    const double l2 = e.dot(e);
    // A segment of zero length gives t = 0, which measures to its single point instead of dividing
    // by zero. For q (5, 3) and a segment from (0, 0) to (4, 0), t is 1.25, is clamped to 1, and
    // the distance is √10.
    double t = l2 == 0 ? 0 : (q - a).dot(e) / l2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Point p = a + e * t;
    return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
}

// The closest points of two separate polygons include a vertex of one of them, hence the two
// passes. Overlap is not noticed: a polygon inside another still gets the distance between the
// outlines. An empty polygon gives DBL_MAX.
double boundaryDistance(const Polygon& p, const Polygon& q)
{
    double best = DBL_MAX;
    for (int pass = 0; pass < 2; ++pass) {
        const Polygon& from = pass == 0 ? p : q;
        const Polygon& to = pass == 0 ? q : p;
        for (Point v : from)
            for (std::size_t i = 0; i < to.size(); ++i)
                best = std::min(best, segmentDistance(v, to[i], to[(i + 1) % to.size()]));
    }
    return best;
}

std::optional<WeaponContact> referenceSweep(const WeaponPose& a, const WeaponPose& b, const WeaponPose& c,
                                            const WeaponPose& d, const std::vector<DamageMaterial>* targets,
                                            const PolygonList* occlusion)
{
    if (!stepCuts(a, b)) return std::nullopt;
    const BotKind kind = a.kind;
    const auto [rw, kw] = BotMaterial::weaponBounds(kind);
    const double rd = targets ? ComponentMaterial::radius(*targets) : BotMaterial::hullRadius(d.kind);
    const double sa = std::max(a.scale, b.scale), sd = std::max(c.scale, d.scale);
    const double ta = std::abs(wrapped(b.heading - a.heading)), td = std::abs(wrapped(d.heading - c.heading));
    // An upper limit on the relative travel over the whole step, adding growth, translation,
    // turning and spin as if they all pulled the same way. Overstating it costs samples;
    // understating it could let the march jump over a contact.
    const double bound = rw * std::abs(b.scale - a.scale) + rd * std::abs(d.scale - c.scale) +
                         (b.origin - a.origin).length() + (d.origin - c.origin).length() + sa * rw * ta +
                         sd * rd * td + sa * std::abs(b.spin - a.spin) * kw;
    const bool fixed = b.spin == a.spin;
    const PolygonList m =
        fixed ? BotMaterial::exposedMaterial(BotMaterial::weapon(kind, a.spin), kind, occlusion)
              : PolygonList{};
    PolygonList shapes;
    if (targets) {
        for (const DamageMaterial& t : *targets)
            shapes.push_back(t.polygon);
    } else {
        shapes = BotMaterial::hulls(d.kind, BotMaterial::HullSet::body);
    }

    double f0 = 0, f1 = 1;
    const bool startLive = WeaponHit::active(kind, a.spin);
    // When exactly one end is inside the window, 40 halvings find the crossing. The bound that is
    // kept is the one last seen live, so the sweep starts or stops just inside the window. If both
    // ends agree, the full step is marched and each sample checks its own phase.
    if (WeaponHit::committed(kind) && b.spin > a.spin && startLive != WeaponHit::active(kind, b.spin)) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            const bool live = WeaponHit::active(kind, a.spin + (b.spin - a.spin) * mid);
            if (startLive) {
                (live ? lo : hi) = mid;
            } else {
                (live ? hi : lo) = mid;
            }
        }
        if (startLive) {
            f1 = lo;
        } else {
            f0 = hi;
        }
    }

    if (!(bound < 1e-5)) {
        double f = f0;
        // At the smallest advance of 2.5e-4 a full step takes about 4000 samples, so 4096 leaves
        // room to reach f1.
        for (int iteration = 0; iteration < 4096; ++iteration) {
            WeaponPose af{
                kind,
                {a.origin.x + (b.origin.x - a.origin.x) * f, a.origin.y + (b.origin.y - a.origin.y) * f},
                a.heading + f * wrapped(b.heading - a.heading),
                a.spin + f * (b.spin - a.spin),
                false,
                a.scale + (b.scale - a.scale) * f};
            af.live = WeaponHit::active(kind, af.spin);
            const WeaponPose df = WeaponHit::interpolate(c, d, f);
            const PolygonList h = BotMaterial::world(shapes, df);
            PolygonList w, rawPlaced, t;
            if (fixed) {
                w = BotMaterial::world(m, af);
            } else {
                const PolygonList raw = BotMaterial::weapon(kind, af.spin);
                rawPlaced = BotMaterial::world(raw, af);
                // Collects the unclipped pieces that overlap the defender, so that occlusion is
                // worked out for those alone. The break keeps a piece that meets several shapes
                // from being added twice.
                for (std::size_t i = 0; i < raw.size(); ++i) {
                    for (const Polygon& hp : h) {
                        if (ContactGeometry::contact(rawPlaced[i], hp)) {
                            t.push_back(raw[i]);
                            break;
                        }
                    }
                }
                w = BotMaterial::world(BotMaterial::exposedMaterial(t, kind, occlusion), af);
            }
            if (af.live)
                if (std::optional<WeaponContact> hit = test(w, shapes, targets, df, f)) return hit;
            // Tested after the contact check, so that the last fraction of the window is sampled
            // too.
            if (f >= f1) return std::nullopt;
            if (fixed && w.empty()) return std::nullopt;
            double v = DBL_MAX;
            if (!fixed) {
                // An overlapping piece may be hidden by occlusion and so give no hit. Its outline
                // distance says nothing about when the exposed part arrives, so the march creeps.
                if (!t.empty()) {
                    v = 0;
                } else {
                    for (const Polygon& r : rawPlaced)
                        for (const Polygon& hp : h)
                            v = std::min(v, boundaryDistance(r, hp));
                }
            } else {
                // Overlap without a hit is possible while the weapon is not live. It counts as no
                // gap, since the outlines of deeply overlapping shapes can lie far apart.
                for (const Polygon& wp : w)
                    for (const Polygon& hp : h)
                        v = std::min(
                            v, !af.live && ContactGeometry::contact(wp, hp) ? 0.0 : boundaryDistance(wp, hp));
            }
            // With a gap of 1 and a bound of 2.5, f grows by 0.8 × 1 / 2.5 = 0.32. Touching shapes
            // advance by 2.5e-4, and f stops at f1.
            f = std::min(f + std::max(std::min(0.8 * v / bound, f1 - f), 2.5e-4), f1);
        }
    }
    // Steps with almost no movement skip the march and get this single test at f1.
    const WeaponPose af = WeaponHit::interpolate(a, b, f1);
    if (!af.live || !WeaponHit::active(kind, af.spin)) return std::nullopt;
    const WeaponPose df = WeaponHit::interpolate(c, d, f1);
    const PolygonList w = BotMaterial::world(
        BotMaterial::exposedMaterial(BotMaterial::weapon(kind, af.spin), kind, occlusion), af);
    return test(w, shapes, targets, df, f1);
}

} // namespace clanktide::reference
