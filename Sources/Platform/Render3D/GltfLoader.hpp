#pragma once

#include "Platform/Render3D/Material3D.hpp"
#include "Platform/Render3D/Mesh3D.hpp"
#include "Platform/Render3D/Node3D.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::render {

// Why a model file was refused; the message names the file and the reason.
class GltfError : public std::runtime_error {
public:
    GltfError(const std::string& file, const std::string& reason)
        : std::runtime_error(file + ": " + reason), reason_(reason)
    {
    }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

struct Model3D {
    Node3DPtr root;
    std::vector<std::shared_ptr<const Mesh3D>> meshes;
    std::vector<MaterialPtr> materials;
};

// Reads self-contained glTF 2.0 binaries (.glb): the default scene's node tree, triangle meshes
// with float positions and normals, and metallic-roughness material factors. Textures, cameras,
// animations and skins are ignored; a file naming any outside resource is refused, so a model
// never makes the game read another file.
namespace GltfLoader {

inline constexpr std::size_t maxFileBytes = 16u << 20;
inline constexpr std::size_t maxVertices = 1'000'000;
inline constexpr std::size_t maxNodes = 10'000;
inline constexpr int maxDepth = 64;

// Throws GltfError.
Model3D load(const std::string& path);
Model3D decode(const std::uint8_t* data, std::size_t size, const std::string& name);

} // namespace GltfLoader

} // namespace platform::render
