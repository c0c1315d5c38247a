/*
 * Decodes the bytes as a model or an environment map, then walks the whole result for values that
 * would break drawing. A decoder's own typed error ends the check early once its text is seen to
 * name the file, while other exceptions escape to the caller as failures. The model walk is
 * recursive and shares one node count across all branches.
 */
#include "FuzzCheck.hpp"

#include "Platform/Render3D/EnvironmentMap.hpp"
#include "Platform/Render3D/GltfLoader.hpp"

#include <cmath>
#include <functional>

// Any bytes as a machine's model or as its lighting environment: a typed error naming the file, or
// a model and a light the renderer can use as they are.

namespace fuzz {

using namespace platform::render;

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void checkModelFile(std::span<const std::uint8_t> bytes)
{
    Model3D model;
    try {
        model = GltfLoader::decode(bytes.data(), bytes.size(), "fuzz.glb");
    } catch (const GltfError& error) {
        expect(std::string(error.what()).find("fuzz.glb") != std::string::npos, "an error names the file");
        return;
    }
    expect(model.root != nullptr, "a model has a root");
    std::size_t nodes = 0;
    // A std::function, so that the lambda can call itself through the captured name. The bounds
    // are tested before descending, which also ends the walk if the nodes form a cycle.
    std::function<void(const Node3D&, int)> walk = [&](const Node3D& node, int depth) {
        // The root is at depth 0 and may come on top of the loader's limit, hence the extra one
        // here and in the node count.
        expect(depth <= GltfLoader::maxDepth + 1, "the hierarchy is no deeper than its bound");
        expect(++nodes <= GltfLoader::maxNodes + 1, "a model has no more nodes than its bound");
        expect(finite(node.position) && finite(node.euler) && finite(node.scale), "transforms are finite");
        if (node.mesh) {
            const Mesh3D& mesh = *node.mesh;
            for (std::uint32_t index : mesh.indices())
                expect(index < mesh.vertices().size(), "every index names a vertex");
            for (const Vertex3D& v : mesh.vertices())
                expect(finite(v.position) && finite(v.normal), "vertices are finite");
            // The start is widened before adding: in 32 bits, 4294967295 + 2 would wrap to 1 and
            // pass.
            for (const Primitive3D& run : mesh.primitives())
                expect(std::size_t(run.firstIndex) + run.indexCount <= mesh.indices().size(),
                       "runs lie within the indices");
        }
        for (const Node3DPtr& child : node.children()) {
            expect(child->parent() == &node, "a child knows its parent");
            walk(*child, depth + 1);
        }
    };
    walk(*model.root, 0);
}

void checkEnvironmentFile(std::span<const std::uint8_t> bytes)
{
    std::shared_ptr<const EnvironmentMap> map;
    try {
        map = EnvironmentMap::decode(bytes.data(), bytes.size(), "fuzz.hdr");
    } catch (const EnvironmentError& error) {
        expect(std::string(error.what()).find("fuzz.hdr") != std::string::npos, "an error names the file");
        return;
    }
    // Only finiteness is asked of these, since spherical harmonic coefficients can rightly be
    // negative, unlike the texels below.
    for (const glm::vec3& c : map->irradianceSH())
        expect(finite(c), "the diffuse light is finite");
    for (int level = 0; level < EnvironmentMap::specularLevels; ++level)
        for (const glm::vec3& t : map->specular(level).texels)
            expect(finite(t) && t.x >= 0 && t.y >= 0 && t.z >= 0,
                   "the specular light is finite and not negative");
}

} // namespace fuzz
