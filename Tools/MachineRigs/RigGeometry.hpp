#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace machinerigs {

// Triangles of one material, in whatever frame the caller builds them.
struct Surface {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;

    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal);
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
              glm::vec3 normal); // a b c d counter-clockwise
    // Another surface moved by `transform`; a mirroring transform turns the triangles round so they
    // keep facing out.
    void append(const Surface& other, const glm::mat4& transform);
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// Counter-clockwise copy of an outline, without repeated points.
std::vector<glm::vec2> counterClockwise(std::vector<glm::vec2> outline);
// Ear-clipping triangulation of a simple counter-clockwise outline: index triples.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& outline);
// The outline moved inwards by `distance` along each corner's bisector.
std::vector<glm::vec2> inset(const std::vector<glm::vec2>& outline, float distance);
// Whether an inset copy keeps every edge of the outline pointing the same way (a thin or sharp
// outline moved in too far turns inside out).
bool insetHolds(const std::vector<glm::vec2>& outline, const std::vector<glm::vec2>& moved);
// Whether an outline is round enough to be shaded as a smooth cylinder.
bool isRound(const std::vector<glm::vec2>& outline);

// Maps outline coordinates (u, v) and the extrusion coordinate w into 3-D; `axisW` is the
// direction w grows in (the cap normal of the far end).
struct Frame {
    std::function<glm::vec3(float u, float v, float w)> point;
    glm::vec3 axisW;
};

// A prism of the outline between w0 and w1, its far edge chamfered by `bevel`; round outlines get
// smooth sides.
// The far cap goes into `farCapInto` when given (a plate's floor in another material than its walls),
// the chamfer into `bevelInto` (a worn edge).
void extrude(Surface& into, const std::vector<glm::vec2>& outline, float w0, float w1, float bevel,
             const Frame& frame, bool nearCap = true, Surface* farCapInto = nullptr,
             Surface* bevelInto = nullptr);

// The ground frame: outline (x, y) in the machine's drawing frame, w the height; 3-D (x, w, −y).
Frame groundFrame();
// A frame whose outline lies across the machine's x axis: (u, v) = (along −z from centre, up from
// centre) about `center`, w along +x.
Frame sideFrame(glm::vec3 center);

std::vector<glm::vec2> circle(glm::vec2 center, float radius, int segments);

// The part of a convex outline on the side of the line through `point` that `normal` points away
// from (normal · (p − point) ≤ 0); empty when nothing is left.
std::vector<glm::vec2> clipHalfPlane(const std::vector<glm::vec2>& outline, glm::vec2 point,
                                     glm::vec2 normal);
// The part of a convex outline inside an axis-aligned box.
std::vector<glm::vec2> clipToBox(std::vector<glm::vec2> outline, glm::vec2 lo, glm::vec2 hi);

// A low six-sided stud (a rivet or bolt head) standing on the surface at w0 around (u, v): its
// sloped flanks catch the light from every side.
void stud(Surface& into, glm::vec2 at, float radius, float w0, float height, const Frame& frame);
// A ramp of the outline on the ground frame: its top at the height `top` gives each point, its sides
// down to the ground (and, with `walls` off, the top face only).
void ramp(Surface& into, const std::vector<glm::vec2>& outline, const std::function<float(glm::vec2)>& top,
          bool walls = true);
// A flat face of the outline lying at w, facing along the frame's w axis (a painted stripe or a
// vent slot on a surface just below it).
void decal(Surface& into, const std::vector<glm::vec2>& outline, float w, const Frame& frame);

} // namespace machinerigs
