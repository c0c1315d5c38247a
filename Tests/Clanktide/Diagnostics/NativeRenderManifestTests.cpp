/*
 * Checks the parts of the export that need no window: row padding, pixel counts, the manifest's
 * path and text, and the digest of the source tree. The manifest test fills a Manifest by hand and
 * looks at both the raw text and the parsed result, since parsing hides indentation and escapes.
 * The digest tests compare SourceDigest with a hash made by shell tools over a small tree, then
 * check how its root is chosen.
 */
#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Clanktide/Diagnostics/SourceDigest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>

using namespace clanktide;
namespace fs = std::filesystem;

namespace {

// Returns what the command prints to standard output. fgets stops at a newline or after 255
// characters, so long lines arrive in pieces and are joined; if the pipe cannot be opened the
// result is empty.
std::string run(const std::string& command)
{
    std::array<char, 256> buffer{};
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(NativeRenderExport, PaddedRowsPixelCountsAndManifestPath)
{
    using NativeRenderExport::paddedRowBytes;
    // Four bytes a pixel, rounded up to a multiple of 256: 65 pixels need 260 bytes and get 512,
    // 301 need 1204 and get 1280, while 1280 need 5120, already a multiple.
    EXPECT_EQ(paddedRowBytes(1), 256u);
    EXPECT_EQ(paddedRowBytes(64), 256u);
    EXPECT_EQ(paddedRowBytes(65), 512u);
    EXPECT_EQ(paddedRowBytes(301), 1280u);
    EXPECT_EQ(paddedRowBytes(1280), 5120u);

    using NativeRenderExport::pixelCount;
    EXPECT_EQ(pixelCount(1280, 2), 2560);
    EXPECT_EQ(pixelCount(100.25, 2), 201); // halves away from zero
    EXPECT_EQ(pixelCount(0.5, 1), 1);
    // 0.49 rounds to 0, which is no usable size, so there is no value.
    EXPECT_FALSE(pixelCount(0.49, 1));
    EXPECT_EQ(pixelCount(4096, 2), 8192);
    // 4096.5 × 2 is 8193, one above the largest count accepted here, 8192.
    EXPECT_FALSE(pixelCount(4096.5, 2));
    EXPECT_FALSE(pixelCount(std::nan(""), 1));

    EXPECT_EQ(NativeRenderExport::manifestPath("/tmp/x/arena-native-render.png"),
              "/tmp/x/arena-native-render.json");
}

TEST(NativeRenderExport, ManifestKeysAreSortedIndentedAndSlashesEscaped)
{
    NativeRenderExport::Manifest m;
    m.state = "arena-gameplay";
    m.createdUTC = "2026-11-01T12:34:56Z";
    m.pixelWidth = 1280;
    m.pixelHeight = 800;
    m.viewportPoints = {1280, 800};
    NativeRenderExport::SceneRecord withCamera;
    withCamera.viewClass = "ArenaView";
    withCamera.camera = std::vector<double>{640, 400, 1, 1};
    withCamera.sceneScaleMode = 3;
    NativeRenderExport::SceneRecord without;
    without.viewClass = "GaragePreview";
    m.scenes = {withCamera, without};
    const std::string text = NativeRenderExport::manifestText(m);

    EXPECT_NE(text.find("\n  \"backingScale\": 1.0,\n"), std::string::npos) << text;
    // Searched in the raw text, because parsing would turn \/ back into a plain slash.
    EXPECT_NE(text.find("No OS window\\/titlebar\\/desktop capture"), std::string::npos);
    // ordered_json keeps the keys as they stand in the text; plain json sorts them itself, and the
    // order check would then pass for any input.
    auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.size(), 17u);
    EXPECT_EQ(j["scenes"][0]["camera"].size(), 4u);
    // A scene without a camera has no such key at all, rather than a null.
    EXPECT_FALSE(j["scenes"][1].contains("camera"));
    EXPECT_EQ(j["scenes"][0]["sceneScaleMode"], 3);
    EXPECT_EQ(j["provenance"], "native app-render export, not OS screenshot");
    EXPECT_EQ(j["transparencyPreserved"], true);
    EXPECT_EQ(j["operatingSystemScreenshot"], false);
    EXPECT_EQ(j["desktopPixelsRead"], false);
    EXPECT_EQ(j["pixelSize"], nlohmann::ordered_json::parse("[1280,800]"));
}

TEST(SourceDigest, MatchesTheStreamHashedOnItsOwn)
{
    std::string pattern = (fs::temp_directory_path() / "clanktide-digest-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    writeFile(root / "CMakeLists.txt", "project(x)\n");
    writeFile(root / "Sources/B/b.hpp", "#pragma once\n");
    writeFile(root / "Sources/A/a.cpp", "int a;\n");
    writeFile(root / "Sources/A/notes.txt", "left out\n");
    writeFile(root / "Sources/Z.cpp", "int z;\n");
    writeFile(root / "Other/c.cpp", "left out\n");

    // Sorted by relative path in byte order: CMakeLists.txt < Sources/A/a.cpp < Sources/B/b.hpp <
    // Sources/Z.cpp.
    const std::string command =
        "cd '" + root.string() +
        "' && for f in CMakeLists.txt Sources/A/a.cpp Sources/B/b.hpp Sources/Z.cpp; do "
        "printf '%s\\0' \"$f\"; cat \"$f\"; done | sha256sum";
    // sha256sum prints 64 hex digits followed by a file name; only the digits are compared.
    const std::string expected = run(command).substr(0, 64);
    EXPECT_EQ(SourceDigest::sha256(root), expected);

    // CMakeLists.txt stays, so the missing Sources folder alone must cause the failure instead of
    // a digest over what is left.
    fs::remove_all(root / "Sources");
    try {
        SourceDigest::sha256(root);
        ADD_FAILURE() << "a missing source folder passed";
    } catch (const NativeRenderExport::Failure& failure) {
        EXPECT_STREQ(failure.what(), "Source provenance unavailable");
    }
    fs::remove_all(root);
}

TEST(SourceDigest, TheEnvironmentOverridesTheBuiltRoot)
{
    // Holds only while the variable is unset in the environment the tests run in.
    EXPECT_EQ(SourceDigest::root(), fs::path(CLANKTIDE_SOURCE_ROOT));
    ::setenv("CLANKTIDE_SOURCE_ROOT", "/nowhere/at/all", 1);
    EXPECT_EQ(SourceDigest::root(), fs::path("/nowhere/at/all"));
    ::unsetenv("CLANKTIDE_SOURCE_ROOT");
}
