#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace platform::render {

// An axis-aligned box; empty until a point is added.
struct Bounds3D {
    glm::vec3 min{0};
    glm::vec3 max{0};
    bool empty = true;

    void add(glm::vec3 point);
};

struct Vertex3D {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
};

// A run of triangles drawn with one material slot of the node holding the mesh.
struct Primitive3D {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    int materialSlot = 0;
};

// Immutable triangles shared by every clone of a model. The renderer makes its GPU buffers once per
// mesh (by `id`) and context generation.
class Mesh3D {
public:
    Mesh3D(std::vector<Vertex3D> vertices, std::vector<std::uint32_t> indices,
           std::vector<Primitive3D> primitives);

    std::uint64_t id() const { return id_; }
    const std::vector<Vertex3D>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<Primitive3D>& primitives() const { return primitives_; }
    const Bounds3D& bounds() const { return bounds_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }

private:
    std::uint64_t id_;
    std::vector<Vertex3D> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Primitive3D> primitives_;
    Bounds3D bounds_;
};

} // namespace platform::render
