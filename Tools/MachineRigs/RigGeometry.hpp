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
    void append(const Surface& other, const glm::mat4& transform);
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// Counter-clockwise copy of an outline, without repeated points.
std::vector<glm::vec2> counterClockwise(std::vector<glm::vec2> outline);
// Ear-clipping triangulation of a simple counter-clockwise outline: index triples.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& outline);
// The outline moved inwards by `distance` along each corner's bisector.
std::vector<glm::vec2> inset(const std::vector<glm::vec2>& outline, float distance);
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
void extrude(Surface& into, const std::vector<glm::vec2>& outline, float w0, float w1, float bevel,
             const Frame& frame, bool nearCap = true);

// The ground frame: outline (x, y) in the machine's drawing frame, w the height; 3-D (x, w, −y).
Frame groundFrame();
// A frame whose outline lies across the machine's x axis: (u, v) = (along −z from centre, up from
// centre) about `center`, w along +x.
Frame sideFrame(glm::vec3 center);

std::vector<glm::vec2> circle(glm::vec2 center, float radius, int segments);

} // namespace machinerigs
