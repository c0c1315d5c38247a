/*
 * Turns the bytes of a binary glTF file into a Model3D, or throws GltfError when something cannot
 * be accepted. load fetches the bytes; decode checks the header, searches the JSON for uri keys,
 * and only then lets tinygltf parse the data. Reader copies geometry out of the parsed buffers
 * with bounds checks. Materials, meshes and nodes are built in that order, because each refers to
 * earlier ones by index. The tree is linked last, from the scene's roots down, so nodes the scene
 * does not reach are left out.
 */
#include "Platform/Render3D/GltfLoader.hpp"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <cstring>
#include <fstream>

namespace platform::render::GltfLoader {

namespace {

// tinygltf calls these in place of its own file access, so parsing works from memory alone; the
// read and write refusals give their reason through err.
bool refuseExists(const std::string&, void*) { return false; }
std::string keepPath(const std::string& path, void*) { return path; }
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*)
{
    if (err) *err = "outside files are not read";
    return false;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err) *err = "no files are written";
    return false;
}
// Reporting success lets a file with embedded pictures load for its geometry; false would make
// tinygltf fail the whole parse.
bool refuseImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*)
{
    return true; // textures are ignored, not decoded
}

// Built low byte first, as glTF stores it, so neither the alignment of p nor the machine's byte
// order matters. The caller must have checked that four bytes are there.
std::uint32_t readU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Searches at every depth, so a uri inside extras or an extension counts too. The value is not
// looked at: an embedded data: uri is refused as well.
bool namesUri(const nlohmann::json& j)
{
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() == "uri" || namesUri(it.value())) return true;
    } else if (j.is_array()) {
        for (const auto& e : j)
            if (namesUri(e)) return true;
    }
    return false;
}

struct Reader {
    const tinygltf::Model& model;
    const std::string& file;

    [[noreturn]] void fail(const std::string& reason) const { throw GltfError(file, reason); }

    // The bytes of one element of an accessor, after checking the whole accessor lies in its buffer.
    struct View {
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        std::size_t count = 0;
    };

    // Follows accessor to buffer view to buffer, checking each index before using it, so callers
    // may read count elements at base + i * stride without bounds checks of their own.
    View view(int index, int wantType, std::initializer_list<int> componentTypes, const char* what) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
            fail(std::string(what) + " accessor out of range");
        const tinygltf::Accessor& a = model.accessors[index];
        if (a.sparse.isSparse) fail(std::string(what) + " accessor is sparse");
        if (a.type != wantType) fail(std::string(what) + " accessor has the wrong type");
        bool known = false;
        for (int c : componentTypes)
            known |= a.componentType == c;
        if (!known) fail(std::string(what) + " accessor has the wrong component type");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
            fail(std::string(what) + " buffer view out of range");
        const tinygltf::BufferView& bv = model.bufferViews[a.bufferView];
        if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size())
            fail("buffer out of range");
        const tinygltf::Buffer& buffer = model.buffers[bv.buffer];
        // The offset is compared first so that the subtraction cannot wrap below zero; the
        // accessor check below keeps the same order.
        if (bv.byteOffset > buffer.data.size() || bv.byteLength > buffer.data.size() - bv.byteOffset)
            fail("buffer view out of range");
        std::size_t componentSize = tinygltf::GetComponentSizeInBytes(a.componentType);
        std::size_t elementSize = componentSize * tinygltf::GetNumComponentsInType(a.type);
        // A stride of 0 means tightly packed, 12 bytes for a float vec3; a larger one steps over
        // interleaved data.
        std::size_t stride = bv.byteStride ? bv.byteStride : elementSize;
        if (stride < elementSize) fail(std::string(what) + " stride too small");
        // With no elements, count - 1 below would wrap. The null base is not read, as callers loop
        // count times.
        if (a.count == 0) return {nullptr, stride, 0};
        if (a.count > maxVertices * 3) fail(std::string(what) + " accessor too long");
        // The last element needs its own bytes, not a full stride: three float vec3s at stride 24
        // need 24 * 2 + 12 = 60 bytes, not 72.
        std::size_t need = stride * (a.count - 1) + elementSize;
        if (a.byteOffset > bv.byteLength || need > bv.byteLength - a.byteOffset)
            fail(std::string(what) + " accessor out of range");
        return {buffer.data.data() + bv.byteOffset + a.byteOffset, stride, a.count};
    }

    std::vector<glm::vec3> vec3s(int index, const char* what) const
    {
        View v = view(index, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what);
        std::vector<glm::vec3> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            // The bytes may not be aligned for float, hence a copy instead of a cast.
            std::memcpy(&out[i], v.base + i * v.stride, sizeof(glm::vec3));
            if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y) || !std::isfinite(out[i].z))
                fail(std::string("non-finite ") + what);
        }
        return out;
    }

    // Widens 1-, 2- or 4-byte indices to 32 bits. Each is checked against the vertex count here,
    // because decode indexes positions and normals with them directly.
    std::vector<std::uint32_t> indices(int index, std::size_t vertexCount) const
    {
        View v = view(index, TINYGLTF_TYPE_SCALAR,
                      {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                      "index");
        int type = model.accessors[index].componentType;
        std::vector<std::uint32_t> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            const std::uint8_t* p = v.base + i * v.stride;
            std::uint32_t value = 0;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
                value = *p;
            else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
                value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
            else
                value = readU32(p);
            if (value >= vertexCount) fail("an index is past the last vertex");
            out[i] = value;
        }
        return out;
    }
};

// The angles are for R = Rx · Ry · Rz, the order eulerRotation rebuilds, so the two must change
// together. A quarter turn about x gives (π/2, 0, 0).
glm::vec3 eulerOf(const glm::quat& q)
{
    float x = 0, y = 0, z = 0;
    glm::extractEulerAngleXYZ(glm::mat4_cast(q), x, y, z);
    return {x, y, z};
}

} // namespace

Model3D decode(const std::uint8_t* data, std::size_t size, const std::string& file)
{
    // Both size checks come before any read: the upper one lets size fit the cast to unsigned
    // below, the lower one covers the 20 header bytes and keeps size - 20 from wrapping.
    if (size > maxFileBytes) throw GltfError(file, "file larger than 16 MB");
    if (size < 20) throw GltfError(file, "truncated header");
    if (std::memcmp(data, "glTF", 4) != 0) throw GltfError(file, "not a glTF binary");
    if (readU32(data + 4) != 2) throw GltfError(file, "glTF version is not 2");
    if (readU32(data + 8) != size) throw GltfError(file, "length does not match the file");
    std::uint32_t jsonLength = readU32(data + 12);
    if (readU32(data + 16) != 0x4E4F534Au || jsonLength > size - 20) throw GltfError(file, "bad JSON chunk");
    nlohmann::json json = nlohmann::json::parse(data + 20, data + 20 + jsonLength, nullptr, false);
    if (json.is_discarded() || !json.is_object()) throw GltfError(file, "bad JSON chunk");
    if (namesUri(json)) throw GltfError(file, "names an outside resource (uri)");

    tinygltf::TinyGLTF context;
    context.SetFsCallbacks({refuseExists, keepPath, refuseRead, refuseWrite, nullptr});
    context.SetImageLoader(refuseImage, nullptr);
    context.SetStoreOriginalJSONForExtrasAndExtensions(false);
    tinygltf::Model model;
    std::string err, warn;
    if (!context.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned>(size), ""))
        throw GltfError(file, err.empty() ? "unreadable" : err);
    Reader reader{model, file};

    if (model.nodes.size() > maxNodes) reader.fail("more than 10,000 nodes");

    Model3D out;
    for (const tinygltf::Material& m : model.materials) {
        auto material = std::make_shared<Material3D>();
        material->name = m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() >= 3)
            material->baseColor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                   float(pbr.baseColorFactor[2])};
        // Non-finite factors are replaced before clamp, which would let NaN through.
        material->metallic =
            std::isfinite(pbr.metallicFactor) ? std::clamp(float(pbr.metallicFactor), 0.0f, 1.0f) : 0;
        material->roughness =
            std::isfinite(pbr.roughnessFactor) ? std::clamp(float(pbr.roughnessFactor), 0.0f, 1.0f) : 1;
        // One NaN or infinite channel makes the sum non-finite, so a single test covers all three.
        if (!std::isfinite(material->baseColor.x + material->baseColor.y + material->baseColor.z))
            material->baseColor = glm::vec3(0.8f);
        out.materials.push_back(std::move(material));
    }
    // Shared by every primitive without a material, so a change to it shows on all of them; it is
    // not listed in out.materials.
    auto fallback = std::make_shared<Material3D>();

    // Meshes: every primitive one run of one vertex list; the node's material list follows the runs.
    std::vector<std::vector<MaterialPtr>> meshMaterials;
    // Counted over all meshes, so the limit holds for the whole file and vertex numbers fit 32
    // bits.
    std::size_t totalVertices = 0;
    for (const tinygltf::Mesh& m : model.meshes) {
        std::vector<Vertex3D> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<Primitive3D> primitives;
        std::vector<MaterialPtr> materials;
        for (const tinygltf::Primitive& p : m.primitives) {
            // An unset mode (-1) is taken as triangles. Points, lines, strips and fans are skipped
            // and take no material slot.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
            auto position = p.attributes.find("POSITION");
            if (position == p.attributes.end()) reader.fail("a primitive has no POSITION");
            std::vector<glm::vec3> positions = reader.vec3s(position->second, "POSITION");
            totalVertices += positions.size();
            if (totalVertices > maxVertices) reader.fail("more than 1,000,000 vertices");
            std::vector<std::uint32_t> local;
            if (p.indices >= 0)
                local = reader.indices(p.indices, positions.size());
            else
                for (std::uint32_t i = 0; i < positions.size(); ++i)
                    local.push_back(i);
            // Drops a trailing partial triangle, which the normal loop below would read past: 7
            // indices become 6.
            local.resize(local.size() / 3 * 3);
            std::vector<glm::vec3> normals;
            auto normal = p.attributes.find("NORMAL");
            if (normal != p.attributes.end()) {
                normals = reader.vec3s(normal->second, "NORMAL");
                if (normals.size() != positions.size()) reader.fail("NORMAL and POSITION differ in count");
            } else {
                normals.assign(positions.size(), glm::vec3(0));
                for (std::size_t i = 0; i < local.size(); i += 3) {
                    glm::vec3 a = positions[local[i]], b = positions[local[i + 1]],
                              c = positions[local[i + 2]];
                    // The cross product's length is twice the triangle's area, so large triangles
                    // weigh more in a shared vertex's normal. Corners (0,0,0), (2,0,0), (0,2,0)
                    // give (0,0,4); a degenerate triangle adds nothing.
                    glm::vec3 n = glm::cross(b - a, c - a);
                    normals[local[i]] += n;
                    normals[local[i + 1]] += n;
                    normals[local[i + 2]] += n;
                }
            }
            // These offsets must be taken before the primitive is appended. Its indices count from
            // its own first vertex: after a primitive of 4 vertices, local index 2 becomes 6.
            auto first = static_cast<std::uint32_t>(vertices.size());
            Primitive3D run{static_cast<std::uint32_t>(indices.size()),
                            static_cast<std::uint32_t>(local.size()), static_cast<int>(materials.size())};
            for (std::size_t i = 0; i < positions.size(); ++i) {
                glm::vec3 n = normals[i];
                // A normal of zero length, as for a vertex in no triangle, becomes +y instead of
                // dividing into NaN.
                float length = glm::length(n);
                vertices.push_back({positions[i], std::isfinite(length) && length > 1e-12f
                                                      ? n / length
                                                      : glm::vec3(0, 1, 0)});
            }
            for (std::uint32_t i : local)
                indices.push_back(first + i);
            primitives.push_back(run);
            bool valid = p.material >= 0 && static_cast<std::size_t>(p.material) < out.materials.size();
            // A negative index means no material and gets the fallback; an index past the list is
            // an error.
            if (p.material >= 0 && !valid) reader.fail("material out of range");
            materials.push_back(valid ? out.materials[p.material] : fallback);
        }
        out.meshes.push_back(
            std::make_shared<const Mesh3D>(std::move(vertices), std::move(indices), std::move(primitives)));
        meshMaterials.push_back(std::move(materials));
    }

    // Nodes: each referenced at most once, no cycles, no deeper than 64.
    std::vector<int> parents(model.nodes.size(), -2); // -2: not reached yet
    std::vector<Node3DPtr> nodes(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        auto node = Node3D::make(n.name);
        // glTF lists the matrix column by column, as glm stores it, so the 16 numbers copy
        // straight across. A matrix takes precedence over separate translation, rotation and
        // scale.
        if (n.matrix.size() == 16) {
            glm::mat4 m(1.0f);
            for (int k = 0; k < 16; ++k)
                glm::value_ptr(m)[k] = float(n.matrix[k]);
            glm::vec3 scale, translation, skew;
            glm::vec4 perspective;
            glm::quat rotation;
            if (!glm::decompose(m, scale, rotation, translation, skew, perspective))
                reader.fail("a node matrix cannot be decomposed");
            // Position, Euler angles and scale cannot hold skew or perspective, so a matrix with
            // more than rounding error of either is refused.
            if (glm::length(skew) > 1e-4f || glm::length(perspective - glm::vec4(0, 0, 0, 1)) > 1e-4f)
                reader.fail("a node matrix has shear");
            node->position = translation;
            node->scale = scale;
            node->euler = eulerOf(rotation);
        } else {
            if (n.translation.size() == 3)
                node->position = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
            if (n.scale.size() == 3) node->scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
            // glTF orders a quaternion x, y, z, w, while this constructor takes w first.
            if (n.rotation.size() == 4)
                node->euler = eulerOf(glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                                               float(n.rotation[1]), float(n.rotation[2]))));
        }
        // A number finite as a double can overflow as a float: 1e300 becomes infinity.
        for (float v : {node->position.x, node->position.y, node->position.z, node->scale.x, node->scale.y,
                        node->scale.z, node->euler.x, node->euler.y, node->euler.z})
            if (!std::isfinite(v)) reader.fail("a node transform is not finite");
        if (n.mesh >= 0) {
            if (static_cast<std::size_t>(n.mesh) >= out.meshes.size()) reader.fail("mesh out of range");
            node->mesh = out.meshes[n.mesh];
            node->materials = meshMaterials[n.mesh];
        }
        nodes[i] = std::move(node);
    }
    // Checked for all nodes, in the scene or not. With one parent at most, links form trees or
    // closed rings; a ring has no parentless node, so the walk below cannot enter one.
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (int child : model.nodes[i].children) {
            if (child < 0 || static_cast<std::size_t>(child) >= nodes.size())
                reader.fail("child node out of range");
            if (parents[child] != -2) reader.fail("a node is referenced twice");
            parents[child] = static_cast<int>(i);
        }

    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    out.root = Node3D::make();
    // Without a scene the result has a bare root, though meshes and materials are still filled.
    if (model.scenes.empty()) return out;
    if (static_cast<std::size_t>(sceneIndex) >= model.scenes.size())
        reader.fail("default scene out of range");
    std::vector<bool> placed(nodes.size(), false);
    // Scene roots start at depth 1, and stopping past maxDepth bounds the recursion. The placed
    // test also catches a root listed twice in the scene, which would otherwise be walked again.
    std::function<void(int, Node3D&, int)> attach = [&](int index, Node3D& parent, int depth) {
        if (depth > maxDepth) reader.fail("hierarchy deeper than 64");
        if (placed[index]) reader.fail("a node cycle");
        placed[index] = true;
        parent.addChild(nodes[index]);
        for (int child : model.nodes[index].children)
            attach(child, *nodes[index], depth + 1);
    };
    for (int index : model.scenes[sceneIndex].nodes) {
        if (index < 0 || static_cast<std::size_t>(index) >= nodes.size())
            reader.fail("scene node out of range");
        if (parents[index] != -2) reader.fail("a scene root is also a child");
        attach(index, *out.root, 1);
    }
    return out;
}

Model3D load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GltfError(path, "cannot open");
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure. The size is tested before the buffer is allocated; an empty file
    // goes on to decode, which refuses it as truncated.
    std::streamoff length = in.tellg();
    if (length < 0) throw GltfError(path, "cannot read");
    if (static_cast<std::size_t>(length) > maxFileBytes) throw GltfError(path, "file larger than 16 MB");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (!in) throw GltfError(path, "cannot read");
    return decode(bytes.data(), bytes.size(), path);
}

} // namespace platform::render::GltfLoader
