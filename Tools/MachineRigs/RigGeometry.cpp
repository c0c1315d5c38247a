/*
 * Turns flat outlines into triangles with normals. The outline helpers clean, triangulate, shrink
 * and clip 2-D point lists; the solid builders clean their outline with them, then map its points
 * through a frame, or straight to the ground plane, and add the result to a surface.
 * Counter-clockwise order is the shared rule, since triangulation, insetting and the outward
 * normals all depend on it. Faces do not share vertices with their neighbours, so each can carry
 * its own normals.
 */
#include "MachineRigs/RigGeometry.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>

namespace machinerigs {

// The caller's corner order is kept as the winding; the normal is stored as given and not checked
// against it.
void Surface::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal)
{
    auto first = static_cast<std::uint32_t>(positions.size());
    for (glm::vec3 p : {a, b, c}) {
        positions.push_back(p);
        normals.push_back(normal);
    }
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

void Surface::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal)
{
    auto first = static_cast<std::uint32_t>(positions.size());
    for (glm::vec3 p : {a, b, c, d}) {
        positions.push_back(p);
        normals.push_back(normal);
    }
    // Split along the diagonal from a to c, so the corners must come in order round the face.
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// The transform must be invertible for the normals to come out, and other must be a different
// surface: appending a surface to itself would lengthen the list being walked.
void Surface::append(const Surface& other, const glm::mat4& transform)
{
    auto first = static_cast<std::uint32_t>(positions.size());
    // Under uneven scale a plain transform would tilt normals off their faces. Doubling x takes
    // the direction (1, 1, 0) to (0.5, 1, 0) here, before it is made unit length again.
    glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1)));
        normals.push_back(glm::normalize(normalMatrix * other.normals[i]));
    }
    // A mirroring transform reverses the winding, so two corners are swapped to keep the front
    // faces in front.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
    for (std::size_t i = 0; i < other.indices.size(); i += 3) {
        std::uint32_t a = other.indices[i], b = other.indices[i + 1], c = other.indices[i + 2];
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {first + a, first + b, first + c});
    }
}

namespace {

// Shoelace sum, positive for counter-clockwise outlines: the unit square gives 1, and reversed it
// gives -1. Summed in double because the large products nearly cancel.
float signedArea(const std::vector<glm::vec2>& p)
{
    double area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return float(area / 2);
}

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Strict on all three sides, so a point lying on an edge does not count as inside. Expects a
// counter-clockwise triangle.
bool inside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    return cross(b - a, p - a) > 0 && cross(c - b, p - b) > 0 && cross(a - c, p - c) > 0;
}

} // namespace

// Drops repeated points, a closing copy of the first point and corners on a straight line, then
// fixes the direction. The result can have fewer than three points, so callers must check its
// size.
std::vector<glm::vec2> counterClockwise(std::vector<glm::vec2> outline)
{
    std::vector<glm::vec2> clean;
    for (glm::vec2 p : outline)
        if (clean.empty() || glm::distance(clean.back(), p) > 1e-3f) clean.push_back(p);
    while (clean.size() > 1 && glm::distance(clean.front(), clean.back()) <= 1e-3f)
        clean.pop_back();
    // Collinear points add nothing but thin triangles.
    for (std::size_t i = 0; clean.size() > 3 && i < clean.size();) {
        // Wraps at both ends. After an erase the index stays put, because the next point has moved
        // into this place and has a new neighbour. The removal stops at three points.
        glm::vec2 a = clean[(i + clean.size() - 1) % clean.size()], b = clean[i],
                  c = clean[(i + 1) % clean.size()];
        if (std::abs(cross(b - a, c - b)) < 1e-4f * glm::length(c - a))
            clean.erase(clean.begin() + long(i));
        else
            ++i;
    }
    if (signedArea(clean) < 0) std::reverse(clean.begin(), clean.end());
    return clean;
}

// Ear clipping: cuts off one convex corner at a time until three points remain. A simple outline
// of n points gives n - 2 triangles, as indices into the outline passed in. The outline must be
// counter-clockwise, or its convex corners would be taken for hollow ones.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& outline)
{
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> left(outline.size());
    for (std::uint32_t i = 0; i < left.size(); ++i)
        left[i] = i;
    std::size_t guard = 0;
    // Every round removes a point or leaves the loop, so the guard is only an upper bound.
    while (left.size() > 3 && guard++ < outline.size() * outline.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            std::uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                          ic = left[(i + 1) % left.size()];
            glm::vec2 a = outline[ia], b = outline[ib], c = outline[ic];
            // Hollow and straight corners cannot be ears.
            if (cross(b - a, c - b) <= 0) continue;
            bool empty = true;
            for (std::uint32_t j : left)
                if (j != ia && j != ib && j != ic && inside(outline[j], a, b, c)) {
                    empty = false;
                    break;
                }
            // Another point inside the triangle means the cut would cross the outline.
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            left.erase(left.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    // With fewer than three points left, the fan below adds nothing.
    if (left.size() == 3)
        out.insert(out.end(), {left[0], left[1], left[2]});
    else // not simple: a fan keeps something drawn
        for (std::size_t i = 1; i + 1 < left.size(); ++i)
            out.insert(out.end(), {left[0], left[i], left[i + 1]});
    return out;
}

// Moves each corner along its inner bisector. Points keep their count and order, which extrude()
// needs to pair the two outlines. Repeated neighbours must be gone already, since a zero-length
// edge has no direction.
std::vector<glm::vec2> inset(const std::vector<glm::vec2>& p, float distance)
{
    std::vector<glm::vec2> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        glm::vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
        glm::vec2 e1 = glm::normalize(b - a), e2 = glm::normalize(c - b);
        glm::vec2 n1{-e1.y, e1.x}, n2{-e2.y, e2.x}; // inward for counter-clockwise outlines
        glm::vec2 bisector = n1 + n2;
        float length = glm::length(bisector);
        glm::vec2 direction = length > 1e-4f ? bisector / length : n1;
        // The bisector step is lengthened so that the edges themselves move by the distance: at a
        // right angle, 1 becomes about 1.41. Very sharp corners would shoot far inward, so the
        // step is capped at 2.5 times the distance.
        float miter = std::min(distance / std::max(glm::dot(direction, n1), 0.35f), distance * 2.5f);
        out[i] = b + direction * miter;
    }
    return out;
}

// Catches an inset that went too far. An edge fails if it turns round or shrinks to a twentieth of
// its length: on a square of side 10, an inset of 1 leaves 8 and holds, while 4.9 leaves 0.2 and
// fails.
bool insetHolds(const std::vector<glm::vec2>& outline, const std::vector<glm::vec2>& moved)
{
    if (moved.size() != outline.size()) return false;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const std::size_t j = (i + 1) % outline.size();
        const glm::vec2 e = outline[j] - outline[i], f = moved[j] - moved[i];
        if (glm::dot(e, f) <= 0.05f * glm::dot(e, e)) return false;
    }
    return true;
}

bool isRound(const std::vector<glm::vec2>& outline)
{
    // Shapes with few corners keep flat faces, so a circle of 10 segments is not round here.
    if (outline.size() < 12) return false;
    glm::vec2 center(0);
    for (glm::vec2 p : outline)
        center += p;
    center /= float(outline.size());
    float lo = 1e9f, hi = 0;
    for (glm::vec2 p : outline) {
        float r = glm::distance(p, center);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return hi > 0 && lo / hi > 0.85f;
}

// Walls run from w0 up to the bevel, the chamfer leans in to w1, and the far cap closes the
// smaller outline there. The far cap and the chamfer can go to other surfaces to get their own
// material. An outline without area points or a range with w1 not above w0 adds nothing.
void extrude(Surface& into, const std::vector<glm::vec2>& rawOutline, float w0, float w1, float bevel,
             const Frame& frame, bool nearCap, Surface* farCapInto, Surface* bevelInto)
{
    Surface& chamfer = bevelInto ? *bevelInto : into;
    std::vector<glm::vec2> outline = counterClockwise(rawOutline);
    if (outline.size() < 3 || w1 <= w0) return;
    const bool round = isRound(outline);
    // Keeps over half the height as wall. With the width limit below, a bevel of 1 on a body 2
    // high and 3 wide is cut to 0.9 and then to 0.6.
    bevel = std::min(bevel, (w1 - w0) * 0.45f);
    // A bevel wider than a thin outline would turn it inside out.
    glm::vec2 lo = outline[0], hi = outline[0];
    for (glm::vec2 p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bevel = std::min(bevel, std::min(hi.x - lo.x, hi.y - lo.y) * 0.2f);
    std::vector<glm::vec2> top = outline;
    if (bevel > 0.05f) {
        top = inset(outline, bevel);
        // If the inset fails, the body falls back to a sharp edge instead of a folded cap.
        if (!insetHolds(outline, top)) top = outline, bevel = 0;
    }
    // The same 0.05 threshold decides here and at both chamfers; if they differed, a gap would
    // open between wall and cap.
    const float wSide = bevel > 0.05f ? w1 - bevel : w1;
    const std::size_t n = outline.size();
    auto P = [&](glm::vec2 q, float w) { return frame.point(q.x, q.y, w); };
    // Subtracting the mapped origin removes the frame's offset and leaves a pure direction.
    auto toWorld = [&](glm::vec2 d) {
        return glm::normalize(frame.point(d.x, d.y, 0) - frame.point(0, 0, 0));
    };

    std::vector<glm::vec2> vertexNormals(n);
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec2 a = outline[(i + n - 1) % n], b = outline[i], c = outline[(i + 1) % n];
        glm::vec2 e1 = glm::normalize(b - a), e2 = glm::normalize(c - b);
        // The average of the two outward edge normals, used only for round outlines so that light
        // runs smoothly across the corners.
        vertexNormals[i] = glm::normalize(glm::vec2(e1.y, -e1.x) + glm::vec2(e2.y, -e2.x));
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        glm::vec2 e = glm::normalize(outline[j] - outline[i]);
        glm::vec2 flat{e.y, -e.x};
        glm::vec3 axis = glm::normalize(frame.axisW);
        if (round) {
            // Smooth: per-corner normals.
            auto first = static_cast<std::uint32_t>(into.positions.size());
            glm::vec3 ni = toWorld(vertexNormals[i]), nj = toWorld(vertexNormals[j]);
            into.positions.insert(into.positions.end(), {P(outline[i], w0), P(outline[j], w0),
                                                         P(outline[j], wSide), P(outline[i], wSide)});
            into.normals.insert(into.normals.end(), {ni, nj, nj, ni});
            into.indices.insert(into.indices.end(),
                                {first, first + 1, first + 2, first, first + 2, first + 3});
            if (bevel > 0.05f) {
                glm::vec3 bi = glm::normalize(ni + axis), bj = glm::normalize(nj + axis);
                // Taken again because the chamfer may be another surface, or the same one, which
                // has just grown by four vertices.
                first = static_cast<std::uint32_t>(chamfer.positions.size());
                chamfer.positions.insert(chamfer.positions.end(), {P(outline[i], wSide), P(outline[j], wSide),
                                                                   P(top[j], w1), P(top[i], w1)});
                chamfer.normals.insert(chamfer.normals.end(), {bi, bj, bj, bi});
                chamfer.indices.insert(chamfer.indices.end(),
                                       {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        } else {
            glm::vec3 normal = toWorld(flat);
            into.quad(P(outline[i], w0), P(outline[j], w0), P(outline[j], wSide), P(outline[i], wSide),
                      normal);
            if (bevel > 0.05f)
                chamfer.quad(P(outline[i], wSide), P(outline[j], wSide), P(top[j], w1), P(top[i], w1),
                             glm::normalize(normal + axis));
        }
    }
    // The indices from the base outline also serve the inset one, since both have matching points.
    std::vector<std::uint32_t> caps = triangulate(outline);
    glm::vec3 up = glm::normalize(frame.axisW);
    for (std::size_t k = 0; k < caps.size(); k += 3) {
        (farCapInto ? *farCapInto : into)
            .triangle(P(top[caps[k]], w1), P(top[caps[k + 1]], w1), P(top[caps[k + 2]], w1), up);
        if (nearCap)
            into.triangle(P(outline[caps[k]], w0), P(outline[caps[k + 2]], w0), P(outline[caps[k + 1]], w0),
                          -up);
    }
}

// Maps (3, 5, 2) to (3, 2, -5). Negating v makes counter-clockwise outlines face up.
Frame groundFrame()
{
    return {[](float u, float v, float w) { return glm::vec3(u, w, -v); }, glm::vec3(0, 1, 0)};
}

// Lays the outline in the plane across x, with v up and w along +x, and counter-clockwise outlines
// face +x. The centre is captured by value, so the frame may outlive the caller's variable.
Frame sideFrame(glm::vec3 center)
{
    return {[center](float u, float v, float w) { return center + glm::vec3(w, v, -u); }, glm::vec3(1, 0, 0)};
}

// Starts on the +u side and runs counter-clockwise without repeating the first point.
std::vector<glm::vec2> circle(glm::vec2 center, float radius, int segments)
{
    std::vector<glm::vec2> out;
    for (int i = 0; i < segments; ++i) {
        float a = 6.28318530718f * float(i) / float(segments);
        out.push_back(center + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

// Keeps the side the normal points away from, the line included. The result is empty when fewer
// than three points remain.
std::vector<glm::vec2> clipHalfPlane(const std::vector<glm::vec2>& outline, glm::vec2 point, glm::vec2 normal)
{
    std::vector<glm::vec2> out;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const float da = glm::dot(a - point, normal), db = glm::dot(b - point, normal);
        if (da <= 0) out.push_back(a);
        // Signed distances of -1 and 3 put the crossing a quarter of the way along the edge. A
        // corner exactly on the line can come out twice; counterClockwise() later drops the
        // repeat.
        if ((da < 0) != (db < 0) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out.size() >= 3 ? out : std::vector<glm::vec2>{};
}

std::vector<glm::vec2> clipToBox(std::vector<glm::vec2> outline, glm::vec2 lo, glm::vec2 hi)
{
    // Four cuts, one per side with its normal pointing out of the box. An outline emptied by one
    // cut passes through the rest unchanged.
    outline = clipHalfPlane(outline, lo, {-1, 0});
    outline = clipHalfPlane(outline, lo, {0, -1});
    outline = clipHalfPlane(outline, hi, {1, 0});
    return clipHalfPlane(outline, hi, {0, 1});
}

void stud(Surface& into, glm::vec2 at, float radius, float w0, float height, const Frame& frame)
{
    constexpr int sides = 6;
    const glm::vec3 axis = glm::normalize(frame.axisW);
    // A six-sided bolt head that narrows to half its radius. It has no underside, so its base
    // should be sunk into what it sits on.
    std::vector<glm::vec2> base = circle(at, radius, sides), top = circle(at, radius * 0.5f, sides);
    const float w1 = w0 + height;
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        const glm::vec3 a = frame.point(base[i].x, base[i].y, w0), b = frame.point(base[j].x, base[j].y, w0),
                        c = frame.point(top[j].x, top[j].y, w1), d = frame.point(top[i].x, top[i].y, w1);
        glm::vec3 normal = glm::normalize(glm::cross(b - a, d - a));
        if (glm::dot(normal, axis) < 0) normal = -normal;
        into.quad(a, b, c, d, normal);
    }
    // A fan is enough because the hexagon is convex.
    for (int i = 1; i + 1 < sides; ++i)
        into.triangle(frame.point(top[0].x, top[0].y, w1), frame.point(top[i].x, top[i].y, w1),
                      frame.point(top[i + 1].x, top[i + 1].y, w1), axis);
}

// Covers a ground outline with triangles whose corner heights come from top(). Heights are sampled
// at the outline's corners only, so a curve between them is drawn flat.
void ramp(Surface& into, const std::vector<glm::vec2>& rawOutline, const std::function<float(glm::vec2)>& top,
          bool walls)
{
    const std::vector<glm::vec2> outline = counterClockwise(rawOutline);
    if (outline.size() < 3) return;
    auto at = [&](glm::vec2 p) { return glm::vec3(p.x, top(p), -p.y); };
    const std::vector<std::uint32_t> caps = triangulate(outline);
    for (std::size_t k = 0; k < caps.size(); k += 3) {
        const glm::vec3 a = at(outline[caps[k]]), b = at(outline[caps[k + 1]]), c = at(outline[caps[k + 2]]);
        glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        if (normal.y < 0) normal = -normal;
        into.triangle(a, b, c, normal);
    }
    if (!walls) return;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const glm::vec2 e = glm::normalize(q - p);
        // Walls start at 0.3 above the ground. The outward direction (e.y, -e.x) of the plan
        // becomes (e.y, 0, e.x), as y turns into -z.
        into.quad({p.x, 0.3f, -p.y}, {q.x, 0.3f, -q.y}, at(q), at(p), glm::vec3(e.y, 0, e.x));
    }
}

// A flat, one-sided mark without thickness, so callers lift w slightly off the face beneath it to
// keep the two from sharing a plane.
void decal(Surface& into, const std::vector<glm::vec2>& rawOutline, float w, const Frame& frame)
{
    const std::vector<glm::vec2> outline = counterClockwise(rawOutline);
    if (outline.size() < 3) return;
    const glm::vec3 axis = glm::normalize(frame.axisW);
    const std::vector<std::uint32_t> caps = triangulate(outline);
    for (std::size_t k = 0; k < caps.size(); k += 3) {
        const glm::vec3 a = frame.point(outline[caps[k]].x, outline[caps[k]].y, w),
                        b = frame.point(outline[caps[k + 1]].x, outline[caps[k + 1]].y, w),
                        c = frame.point(outline[caps[k + 2]].x, outline[caps[k + 2]].y, w);
        // Back faces are not drawn: the face turns towards the side it faces.
        if (glm::dot(glm::cross(b - a, c - a), axis) < 0)
            into.triangle(a, c, b, axis);
        else
            into.triangle(a, b, c, axis);
    }
}

} // namespace machinerigs
