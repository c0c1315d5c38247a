/*
 * Checks how a resource name is resolved against an ordered list of folders, and how that list is
 * built. The first test passes its own folders, so only the lookup rules matter. The second drives
 * the list through an environment variable, which is process-wide state, so it is unset again
 * after each use.
 */
#include "Platform/Storage/Resources.hpp"

#include "Platform/Storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

using namespace platform::storage;

TEST(ResourcesTests, FirstFolderHoldingTheFileWins)
{
    TemporaryFolder first, second;
    // Only a.jpg exists in both folders, so it shows precedence, while b.jpg shows the search
    // falling through to the second folder.
    writeFileText(second.path() / "LauncherArt/a.jpg", "second");
    writeFileText(second.path() / "LauncherArt/b.jpg", "second");
    writeFileText(first.path() / "LauncherArt/a.jpg", "first");
    std::vector<std::filesystem::path> folders{first.path(), second.path()};
    EXPECT_EQ(findResource("LauncherArt/a.jpg", folders), first.path() / "LauncherArt/a.jpg");
    EXPECT_EQ(findResource("LauncherArt/b.jpg", folders), second.path() / "LauncherArt/b.jpg");
    EXPECT_EQ(findResource("LauncherArt/c.jpg", folders), std::nullopt);
    // Folders are not resources, and names stay inside their folder.
    EXPECT_EQ(findResource("LauncherArt", folders), std::nullopt);
    EXPECT_EQ(findResource("../" + first.path().filename().string() + "/LauncherArt/a.jpg",
                           {second.path() / "LauncherArt"}),
              std::nullopt);
    // Joining a folder with an absolute path yields the absolute path itself, so a plain join
    // would find this existing file.
    EXPECT_EQ(findResource((first.path() / "LauncherArt/a.jpg").string(), folders), std::nullopt);
    EXPECT_EQ(findResource("", folders), std::nullopt);
}

TEST(ResourcesTests, EnvironmentFolderComesFirstThenTheLibrarys)
{
    TemporaryFolder chosen;
    writeFileText(chosen.path() / "Audio/hit.wav", "x");
    ::setenv("CLANKTIDE_RESOURCES", chosen.path().c_str(), 1);
    // The list is taken while the variable is set; the checks below use this copy.
    auto folders = resourceFolders();
    ::unsetenv("CLANKTIDE_RESOURCES");
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), chosen.path());
    auto library = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources";
    if (std::filesystem::exists(library)) {
        EXPECT_EQ(folders.back(), library);
    }

    ::setenv("CLANKTIDE_RESOURCES", chosen.path().c_str(), 1);
    // Name, extension and subfolder combine to "Audio/hit.wav".
    EXPECT_EQ(findResource("hit", "wav", "Audio"), chosen.path() / "Audio/hit.wav");
    EXPECT_EQ(findResource("missing", "wav", "Audio"), std::nullopt);
    ::unsetenv("CLANKTIDE_RESOURCES");

    // A missing folder in the variable is skipped.
    ::setenv("CLANKTIDE_RESOURCES", (chosen.path() / "nothing-here").c_str(), 1);
    EXPECT_NE(resourceFolders().front(), chosen.path() / "nothing-here");
    ::unsetenv("CLANKTIDE_RESOURCES");
}
