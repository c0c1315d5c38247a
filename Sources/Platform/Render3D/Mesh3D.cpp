/*
 * Numbers each mesh built from vertex lists and fits a box round its positions, so later readers
 * need no pass over the data.
 */
#include "Platform/Render3D/Mesh3D.hpp"

#include <atomic>
#include <glm/common.hpp>

namespace platform::render {

void Bounds3D::add(glm::vec3 point)
{
    if (empty) {
        min = max = point;
        empty = false;
        return;
    }
    min = glm::min(min, point);
    max = glm::max(max, point);
}

namespace {
std::uint64_t nextMeshId()
{
    // Relaxed order is enough: the atomic add alone keeps ids distinct between threads, and no
    // other data depends on it.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Mesh3D::Mesh3D(std::vector<Vertex3D> vertices, std::vector<std::uint32_t> indices,
               std::vector<Primitive3D> primitives)
    : id_(nextMeshId()), vertices_(std::move(vertices)), indices_(std::move(indices)),
      primitives_(std::move(primitives))
{
    for (const Vertex3D& v : vertices_)
        bounds_.add(v.position);
}

} // namespace platform::render
