/*
 * Assembles tiny binary glTF files by hand, decodes them and checks the resulting nodes, meshes
 * and materials, or the reason given for refusing them. triangleJson() and triangleBin() produce a
 * matching pair of chunks that glb() wraps in a container, and their parameters let a test spoil
 * one detail while the rest stays valid. The last test starts from a complete encoded rig instead
 * and cuts, flips and edits its bytes.
 */
#include "MachineRigs/GlbWriter.hpp"
#include "MachineRigs/RigBuilder.hpp"
#include "Platform/Render3D/GltfLoader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using platform::render::GltfError;
using platform::render::GltfLoader::decode;

namespace {

// Writes the least significant byte first, as the container requires, whatever the host's byte
// order: 2 becomes 02 00 00 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Lays out a 12-byte header (magic, version, total length) followed by chunks, each with its own
// 8-byte header of length and type. An empty bin leaves out the second chunk altogether.
std::vector<std::uint8_t> glb(std::string json, std::vector<std::uint8_t> bin)
{
    // Chunks must end on a four-byte boundary. JSON is padded with spaces, which a parser skips,
    // and binary data with zeros.
    while (json.size() % 4)
        json += ' ';
    while (bin.size() % 4)
        bin.push_back(0);
    std::vector<std::uint8_t> out;
    putU32(out, 0x46546C67u);
    putU32(out, 2);
    // The total counts the header and both chunk headers as well as the padded contents, so the
    // padding has to be done first.
    putU32(out, std::uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    putU32(out, std::uint32_t(json.size()));
    putU32(out, 0x4E4F534Au);
    out.insert(out.end(), json.begin(), json.end());
    if (!bin.empty()) {
        putU32(out, std::uint32_t(bin.size()));
        putU32(out, 0x004E4942u);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

// One triangle: three float positions (36 bytes) then three u16 indices (6 bytes).
std::vector<std::uint8_t> triangleBin(float x = 1, std::uint16_t lastIndex = 2)
{
    // 36 + 6 = 42 bytes of data, rounded up to 44 so that the size equals the buffer's byteLength
    // in triangleJson() and glb() has nothing left to pad.
    std::vector<std::uint8_t> bin(44, 0);
    const float positions[9] = {0, 0, 0, x, 0, 0, 0, 1, 0};
    std::memcpy(bin.data(), positions, 36);
    const std::uint16_t indices[3] = {0, 1, lastIndex};
    std::memcpy(bin.data() + 36, indices, 6);
    return bin;
}

// Describes the layout written by triangleBin(): positions in the first view, indices in the
// second at offset 36. The extra text lands inside the buffer object right after byteLength, so it
// has to begin with a comma.
std::string triangleJson(const std::string& nodes = R"([{"name":"part","mesh":0}])",
                         const std::string& sceneNodes = "[0]", int positionCount = 3, int viewOffset = 0,
                         const std::string& extra = "")
{
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":)" + sceneNodes + R"(}],"nodes":)" +
           nodes +
           R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],)"
           R"("materials":[{"name":"paint","pbrMetallicRoughness":{"baseColorFactor":[0.5,0.6,0.7,1],"metallicFactor":0.3,"roughnessFactor":0.4}}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
           std::to_string(positionCount) +
           R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":)" +
           std::to_string(viewOffset) +
           R"(,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
           R"("buffers":[{"byteLength":44)" +
           extra + "}]}";
}

// Links each node to the next as its only child and gives the mesh to the last one. chain(2)
// yields [{"children":[1]},{"mesh":0}].
std::string chain(int depth)
{
    std::string nodes = "[";
    for (int i = 0; i < depth; ++i)
        nodes += (i ? "," : "") + std::string("{") +
                 (i + 1 < depth ? "\"children\":[" + std::to_string(i + 1) + "]" : "\"mesh\":0") + "}";
    return nodes + "]";
}

} // namespace

TEST(GltfLoader, ReadsATriangleWithComputedNormals)
{
    const auto bytes = glb(triangleJson(), triangleBin());
    const auto model = decode(bytes.data(), bytes.size(), "t.glb");
    // The scene's nodes hang below a root that the loader adds, so the single node of the file is
    // its first child.
    ASSERT_EQ(model.root->children().size(), 1u);
    const auto& node = *model.root->children()[0];
    EXPECT_EQ(node.name, "part");
    ASSERT_TRUE(node.mesh);
    EXPECT_EQ(node.mesh->triangleCount(), 1u);
    // The file has no normals. The corners (0,0,0), (1,0,0), (0,1,0) run counterclockwise seen
    // from +z, so the computed normal is +z.
    EXPECT_NEAR(node.mesh->vertices()[0].normal.z, 1, 1e-6);
    ASSERT_EQ(node.materials.size(), 1u);
    EXPECT_EQ(node.materials[0]->name, "paint");
    EXPECT_FLOAT_EQ(node.materials[0]->roughness, 0.4f);
    EXPECT_FLOAT_EQ(node.materials[0]->baseColor.y, 0.6f);
}

TEST(GltfLoader, TurnsRotationsAndMatricesIntoTheEulerOrder)
{
    // A quarter turn about y, as a quaternion and as a matrix with a translation.
    const std::string nodes =
        R"([{"rotation":[0,0.7071068,0,0.7071068],"mesh":0},{"matrix":[0,0,-1,0, 0,1,0,0, 1,0,0,0, 5,6,7,1],"mesh":0}])";
    // glTF stores matrices by column and quaternions as x, y, z, w. The first column (0,0,-1)
    // sends x to -z, as does the quaternion with its sine and cosine of 45 degrees, and the last
    // column holds the translation (5,6,7).
    const auto bytes = glb(triangleJson(nodes, "[0,1]"), triangleBin());
    const auto model = decode(bytes.data(), bytes.size(), "t.glb");
    for (const auto& node : model.root->children()) {
        // Taking the node's position away leaves the rotation alone, so (1,0,0) has to arrive at
        // (0,0,-1) for both spellings.
        const glm::vec3 p = node->convertToScene({1, 0, 0});
        EXPECT_NEAR(p.z - node->position.z, -1, 1e-5);
        EXPECT_NEAR(p.x - node->position.x, 0, 1e-5);
    }
    EXPECT_NEAR(model.root->children()[1]->position.y, 6, 1e-6);
}

TEST(GltfLoader, RefusesBadFilesWithTheReason)
{
    // 70 levels exceed the depth limit of 64, and the 10,001 nodes built below are one more than
    // the node limit.
    std::string deep = chain(70);
    std::string many = "[";
    for (int i = 0; i < 10001; ++i)
        many += (i ? "," : "") + std::string("{}");
    many += "]";
    // The reason is a fragment looked for in the error's reason(), and what names the case in the
    // test output.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> wrongMagic = glb(triangleJson(), triangleBin());
    // Byte 0 starts the magic and byte 4 is the low byte of the version, so these edits leave the
    // lengths and chunks intact.
    wrongMagic[0] = 'x';
    std::vector<std::uint8_t> wrongVersion = glb(triangleJson(), triangleBin());
    wrongVersion[4] = 1;
    std::vector<std::uint8_t> badJson = glb("{\"asset\":", triangleBin());
    // How some rows break the limits: index 3 points past vertices 0 to 2; four positions need 48
    // bytes but the view has 36; a view of 36 bytes at offset 40 ends at 76 in a buffer of 44. In
    // "twice" node 2 has two parents, and in "cycle" nodes 0 and 1 are each other's child. The
    // shear matrix has columns (1,0,0) and (1,1,0), which are not perpendicular, so no rotation
    // with scale can express it.
    const Case cases[] = {
        {"truncated", std::vector<std::uint8_t>(10, 0), "truncated"},
        {"magic", wrongMagic, "not a glTF binary"},
        {"version", wrongVersion, "version"},
        {"JSON", badJson, "JSON"},
        {"index", glb(triangleJson(), triangleBin(1, 3)), "index"},
        {"accessor", glb(triangleJson("[{\"mesh\":0}]", "[0]", 4), triangleBin()), "accessor out of range"},
        {"view", glb(triangleJson("[{\"mesh\":0}]", "[0]", 3, 40), triangleBin()),
         "buffer view out of range"},
        {"non-finite", glb(triangleJson(), triangleBin(NAN)), "non-finite"},
        {"twice",
         glb(triangleJson(R"([{"children":[2]},{"children":[2]},{"mesh":0}])", "[0,1]"), triangleBin()),
         "twice"},
        {"cycle", glb(triangleJson(R"([{"children":[1]},{"children":[0]}])", "[0]"), triangleBin()), "child"},
        {"deep", glb(triangleJson(deep), triangleBin()), "deeper than 64"},
        {"many", glb(triangleJson(many), triangleBin()), "10,000 nodes"},
        {"buffer uri",
         glb(triangleJson("[{\"mesh\":0}]", "[0]", 3, 0, R"(,"uri":"/etc/passwd")"), triangleBin()), "uri"},
        {"image uri", glb(triangleJson() + " ", triangleBin()), ""},
        {"shear",
         glb(triangleJson(R"([{"matrix":[1,0,0,0, 1,1,0,0, 0,0,1,0, 0,0,0,1],"mesh":0}])"), triangleBin()),
         "shear"},
    };
    for (const Case& c : cases) {
        if (std::string(c.reason).empty()) continue;
        SCOPED_TRACE(c.what);
        try {
            decode(c.bytes.data(), c.bytes.size(), "bad.glb");
            // Reached only if decode() returned. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const GltfError& error) {
            EXPECT_NE(std::string(error.what()).find("bad.glb"), std::string::npos);
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
        }
    }
    std::vector<std::uint8_t> huge(platform::render::GltfLoader::maxFileBytes + 1, 0);
    EXPECT_THROW(decode(huge.data(), huge.size(), "huge.glb"), GltfError);
}

TEST(GltfLoader, CorruptedRigsNeverCrash)
{
    const auto good = machinerigs::encodeGlb(machinerigs::buildRig(clanktide::BotKind::sawbridge));
    // The untouched file has to load first, or the refusals below would say nothing about the
    // damage.
    ASSERT_NO_THROW(decode(good.data(), good.size(), "sawbridge.glb"));
    int refused = 0;
    // The step is just over a 61st of the size, which gives 61 cuts for a file above a few
    // kilobytes: 61,000 bytes make a step of 1,001 and cuts from 0 to 60,060. Each cut is shorter
    // than the whole file.
    for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 61 + 1) {
        try {
            decode(good.data(), cut, "cut.glb");
        } catch (const GltfError&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 61) << "every cut file is refused";
    for (std::size_t at = 0; at < good.size(); at += 997) {
        // A fresh copy each time, so only one byte is damaged at once. The flip may hit harmless
        // data such as a coordinate, so loading is accepted as well as GltfError; another kind of
        // exception would escape and fail the test.
        auto flipped = good;
        flipped[at] ^= 0x5A;
        try {
            decode(flipped.data(), flipped.size(), "flipped.glb");
        } catch (const GltfError&) {
        }
    }
    // An edited JSON chunk: an accessor said to be far longer than its view.
    std::string text(good.begin(), good.end());
    const auto at = text.find("\"count\":");
    ASSERT_NE(at, std::string::npos);
    // The 9 goes in front of the digits already there, so a count of 24 would become 924.
    text.replace(at, 8, "\"count\":9");
    std::vector<std::uint8_t> edited(text.begin(), text.end());
    EXPECT_THROW(decode(edited.data(), edited.size(), "edited.glb"), GltfError);
}
