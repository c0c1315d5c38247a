/*
 * Serialises a rig into one binary glTF: a header, a JSON chunk and a chunk of raw vertex and
 * index data. encodeGlb first walks the surfaces, filling the binary buffer while it writes the
 * views and accessors that point into it, then writes the nodes, then the materials, and joins the
 * pieces last because the JSON states the buffer's final size. Everything refers to everything
 * else by index, so nodes and materials keep the model's order, and meshOf carries mesh indices
 * from the first walk to the second.
 */
#include "MachineRigs/GlbWriter.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace machinerigs {

namespace {

// Seven significant digits keep the JSON short; values under 1e-9 in size, negative zero included,
// come out as a plain 0.
std::string number(double value)
{
    if (std::abs(value) < 1e-9) value = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// Escapes quotes and backslashes only, so a name must hold no control characters, which JSON
// forbids raw.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Fills up to a multiple of four, the alignment glTF asks of chunks; an aligned size gains
// nothing, 37 grows to 40.
void pad(std::vector<std::uint8_t>& bytes, std::uint8_t with)
{
    while (bytes.size() % 4)
        bytes.push_back(with);
}

// Copies memory as it lies, in the host's byte order, while glTF data is little-endian.
template <typename T> void put(std::vector<std::uint8_t>& bytes, const T* data, std::size_t count)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count * sizeof(T));
}

// Lowest byte first on any host: 0x46546C67 becomes 67 6C 54 46, which reads "glTF".
void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> encodeGlb(const RigModel& model)
{
    std::vector<std::uint8_t> bin;
    std::string views, accessors, meshes, nodes;
    int viewCount = 0, accessorCount = 0, meshCount = 0;

    // Pads before taking the offset, so each view starts aligned and its byteLength leaves the
    // padding out. The index returned is the one before the increment, which is the view's place
    // in the JSON array.
    auto addView = [&](const void* data, std::size_t bytes, int target) {
        pad(bin, 0);
        std::size_t offset = bin.size();
        put(bin, static_cast<const std::uint8_t*>(data), bytes);
        if (viewCount) views += ",";
        views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(bytes) + ",\"target\":" + std::to_string(target) + "}";
        return viewCount++;
    };
    auto addAccessor = [&](int view, int componentType, std::size_t count, const char* type,
                           const std::string& extra) {
        if (accessorCount) accessors += ",";
        accessors += "{\"bufferView\":" + std::to_string(view) +
                     ",\"componentType\":" + std::to_string(componentType) +
                     ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}";
        return accessorCount++;
    };

    // Stays -1 for a node without geometry, which then gets no mesh entry below.
    std::vector<int> meshOf(model.nodes.size(), -1);
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const RigNode& node = model.nodes[n];
        if (node.surfaces.empty()) continue;
        // Surfaces are held in the model's space at rest, but a viewer applies the node transforms
        // again, so the geometry is first taken back into the node's own space. A scale of zero on
        // the way up would leave no inverse.
        const glm::mat4 toLocal = glm::inverse(model.restWorld(int(n)));
        std::string primitives;
        for (const auto& [materialKey, built] : node.surfaces) {
            if (built.indices.empty()) continue;
            Surface local;
            local.append(built, toLocal);
            // The box starts from a real vertex, so a surface with indices must have positions
            // too.
            glm::vec3 lo = local.positions[0], hi = local.positions[0];
            for (glm::vec3 p : local.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // An unknown key falls back to material 0; among equal keys the last one wins.
            int material = 0;
            for (std::size_t m = 0; m < model.materials.size(); ++m)
                if (model.materials[m].key == materialKey) material = int(m);
            int pv = addView(local.positions.data(), local.positions.size() * sizeof(glm::vec3), 34962);
            // glTF requires min and max on POSITION accessors; normals and indices go without.
            int pa =
                addAccessor(pv, 5126, local.positions.size(), "VEC3",
                            ",\"min\":[" + number(lo.x) + "," + number(lo.y) + "," + number(lo.z) +
                                "],\"max\":[" + number(hi.x) + "," + number(hi.y) + "," + number(hi.z) + "]");
            int nv = addView(local.normals.data(), local.normals.size() * sizeof(glm::vec3), 34962);
            int na = addAccessor(nv, 5126, local.normals.size(), "VEC3", "");
            int iv = addView(local.indices.data(), local.indices.size() * sizeof(std::uint32_t), 34963);
            int ia = addAccessor(iv, 5125, local.indices.size(), "SCALAR", "");
            if (!primitives.empty()) primitives += ",";
            primitives += "{\"attributes\":{\"POSITION\":" + std::to_string(pa) +
                          ",\"NORMAL\":" + std::to_string(na) + "},\"indices\":" + std::to_string(ia) +
                          ",\"material\":" + std::to_string(material) + "}";
        }
        // glTF allows no mesh without primitives, so a node whose surfaces are all empty keeps its
        // -1.
        if (primitives.empty()) continue;
        if (meshCount) meshes += ",";
        meshes += "{\"primitives\":[" + primitives + "]}";
        meshOf[n] = meshCount++;
    }

    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const RigNode& node = model.nodes[n];
        // Nodes store their parent but glTF wants lists of children, so each node searches the
        // whole model for those naming it.
        std::string children;
        for (std::size_t c = 0; c < model.nodes.size(); ++c)
            if (model.nodes[c].parent == int(n))
                children += (children.empty() ? "" : ",") + std::to_string(c);
        std::string entry = "{";
        if (!node.name.empty()) entry += "\"name\":" + quoted(node.name) + ",";
        entry += "\"translation\":[" + number(node.translation.x) + "," + number(node.translation.y) + "," +
                 number(node.translation.z) + "]";
        if (node.rotationY != 0 || node.rotationZ != 0) {
            // The turn about z acts first, then the one about y. restWorld has to compose them
            // alike, or the inverse above would not cancel this transform. glTF orders a
            // quaternion x, y, z, w: a quarter turn about y alone gives 0, 0.7071068, 0,
            // 0.7071068.
            const glm::quat q = glm::angleAxis(node.rotationY, glm::vec3(0, 1, 0)) *
                                glm::angleAxis(node.rotationZ, glm::vec3(0, 0, 1));
            entry += ",\"rotation\":[" + number(q.x) + "," + number(q.y) + "," + number(q.z) + "," +
                     number(q.w) + "]";
        }
        if (node.scale != glm::vec3(1))
            entry += ",\"scale\":[" + number(node.scale.x) + "," + number(node.scale.y) + "," +
                     number(node.scale.z) + "]";
        if (meshOf[n] >= 0) entry += ",\"mesh\":" + std::to_string(meshOf[n]);
        if (!children.empty()) entry += ",\"children\":[" + children + "]";
        nodes += (n ? "," : "") + entry + "}";
    }

    std::string materials;
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        const RigMaterial& mat = model.materials[m];
        // glTF reads baseColorFactor as linear, so baseColor must be linear already; alpha is
        // fixed at 1.
        materials += (m ? "," : "") + std::string("{\"name\":") + quoted(mat.name) +
                     ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + number(mat.baseColor.r) + "," +
                     number(mat.baseColor.g) + "," + number(mat.baseColor.b) +
                     ",1],\"metallicFactor\":" + number(mat.metallic) +
                     ",\"roughnessFactor\":" + number(mat.roughness) + "}}";
    }
    // Must come before the JSON is joined, since bin.size() is written there as the buffer's
    // length and again as the chunk's.
    pad(bin, 0);

    // The scene lists node 0 alone, so a node that does not descend from it is not shown.
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"clanktide-rigs\"},\"scene\":0,"
                       "\"scenes\":[{\"nodes\":[0]}],"
                       "\"nodes\":[" +
                       nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + materials +
                       "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
                       "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    std::vector<std::uint8_t> jsonBytes(json.begin(), json.end());
    // Spaces, because the padding counts as part of the JSON text and must still parse.
    pad(jsonBytes, ' ');

    std::vector<std::uint8_t> out;
    putU32(out, 0x46546C67u); // "glTF"
    putU32(out, 2);
    // The whole file: 12 bytes of header, then 8 ahead of each chunk. With 1000 bytes of JSON and
    // 360 of data that is 1388.
    putU32(out, std::uint32_t(12 + 8 + jsonBytes.size() + 8 + bin.size()));
    putU32(out, std::uint32_t(jsonBytes.size()));
    putU32(out, 0x4E4F534Au); // "JSON"
    out.insert(out.end(), jsonBytes.begin(), jsonBytes.end());
    putU32(out, std::uint32_t(bin.size()));
    putU32(out, 0x004E4942u); // "BIN"
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

} // namespace machinerigs
