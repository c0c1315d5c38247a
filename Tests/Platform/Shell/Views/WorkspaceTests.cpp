/*
 * Checks the lookup of an installed handler for a URL scheme, the encoding of query values, the
 * check of scheme names and the numbering of screens. The handler test is a table: each case
 * writes its files into a fresh XdgLayout, which points the XDG variables at a temporary tree, and
 * then asks Workspace::hasHandler. The variables belong to the whole process, so only one layout
 * may be alive at a time.
 */
#include "Platform/Shell/Screen.hpp"
#include "Platform/Shell/Workspace.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

// A temporary XDG layout: config home, one data dir, files written on demand.
struct XdgLayout {
    // The process id separates parallel test runs and the counter separates layouts within one
    // run, so no layout sees another's files.
    fs::path root = fs::temp_directory_path() /
                    ("clanktide-xdg-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    XdgLayout()
    {
        fs::create_directories(root / "config");
        fs::create_directories(root / "data/applications");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // All four variables are replaced, so the machine's own associations can't decide a case.
        // The etc and home-data folders are never created, so the lookup also has to cope with
        // search paths that don't exist.
        setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "home-data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
    }
    ~XdgLayout() { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    static int& counter()
    {
        static int n = 0;
        return n;
    }
};

// Has no MimeType line, so by itself it claims no scheme and an association has to come from a
// list. It ends in a newline so that cases can append further keys to the same group.
const char* app = "[Desktop Entry]\nType=Application\nName=Coach\nExec=coach %u\n";

TEST(WorkspaceHandlers, FollowTheMimeApplicationsRules)
{
    struct Case {
        const char* name;
        // Maps a path below the layout's root to the file's text. The garbage file is built with
        // an explicit length of 9, because its first byte is NUL and a plain literal would end
        // there as empty.
        std::map<std::string, std::string> files;
        const char* scheme;
        // An association counts only if its desktop file exists and isn't hidden, and a removal in
        // the user's list beats the file's own MimeType line. For the id with a path, the file
        // does exist where ../ would lead, so false there means that the id itself was refused.
        bool expected;
    } cases[] = {
        {"none", {}, "vorka", false},
        {"default association",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/vorka=coach.desktop\n"},
          {"data/applications/coach.desktop", app}},
         "vorka",
         true},
        {"default naming a missing app",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/vorka=gone.desktop\n"}},
         "vorka",
         false},
        {"added association",
         {{"data/applications/mimeapps.list",
           "[Added Associations]\nx-scheme-handler/vorka=coach.desktop;\n"},
          {"data/applications/coach.desktop", app}},
         "vorka",
         true},
        {"desktop file lists the type",
         {{"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/vorka;\n"}},
         "vorka",
         true},
        {"removed in the user's list",
         {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/vorka=coach.desktop\n"},
          {"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/vorka;\n"}},
         "vorka",
         false},
        {"hidden desktop file",
         {{"data/applications/coach.desktop",
           std::string(app) + "Hidden=true\nMimeType=x-scheme-handler/vorka;\n"}},
         "vorka",
         false},
        {"mixed case scheme",
         {{"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/vorka;\n"}},
         "VorKa",
         true},
        {"malformed files are skipped",
         {{"config/mimeapps.list", std::string("\0\1garbage", 9)},
          {"data/applications/bad.desktop", "no groups here\n=;;\n"},
          {"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/vorka;\n"}},
         "vorka",
         true},
        {"another scheme only",
         {{"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/other;\n"}},
         "vorka",
         false},
        {"a path in the desktop id",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/vorka=../coach.desktop\n"},
          {"data/coach.desktop", app}},
         "vorka",
         false},
        {"scheme with a slash",
         {{"data/applications/coach.desktop", std::string(app) + "MimeType=x-scheme-handler/vorka;\n"}},
         "vor/ka",
         false},
        {"scheme with dots up", {}, "..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so files don't carry over. The same scheme changes its answer
        // from case to case, so hasHandler must read the files again on each call.
        XdgLayout layout;
        for (auto& [path, text] : c.files)
            layout.write(path, text);
        EXPECT_EQ(Workspace::hasHandler(c.scheme), c.expected);
    }
}

TEST(WorkspaceText, EncodesAllButUnreservedAndChecksSchemes)
{
    EXPECT_EQ(Workspace::encodeQueryValue("a-b_c.d~e"), "a-b_c.d~e");
    // Encoding works on UTF-8 bytes, so é becomes the two escapes %C3%A9. A space becomes %20, not
    // a plus sign.
    EXPECT_EQ(Workspace::encodeQueryValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_TRUE(Workspace::isValidScheme("x-vorka+1.0"));
    // A scheme starts with a letter; digits, plus, minus and dot may only follow.
    EXPECT_FALSE(Workspace::isValidScheme("1abc"));
    EXPECT_FALSE(Workspace::isValidScheme(""));
    EXPECT_FALSE(Workspace::isValidScheme("a b"));
}

TEST(ScreenNumbers, StableFromNamesUniqueAndNeverZero)
{
    auto numbers = screenNumbers({"HDMI-1", "DP-2"});
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers, screenNumbers({"HDMI-1", "DP-2"}));
    EXPECT_EQ(screenNumbers({"DP-2"})[0], numbers[1]); // does not depend on the others
    auto same = screenNumbers({"X", "X", "X"});
    EXPECT_NE(same[0], same[1]);
    EXPECT_NE(same[1], same[2]);
    // Equal names start from the same number, and a repeat moves on to the next free one, so the
    // second X is the first plus 1.
    EXPECT_EQ(same[1], same[0] + 1);
    for (auto n : numbers)
        EXPECT_NE(n, 0u);
}

} // namespace
} // namespace platform::shell
