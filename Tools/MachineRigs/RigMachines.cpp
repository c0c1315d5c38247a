#include "MachineRigs/Builder.hpp"

// The machines themselves: a blueprint machine part by part as its drawing lays them, and the legacy
// five from their collision hulls, weapons and shared outlines.

namespace machinerigs::building {

// The part whose armour panel wears the machine's own texture in the drawing.
std::string Builder::primaryArmor(BotKind kind, const BotBlueprint& blueprint)
{
    if (kind == BotKind::brasscap) return "cap";
    for (const BotPartSpec& part : blueprint.parts())
        if (part.role == BotPartRole::armor) return part.id;
    return {};
}

void Builder::buildBlueprint(const BotBlueprint& blueprint)
{
    const BotMechanism mechanism = blueprint.mechanism();
    const std::string primary = primaryArmor(kind_, blueprint);
    std::optional<int> bladeY, carriage, jawLeft, jawRight, flip;
    const bool vertical =
        mechanism == BotMechanism::verticalFlywheel || mechanism == BotMechanism::verticalBeater;

    // The vertical spinner: one disc or beater about x, shaped from its weapon outlines.
    if (vertical) {
        Extent extent;
        float top = 0;
        for (const BotPartSpec& part : blueprint.parts())
            if (part.role == BotPartRole::weapon) {
                for (const Polygon& p : part.polygonsAt(0))
                    extent.add(outline(p));
                top = std::max(top, slabFor(part.role, part.zPosition).top);
            }
        const glm::vec2 c = extent.center();
        const glm::vec2 size = extent.size();
        const bool disc = mechanism == BotMechanism::verticalFlywheel;
        const float radius = size.y / 2;
        const glm::vec3 axle(c.x, std::max(radius + 0.8f, top - radius), -c.y);
        const int n = node(disc ? "BladeDisc" : "BladeBeater", primaryNode_, axle);
        // The disc or beater in its own metal; its inserts are the cutting edges.
        std::string weapon = "cutting-edge";
        for (const BotPartSpec& part : blueprint.parts())
            if (part.role == BotPartRole::weapon && part.material != BotPartMaterial::cuttingEdge) {
                weapon = partMaterial(part, false);
                break;
            }
        if (disc) {
            discAboutX(n, weapon, axle, radius - 1.0f, size.x, 24);
            for (float side : {-1.0f, 1.0f})
                discAboutX(n, "hub", axle + glm::vec3(side * (size.x / 2 + 0.5f), 0, 0), radius * 0.35f, 1.0f,
                           10);
            teethAboutX(n, "cutting-edge", axle, radius - 1.0f, size.x * 0.6f, 3, 1.6f);
        } else {
            std::vector<glm::vec2> bar{{-radius, -1.8f}, {radius, -1.8f}, {radius, 1.8f}, {-radius, 1.8f}};
            extrude(surface(n, weapon), bar, -size.x / 2, size.x / 2, 0, sideFrame(axle));
            for (float end : {-1.0f, 1.0f}) {
                std::vector<glm::vec2> insert{{end * radius - 1.6f, -2.3f},
                                              {end * radius + 1.6f, -2.3f},
                                              {end * radius + 1.6f, 2.3f},
                                              {end * radius - 1.6f, 2.3f}};
                extrude(surface(n, "cutting-edge"), insert, -size.x / 2 - 0.3f, size.x / 2 + 0.3f, 0,
                        sideFrame(axle));
            }
            discAboutX(n, "hub", axle, 2.2f, size.x + 3.0f, 10);
        }
    }

    // Wheels the drawing lays under the armour (covered ones, and those whose axle lies under a
    // plate) stay under it: the whole stack stands over them.
    float armorTop = 1e9f, lift = 0;
    std::vector<std::vector<glm::vec2>> plates;
    open_.clear();
    auto& open = open_;
    for (const BotPartSpec& part : blueprint.parts())
        if (part.role == BotPartRole::armor) {
            armorTop = std::min(armorTop, slabFor(part.role, part.zPosition).top);
            for (const Polygon& p : part.polygonsAt(0))
                plates.push_back(inset(counterClockwise(outline(p)), -0.5f));
        }
    for (const auto& wheel : blueprint.wheels()) {
        const glm::vec2 c(float(wheel.center.x), float(wheel.center.y));
        const bool under = wheel.style == clanktide::BotWheelStyle::covered ||
                           std::any_of(plates.begin(), plates.end(), [&](auto& p) { return contains(p, c); });
        if (under)
            lift = std::max(lift, float(wheel.size.height) + 1.2f - armorTop);
        else
            open.push_back({c - glm::vec2(wheel.size.width, wheel.size.height) * 0.5f,
                            c + glm::vec2(wheel.size.width, wheel.size.height) * 0.5f,
                            float(wheel.size.height) + 0.6f});
    }
    // The spinner sweeps over the open wheels it reaches at a height that clears them, as the
    // drawing shows it above them; its fixed hub rises with it.
    float spinLift = 0, spinZ = 1e9f;
    glm::vec2 spinPivot(0);
    for (const BotPartSpec& part : blueprint.parts())
        if (part.motion.kind() == BotPartMotion::Kind::spin) {
            spinPivot = {float(part.pivot.x), float(part.pivot.y)};
            spinZ = std::min(spinZ, float(part.zPosition));
            const float bottom = slabFor(part.role, part.zPosition).bottom + lift;
            spinLift = std::max(spinLift, clearance(sweepOf(part), spinPivot) - bottom);
        }

    if (spinLift > 1)
        post(primaryNode_, spinPivot, armorTop + lift,
             slabFor(BotPartRole::weapon, spinZ).bottom + lift + spinLift, 3.2f);

    for (const BotPartSpec& part : blueprint.parts()) {
        const BotPartMotion::Kind motion = part.motion.kind();
        Slab s = slabFor(part.role, part.zPosition);
        s.top += lift;
        if (part.role != BotPartRole::armor) s.bottom += lift;
        if (vertical && part.role == BotPartRole::weapon) continue;
        const bool withSpinner = motion == BotPartMotion::Kind::spin ||
                                 (part.role == BotPartRole::hub && part.zPosition >= spinZ &&
                                  float(part.pivot.x) == spinPivot.x && float(part.pivot.y) == spinPivot.y);
        float raise = withSpinner ? spinLift : 0;
        bool onPost = false;
        // Only what the drawing shows of the part: a part its armour hides needs no post.
        const PolygonList atRest = part.polygonsAt(0);
        const bool shown = std::any_of(atRest.begin(), atRest.end(), [&](const Polygon& p) {
            return !uncovered(blueprint, part, outline(p)).empty();
        });
        glm::vec2 postAt(0);
        if ((motion == BotPartMotion::Kind::fixed || motion == BotPartMotion::Kind::swing) &&
            part.role != BotPartRole::armor && !withSpinner && shown) {
            // A part the drawing lays over an open wheel stands on a post above it.
            Extent e;
            for (const Polygon& p : part.polygonsAt(0))
                e.add(outline(p));
            raise = std::max(raise, overWheel(e) - s.bottom);
            onPost = raise > 1;
            // The post stands under the part's own outline: at its pivot when that lies on it.
            postAt = {float(part.pivot.x), float(part.pivot.y)};
            if (!(e.lo.x - 1 <= postAt.x && postAt.x <= e.hi.x + 1 && e.lo.y - 1 <= postAt.y &&
                  postAt.y <= e.hi.y + 1))
                postAt = e.center();
        }
        const float postFoot = armorTop + lift;
        if (raise > 0) s.top += raise, s.bottom += raise;
        const std::string materialKey = partMaterial(part, part.id == primary);

        int target = -1;
        PolygonList polygons = part.polygonsAt(0);
        const glm::vec3 pivot3(float(part.pivot.x), 0, float(-part.pivot.y));
        if (motion == BotPartMotion::Kind::spin) {
            if (!bladeY) bladeY = node("BladeY", primaryNode_, pivot3);
            target = *bladeY;
        } else if (motion == BotPartMotion::Kind::lift && mechanism == BotMechanism::liftingPlate) {
            if (!flip) {
                // Hinged at the plate's rear edge; the hinge frame faces backwards so the
                // flipper's negative tilt lifts the front.
                Extent e;
                for (const Polygon& p : polygons)
                    e.add(outline(p));
                int hinge = node("__hinge", primaryNode_, {e.center().x, s.bottom, -e.lo.y});
                model_.nodes[hinge].rotationY = pi;
                flip = node("Flip", hinge);
            }
            target = *flip;
        } else if (motion == BotPartMotion::Kind::swing && mechanism == BotMechanism::closingJaws) {
            std::optional<int>& jaw = part.pivot.x < 0 ? jawLeft : jawRight;
            if (!jaw) {
                // Mirrored, so the contract's turn closes the jaw as the 2-D drawing does.
                int mount = node(part.pivot.x < 0 ? "__jaw-left" : "__jaw-right", primaryNode_, pivot3);
                model_.nodes[mount].scale = {-1, 1, 1};
                jaw = node(part.pivot.x < 0 ? "JawLeft" : "JawRight", mount);
            }
            target = *jaw;
        } else if (mechanism == BotMechanism::sweepingSaws &&
                   (motion == BotPartMotion::Kind::swing || motion == BotPartMotion::Kind::orbit)) {
            if (!carriage) carriage = node("Carriage", primaryNode_, pivot3);
            if (motion == BotPartMotion::Kind::swing) {
                // The carriage's own angle includes the rest angle: built unturned.
                polygons.clear();
                for (const Polygon& p : part.polygons) {
                    Polygon placed;
                    for (const auto& q : p)
                        placed.push_back({q.x + part.pivot.x, q.y + part.pivot.y});
                    polygons.push_back(placed);
                }
                target = *carriage;
            } else {
                const auto& orbit = std::get<BotPartMotion::Orbit>(part.motion.value);
                const bool left = orbit.offset.x < 0;
                const glm::vec2 center(float(part.pivot.x + orbit.offset.x),
                                       float(part.pivot.y + orbit.offset.y));
                if (part.role == BotPartRole::weapon && part.isDamaging)
                    continue; // teeth: made with the disc
                float radius = 0;
                for (const Polygon& p : part.polygons)
                    for (const auto& q : p)
                        radius = std::max(radius, float(std::hypot(q.x, q.y)));
                // The saw lies flat, as the drawing shows it, and spins in its plane: its
                // mount turns the blade's x axis upright, so the blade's turn about x is a turn
                // about the vertical.
                const glm::vec3 at(center.x, 0, -center.y);
                const int mount = node(left ? "__saw-left" : "__saw-right", *carriage, at - pivot3);
                model_.nodes[mount].rotationZ = pi / 2;
                const int blade = node(left ? "BladeXLeft" : "BladeXRight", mount);
                const Slab disc{s.top - 1.6f, s.top, 0.5f};
                slab(blade, materialKey, circle(center, radius, 24), disc);
                for (const BotPartSpec& teeth : blueprint.parts())
                    if (teeth.isDamaging && teeth.motion.kind() == BotPartMotion::Kind::orbit &&
                        (std::get<BotPartMotion::Orbit>(teeth.motion.value).offset.x < 0) == left)
                        for (const Polygon& p : teeth.polygons) {
                            std::vector<glm::vec2> tooth = outline(p);
                            for (glm::vec2& q : tooth)
                                q += center;
                            slab(blade, "cutting-edge", tooth, {disc.bottom + 0.2f, disc.top - 0.2f, 0.3f});
                        }
                slab(blade, "hub", circle(center, radius * 0.32f, 10),
                     {disc.top - 0.5f, disc.top + 1.0f, 0.5f});
                for (int k = 0; k < 4; ++k) {
                    const float a = pi / 2 * float(k) + pi / 4;
                    studAt(blade, center + radius * 0.62f * glm::vec2(std::cos(a), std::sin(a)), disc.top,
                           0.9f);
                }
                continue;
            }
        }
        if (onPost) post(target >= 0 ? target : ownerNode(part.id, 0), postAt, postFoot, s.bottom, 1.8f);
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            const int into = target >= 0 ? target : ownerNode(part.id, int(i));
            const std::vector<glm::vec2> shape = outline(polygons[i]);
            if (part.role == BotPartRole::armor) {
                armor(into, materialKey, shape, s);
                cornerBolts(into, shape, s.top);
            } else {
                for (const auto& piece : uncovered(blueprint, part, shape))
                    slab(into, materialKey, piece, s, target >= 0);
            }
            hardwareDetail(into, part, shape, s);
        }
    }
}

// How high a part's own layers reach in the drawing: an armour panel lies 0.4 above its part, a
// hardware face 0.3, the lit plate 0.1.
double Builder::drawnTop(const BotPartSpec& part)
{
    if (part.role == BotPartRole::armor) return part.zPosition + 0.4;
    return part.zPosition + (clanktide::FactoryArmor::material(part) ? 0.3 : 0.1);
}

// What of an inlay's or a frame's outline the drawing shows: the layers of a part just below
// cover it wherever they reach (the armour over rails, a plate's face over its inlay).
std::vector<std::vector<glm::vec2>> Builder::uncovered(const BotBlueprint& blueprint, const BotPartSpec& part,
                                                       const std::vector<glm::vec2>& shape)
{
    std::vector<std::vector<glm::vec2>> pieces{counterClockwise(shape)};
    if (part.role != BotPartRole::accent && part.role != BotPartRole::frame) return pieces;
    for (const BotPartSpec& cover : blueprint.parts()) {
        // Only a part that moves with it covers it for good.
        if (&cover == &part || drawnTop(cover) <= drawnTop(part) || cover.role == BotPartRole::hub ||
            cover.motion.kind() != part.motion.kind() || cover.pivot.x != part.pivot.x ||
            cover.pivot.y != part.pivot.y)
            continue;
        for (const Polygon& p : cover.polygonsAt(0)) {
            const std::vector<glm::vec2> c = counterClockwise(outline(p));
            std::vector<std::vector<glm::vec2>> left;
            for (const auto& piece : pieces) {
                // The piece outside the convex cover: outside edge i, inside every edge before it.
                std::vector<glm::vec2> rest = piece;
                for (std::size_t k = 0; k < c.size() && rest.size() >= 3; ++k) {
                    const glm::vec2 a = c[k], b = c[(k + 1) % c.size()];
                    const glm::vec2 outward{b.y - a.y, a.x - b.x};
                    const auto outside = clipHalfPlane(rest, a, -outward);
                    if (outside.size() >= 3) left.push_back(outside);
                    rest = clipHalfPlane(rest, a, outward);
                }
            }
            pieces = std::move(left);
        }
    }
    return pieces;
}

// A legacy weapon turning about one point: the point and direction from two phases.
std::optional<glm::vec2> Builder::turnPivot()
{
    const PolygonList a = clanktide::BotMaterial::weapon(kind_, 0),
                      b = clanktide::BotMaterial::weapon(kind_, 0.5);
    if (a.empty() || b.empty() || a[0].size() < 2) return std::nullopt;
    glm::dvec2 p0(a[0][0].x, a[0][0].y), p1(a[0][1].x, a[0][1].y);
    glm::dvec2 q0(b[0][0].x, b[0][0].y), q1(b[0][1].x, b[0][1].y);
    double angle = std::atan2(q1.y - q0.y, q1.x - q0.x) - std::atan2(p1.y - p0.y, p1.x - p0.x);
    if (std::abs(std::remainder(angle, 2 * 3.141592653589793)) < 1e-3) return std::nullopt;
    // (I − R) c = q0 − R p0
    double cs = std::cos(angle), sn = std::sin(angle);
    glm::dvec2 rhs(q0.x - (cs * p0.x - sn * p0.y), q0.y - (sn * p0.x + cs * p0.y));
    double m00 = 1 - cs, m01 = sn, m10 = -sn, m11 = 1 - cs;
    double det = m00 * m11 - m01 * m10;
    if (std::abs(det) < 1e-9) return std::nullopt;
    return glm::vec2(float((rhs.x * m11 - m01 * rhs.y) / det), float((m00 * rhs.y - m10 * rhs.x) / det));
}

void Builder::buildLegacy()
{
    // Wedge's body stops where its lip begins.
    const PolygonList& hulls = clanktide::BotMaterial::hulls(
        kind_, kind_ == BotKind::wedge ? clanktide::BotMaterial::HullSet::occlusion
                                       : clanktide::BotMaterial::HullSet::body);
    const std::string tooth = look("tooth", "cutting-edge", Palette::tooth().darkened(0.82), 0.95f, 0.25f);
    const std::string lipSteel = look("lip", "steel", Palette::tooth().darkened(0.9), 0.5f, 0.4f);
    // The hull stands over the wheels it covers in the drawing.
    const std::vector<glm::vec2> hull = counterClockwise(outline(hulls[0]));
    float lift = 0;
    for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels())
        if (contains(hull, {float(wheel.center.x), float(wheel.center.y)}))
            lift = std::max(lift, 2 * float(wheel.rollingRadius) + 1.2f - 10.5f);
    const Slab body{1.5f, 10.5f + lift, 1.2f};
    armor(0, "paint", hull, body);
    const PolygonList weapon = clanktide::BotMaterial::weapon(kind_, 0);
    const std::string primary = clanktide::BotDamageGeometry::of(kind_).primary().id;
    switch (kind_) {
    case BotKind::kilnjaw: {
        weld({0, -28}, {0, 8}, body.top);
        for (glm::vec2 at : {glm::vec2(-10, -8), glm::vec2(10, -18), glm::vec2(-8, 6)})
            studAt(0, at, body.top, 1.7f);
        // The side pods stand above the hull, vented across.
        for (std::size_t i = 1; i < hulls.size(); ++i) {
            const std::vector<glm::vec2> pod = outline(hulls[i]);
            const Slab high{1.5f, body.top + 2, 1.2f};
            armor(0, "paint", pod, high);
            const Extent e = extentOf(pod);
            for (int k = 0; k < 6; ++k) {
                const float y = e.lo.y + e.size().y * (0.3f + 0.08f * float(k));
                stripe(0, "bore", box({e.lo.x + 4, y}, {e.hi.x - 4, y + 1.3f}), high.top);
            }
        }
        // The drum: a copper barrel about x between the pods, its teeth on the front.
        Extent teeth;
        for (const Polygon& p : weapon)
            teeth.add(outline(p));
        const float radius = 8.0f, centerY = 44.0f;
        const glm::vec3 axle(0, radius + 0.6f + lift * 0.5f, -centerY);
        const int drum = node("BladeDrum", primaryNode_, axle);
        discAboutX(drum, hardware(Hardware::drum), axle, radius, 23.0f, 16);
        for (float x : {-6.4f, 5.6f})
            discAboutX(drum, "dark-steel", axle + glm::vec3(x + 0.4f, 0, 0), radius + 0.25f, 0.9f, 16);
        for (float x : {-11.8f, 11.8f})
            discAboutX(drum, "hub", axle + glm::vec3(x, 0, 0), radius - 0.6f, 1.0f, 12);
        for (const Polygon& p : weapon) {
            const Extent t = extentOf(outline(p));
            const glm::vec3 c(t.center().x, axle.y, axle.z);
            const float reach = t.hi.y - centerY;
            std::vector<glm::vec2> profile{
                {-1.2f, radius - 1}, {1.2f, radius - 1}, {0.6f, reach}, {-0.6f, reach}};
            // Side-frame u runs along −z: the tooth stands on the drum's front, level with the axle.
            for (glm::vec2& q : profile)
                q = {q.y, q.x};
            extrude(surface(drum, tooth), profile, -t.size().x / 2, t.size().x / 2, 0.3f, sideFrame(c));
        }
        break;
    }
    case BotKind::slagbar:
    case BotKind::keel:
    case BotKind::dropforge: {
        const glm::vec2 pivot = turnPivot().value_or(glm::vec2(0));
        const bool hammer = kind_ == BotKind::dropforge;
        const int n = node(hammer ? "Hammer" : "BladeY", primaryNode_, {pivot.x, 0, -pivot.y});
        if (kind_ == BotKind::slagbar) {
            weld({-14, 8}, {-14, 23}, body.top);
            for (glm::vec2 at :
                 {glm::vec2(-10, 16), glm::vec2(12, 16), glm::vec2(-10, -18), glm::vec2(12, -18)})
                studAt(0, at, body.top, 1.7f);
            // The bar sweeps over the wheels: it turns on a mast above them.
            float reach = 0;
            for (const Polygon& p : weapon)
                for (const auto& q : p)
                    reach = std::max(reach, glm::distance(glm::vec2(float(q.x), float(q.y)), pivot));
            float clear = 0;
            for (const auto& wheel : clanktide::BotDriveGeometry::of(kind_).wheels()) {
                const glm::vec2 c(float(wheel.center.x), float(wheel.center.y));
                const float r = float(wheel.rollingRadius);
                if (boxDistance(pivot, c - glm::vec2(r), c + glm::vec2(r)) < reach)
                    clear = std::max(clear, 2 * r + 0.6f);
            }
            const float up = std::max(0.0f, clear - 10.0f - lift);
            post(primaryNode_, pivot, body.top, 10.0f + lift + up, 3.2f);
            const Slab bar{10.0f + lift + up, 13.0f + lift + up, 0.8f};
            slab(n, hardware(Hardware::bar), outline(weapon[0]), bar);
            for (float x : {-20.0f, 20.0f})
                studAt(n, {x, 0}, bar.top, 1.4f);
            for (std::size_t i = 1; i < weapon.size(); ++i)
                slab(n, tooth, outline(weapon[i]), {bar.bottom + 0.4f, bar.top - 0.4f, 0.6f});
            slab(n, "hub", circle(pivot, 4.8f, 16), {bar.top - 1.0f, bar.top + 1.2f, 0.6f});
            stripe(n, "bore", circle(pivot, 1.8f, 8), bar.top + 1.2f);
        } else if (kind_ == BotKind::keel) {
            const glm::vec2 disk(float(clanktide::KeelShape::diskCenter.x),
                                 float(clanktide::KeelShape::diskCenter.y));
            slab(n, hardware(Hardware::saw), circle(disk, 14, 24), {10.0f + lift, 11.6f + lift, 0.5f});
            for (const Polygon& p : weapon)
                slab(n, "cutting-edge", outline(p), {10.2f + lift, 12.0f + lift, 0.4f});
            slab(n, "dark-steel", circle(disk, 3, 10), {11.6f + lift, 13.0f + lift, 0.5f});
        } else {
            // The hammer: the ram from its pivot, the die on its end with a hazard stripe.
            const Slab die{11.0f + lift, 14.0f + lift, 0.8f};
            slab(n, hardware(Hardware::actuator), box({-3, 28}, {3, 44}),
                 {die.bottom - 0.5f, die.top - 1.2f, 0.5f});
            slab(n, hardware(Hardware::die), outline(weapon[0]), die);
            stripe(n, look("hazard", "hazard", Palette::hazardYellow(), 0.1f, 0.5f), box({-6, 42}, {-4, 54}),
                   die.top);
            slab(n, "hub", circle({0, 28}, 3.5f, 12), {die.top - 2.0f, die.top + 0.6f, 0.7f});
        }
        break;
    }
    case BotKind::wedge: {
        const int lip = node(underscored(primary), 0);
        // The lip slopes from the body's front edge down to the ground.
        const float rear = 7.0f, front = 1.0f;
        auto height = [&](glm::vec2 p) { return front + (rear - front) * (30 - p.y) / 14; };
        for (const Polygon& p : weapon)
            ramp(surface(lip, lipSteel), outline(p), height);
        const std::string hazard = look("hazard", "hazard", Palette::hazardYellow(), 0.1f, 0.5f);
        for (float x : {-22.0f, 22.0f}) {
            std::vector<glm::vec2> mark = box({x - 4, 26}, {x + 4, 28});
            ramp(
                surface(lip, hazard), mark, [&](glm::vec2 p) { return height(p) + 0.06f; }, false);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace machinerigs::building
