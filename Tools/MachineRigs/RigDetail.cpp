#include "MachineRigs/Builder.hpp"

// What catches the light on a rig: armour plates with their seams and rivets, bolts, posts, the
// hardware's own marks and the discs that turn about x.

namespace machinerigs::building {

void Builder::slab(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points,
                   Slab s, bool bottom)
{
    extrude(surface(nodeIndex, materialKey), points, s.bottom, s.top, s.bevel, groundFrame(), bottom);
}

void Builder::studAt(int nodeIndex, glm::vec2 at, float top, float radius)
{
    stud(surface(nodeIndex, "bolt"), at, radius, top - 0.05f, 0.75f, groundFrame());
}

void Builder::stripe(int nodeIndex, const std::string& materialKey, const std::vector<glm::vec2>& points,
                     float top)
{
    decal(surface(nodeIndex, materialKey), points, top + 0.03f, groundFrame());
}

// An armour plate as the factory builds it: riveted edge strips and centre panels split by
// seams, each with its own chamfer, over a dark floor that shows in the seams.
void Builder::armor(int n, const std::string& key, const std::vector<glm::vec2>& raw, Slab s)
{
    const std::vector<glm::vec2> shape = counterClockwise(raw);
    const Extent e = extentOf(shape);
    const glm::vec2 size = e.size();
    if (shape.size() < 3 || size.x < 16 || size.y < 16) {
        slab(n, key, shape, s);
        return;
    }
    constexpr float seam = 0.45f, depth = 0.8f;
    // Dark paint wears through to bare steel along the plate edges, as the drawing's dark plates do.
    const RigMaterial& paint = *std::find_if(model_.materials.begin(), model_.materials.end(),
                                             [&](const RigMaterial& m) { return m.key == key; });
    const bool worn = glm::dot(paint.baseColor, glm::vec3(0.2126f, 0.7152f, 0.0722f)) < 0.05f;
    // The plate's walls in its own paint; its floor, dark, shows only in the seams.
    extrude(surface(n, key), shape, s.bottom, s.top - depth, 0, groundFrame(), false, &surface(n, "seam"));

    std::vector<std::pair<glm::vec2, glm::vec2>> cells, strips;
    if (isRound(shape)) {
        // Two half shells across the middle, rivets round the rim.
        const float cy = e.center().y;
        cells = {{e.lo, {e.hi.x, cy}}, {{e.lo.x, cy}, e.hi}};
    } else {
        const float strip = size.x >= 34 ? std::clamp(size.x * 0.17f, 6.0f, 10.0f) : 0.0f;
        const float x0 = e.lo.x + strip, x1 = e.hi.x - strip;
        if (strip > 0) {
            strips = {{e.lo, {x0, e.hi.y}}, {{x1, e.lo.y}, e.hi}};
            cells = strips;
        }
        const int rows = std::clamp(int(size.y / 22 + 0.5f), 1, 3);
        for (int r = 0; r < rows; ++r)
            cells.push_back({{x0, e.lo.y + size.y * float(r) / float(rows)},
                             {x1, e.lo.y + size.y * float(r + 1) / float(rows)}});
    }
    for (const auto& [lo, hi] : cells) {
        std::vector<glm::vec2> panel = clipToBox(shape, lo, hi);
        if (panel.size() < 3) continue;
        panel = counterClockwise(panel);
        if (panel.size() < 3) continue;
        const Extent pe = extentOf(panel);
        if (pe.size().x < 2 * seam + 1 || pe.size().y < 2 * seam + 1) continue;
        const std::vector<glm::vec2> face = inset(panel, seam);
        if (!insetHolds(panel, face)) continue; // a sliver: the floor shows there
        extrude(surface(n, key), face, s.top - depth - 1.6f, s.top, s.bevel, groundFrame(), false, nullptr,
                worn ? &surface(n, "worn-edge") : nullptr);
    }
    if (isRound(shape)) {
        const float r = std::min(size.x, size.y) / 2 - 3.2f;
        for (int k = 0; k < 8; ++k) {
            const float a = 2 * pi * (float(k) + 0.5f) / 8;
            studAt(n, e.center() + r * glm::vec2(std::cos(a), std::sin(a)), s.top);
        }
    }
    for (const auto& [lo, hi] : strips) {
        const float x = (lo.x + hi.x) / 2, length = hi.y - lo.y - 7;
        const int count = std::max(2, int(length / 7.5f) + 1);
        const std::vector<glm::vec2> within = inset(shape, 2.4f);
        for (int k = 0; k < count; ++k) {
            const glm::vec2 at{x, lo.y + 3.5f + length * float(k) / float(count - 1)};
            if (contains(within, at)) studAt(n, at, s.top);
        }
    }
}

float Builder::boxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi)
{
    return glm::length(glm::max(glm::max(lo - p, p - hi), glm::vec2(0)));
}

// The height that clears every open wheel within `reach` of `center`.
float Builder::clearance(float reach, glm::vec2 center) const
{
    float need = 0;
    for (const OpenWheel& w : open_)
        if (boxDistance(center, w.lo, w.hi) < reach) need = std::max(need, w.top);
    return need;
}

// The height that clears every open wheel a box overlaps by more than a sliver.
float Builder::overWheel(const Extent& e) const
{
    float need = 0;
    for (const OpenWheel& w : open_) {
        const glm::vec2 overlap = glm::min(e.hi, w.hi) - glm::max(e.lo, w.lo);
        if (overlap.x > 1 && overlap.y > 1) need = std::max(need, w.top);
    }
    return need;
}

float Builder::sweepOf(const BotPartSpec& part)
{
    float reach = 0;
    for (const Polygon& p : part.polygons)
        for (const auto& q : p)
            reach = std::max(reach, float(std::hypot(q.x, q.y)));
    return reach;
}

// A round dark post from the deck up to what stands on it.
void Builder::post(int n, glm::vec2 at, float from, float to, float radius)
{
    if (to - from < 0.5f) return;
    slab(n, "dark-steel", circle(at, radius, 10), {from - 0.5f, to, 0}, false);
}

// The drawing's bolts at a plate's corners, 4 in from its box, where they lie on the plate.
void Builder::cornerBolts(int n, const std::vector<glm::vec2>& raw, float top)
{
    const std::vector<glm::vec2> shape = counterClockwise(raw);
    const Extent e = extentOf(shape);
    if (e.size().x <= 12 || e.size().y <= 12) return;
    for (float x : {e.lo.x + 4, e.hi.x - 4})
        for (float y : {e.lo.y + 4, e.hi.y - 4})
            if (contains(shape, {x, y})) studAt(n, {x, y}, top, 1.4f);
}

bool Builder::contains(const std::vector<glm::vec2>& convex, glm::vec2 p)
{
    for (std::size_t i = 0; i < convex.size(); ++i) {
        const glm::vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}

// The hardware's own marks: bolts on bars and hubs, a chrome rod on actuators, pale tips on jaws.
void Builder::hardwareDetail(int n, const BotPartSpec& part, const std::vector<glm::vec2>& shape, Slab s)
{
    const auto face = clanktide::FactoryArmor::material(part);
    if (!face) return;
    const Extent e = extentOf(shape);
    const glm::vec2 c = e.center(), size = e.size();
    const bool alongX = size.x >= size.y;
    switch (*face) {
    case Hardware::bar:
        for (float t : {-0.3f, 0.3f})
            studAt(n, c + (alongX ? glm::vec2(t * size.x, 0) : glm::vec2(0, t * size.y)), s.top, 1.3f);
        break;
    case Hardware::hub: {
        const float r = std::min(size.x, size.y) / 2;
        stripe(n, "bore", circle(c, std::max(r * 0.3f, 1.0f), 8), s.top);
        if (r >= 5)
            for (int k = 0; k < 5; ++k) {
                const float a = 2 * pi * float(k) / 5 + 0.3f;
                studAt(n, c + r * 0.62f * glm::vec2(std::cos(a), std::sin(a)), s.top,
                       std::min(1.1f, r * 0.16f));
            }
        break;
    }
    case Hardware::actuator: {
        const float half = std::min(size.x, size.y) * 0.16f;
        const glm::vec2 lo = alongX ? glm::vec2(e.lo.x + 1, c.y - half) : glm::vec2(c.x - half, e.lo.y + 1);
        const glm::vec2 hi = alongX ? glm::vec2(e.hi.x - 1, c.y + half) : glm::vec2(c.x + half, e.hi.y - 1);
        const std::vector<glm::vec2> rod = clipToBox(counterClockwise(shape), lo, hi);
        if (rod.size() >= 3)
            slab(n, look("chrome", "chrome", Palette::toothStreak(), 1.0f, 0.15f), rod,
                 {s.top - 0.5f, s.top + 0.6f, 0.4f}, false);
        break;
    }
    case Hardware::jaw: {
        // The outer quarter of the jaw, away from its pivot.
        const glm::vec2 pivot(float(part.pivot.x), float(part.pivot.y));
        glm::vec2 tip = shape[0];
        for (glm::vec2 p : shape)
            if (glm::distance(p, pivot) > glm::distance(tip, pivot)) tip = p;
        const glm::vec2 along = glm::normalize(tip - pivot);
        const float reach = glm::distance(tip, pivot);
        const auto edge = clipHalfPlane(counterClockwise(shape), pivot + along * reach * 0.72f, -along);
        if (edge.size() >= 3) slab(n, "cutting-edge", edge, {s.top - 0.4f, s.top + 0.35f, 0.5f}, false);
        break;
    }
    default:
        break;
    }
}

// A disc (or bar) turning about the machine's x axis, centred at `center` (3-D).
void Builder::discAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                         float width, int segments)
{
    extrude(surface(nodeIndex, materialKey), circle({0, 0}, radius, segments), -width / 2, width / 2, 0,
            sideFrame(center));
}

void Builder::teethAboutX(int nodeIndex, const std::string& materialKey, glm::vec3 center, float radius,
                          float width, int count, float length)
{
    for (int k = 0; k < count; ++k) {
        float a = 2 * pi * float(k) / float(count);
        glm::vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
        std::vector<glm::vec2> tooth{
            dir * (radius - 0.5f) - side * 1.2f, dir * (radius + length) - side * 0.5f,
            dir * (radius + length) + side * 0.5f, dir * (radius - 0.5f) + side * 1.2f};
        extrude(surface(nodeIndex, materialKey), tooth, -width / 2 - 0.2f, width / 2 + 0.2f, 0,
                sideFrame(center));
    }
}

// A raised weld seam along a line of the drawing.
void Builder::weld(glm::vec2 from, glm::vec2 to, float top)
{
    const glm::vec2 along = glm::normalize(to - from), side{-along.y * 0.8f, along.x * 0.8f};
    slab(0, look("weld", "weld", Color::rgb8(152, 138, 119), 0.6f, 0.55f),
         {from - side, to - side, to + side, from + side}, {top - 0.4f, top + 0.5f, 0.4f}, false);
}

} // namespace machinerigs::building
