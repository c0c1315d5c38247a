/*
 * Checks that writeFileAtomically swaps a file in whole or leaves the folder as it was, and that
 * Sha256 gives the standard digests. Each file test works in its own TemporaryFolder and counts
 * the entries afterwards, which exposes a leftover temporary file.
 */
#include "Platform/Storage/AtomicFile.hpp"
#include "Platform/Storage/Sha256.hpp"
#include "TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace platform::storage;
namespace fs = std::filesystem;

namespace {

// Counts direct entries of any kind, folders included, without descending.
int filesIn(const fs::path& folder)
{
    int n = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary)
{
    TemporaryFolder folder;
    fs::path path = folder.path() / "status.json";
    writeFileText(path, "old");
    writeFileAtomically(path, std::string_view("new content"), 0644, Durability::visibleOnly);
    EXPECT_EQ(fileText(path), "new content");
    EXPECT_EQ(filesIn(folder.path()), 1);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_write, fs::perms::none);
}

TEST(AtomicFile, ASymbolicLinkIsReplacedNotFollowed)
{
    TemporaryFolder folder;
    fs::path target = folder.path() / "elsewhere.txt";
    writeFileText(target, "keep me");
    fs::path link = folder.path() / "status.json";
    fs::create_symlink(target, link);
    writeFileAtomically(link, std::string_view("{}"));
    // Uses symlink_status because status would follow the link and describe its target.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fileText(link), "{}");
    EXPECT_EQ(fileText(target), "keep me");
}

TEST(AtomicFile, FailuresThrowAndKeepWhatWasThere)
{
    TemporaryFolder folder;
    // A missing folder, a directory at the path, an empty path.
    EXPECT_THROW(writeFileAtomically(folder.path() / "missing" / "s.json", std::string_view("x")),
                 std::system_error);
    fs::create_directory(folder.path() / "dir");
    EXPECT_THROW(writeFileAtomically(folder.path() / "dir", std::string_view("x")), std::system_error);
    EXPECT_TRUE(fs::is_directory(folder.path() / "dir"));
    EXPECT_THROW(writeFileAtomically(fs::path(), std::string_view("x")), std::system_error);
    // Only dir is left: the failed writes left no temporary file behind and did not create the
    // missing parent folder.
    EXPECT_EQ(filesIn(folder.path()), 1);
}

TEST(AtomicFile, AReaderNeverSeesAPartialFile)
{
    TemporaryFolder folder;
    fs::path path = folder.path() / "status.json";
    // Different letters and lengths, so a mixture, a cut-off text or an empty read matches
    // neither.
    const std::string a(20000, 'a'), b(30000, 'b');
    // Written before the reader starts, so the reader always has a file to open.
    writeFileAtomically(path, a, 0644, Durability::visibleOnly);
    std::atomic<bool> done = false;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            std::string seen = fileText(path);
            if (seen != a && seen != b) ++torn;
        }
    });
    for (int i = 0; i < 500; ++i)
        writeFileAtomically(path, i % 2 ? a : b, 0644, Durability::visibleOnly);
    done = true;
    // Joined before the count is checked and before the folder is removed.
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(filesIn(folder.path()), 1);
}

TEST(Sha256, KnownDigestsInAnyPieces)
{
    EXPECT_EQ(Sha256::hex(Sha256::of({})),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Both pieces are far shorter than SHA-256's 64-byte block, so update has to gather them
    // before hashing.
    Sha256 hash;
    hash.update(std::string_view("ab"));
    hash.update(std::string_view("c"));
    EXPECT_EQ(Sha256::hex(hash.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A finished hash starts again.
    hash.update(std::string_view("abc"));
    EXPECT_EQ(Sha256::hex(hash.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
