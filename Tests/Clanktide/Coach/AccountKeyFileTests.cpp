/*
 * Tests the file that holds the account key: made when absent, read when sound, and left alone
 * with an error when it cannot be used. Fixture tests work in a fresh temporary data home, and
 * `result` turns the recovered key or error into one string to compare. The options carry hooks
 * for reports, random bytes and the moment before publishing, so a test can bring about a failure
 * or a race at will. The last tests need no fixture and cover printing a key and finding the data
 * home from the environment.
 */
#include "Clanktide/Coach/AccountKeyFile.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace clanktide;
namespace fs = std::filesystem;

namespace {

const std::string hexKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class KeyFile : public testing::Test {
protected:
    fs::path home;
    fs::path path;
    std::vector<std::string> reports;
    AccountKeyFile::Options options;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "clanktide-key-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        home = pattern;
        path = AccountKeyFile::location(home);
        options.report = [this](const std::string& line) { reports.push_back(line); };
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // The mode is set by chmod after the write, because a new file's mode is narrowed by the umask
    // and an old file keeps its own.
    void write(const std::string& bytes, mode_t mode = 0600)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), mode);
    }
    std::string read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // lstat looks at a link itself and not at its target, and 07777 keeps the permission bits
    // without the file type. A missing file gives 0.
    static mode_t mode(const fs::path& p)
    {
        struct stat info;
        return ::lstat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    std::string result()
    {
        auto r = AccountKeyFile::recover(home, options);
        if (auto* key = std::get_if<AccountKey>(&r)) return "key " + key->value;
        return "error " + std::get<CoachError>(r).domain;
    }
};

} // namespace

TEST_F(KeyFile, MakesTheFileOnceWithOwnerOnlyPermissions)
{
    // With a umask of 0 nothing is narrowed from outside, so the 0600 and 0700 below must come
    // from the code that makes the file and folders.
    const mode_t old = ::umask(0);
    const std::string made = result();
    ::umask(old);
    ASSERT_TRUE(made.starts_with("key ")) << made;
    const std::string key = made.substr(4);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(read(), "[account]\nkey=\"" + key + "\"\n");
    EXPECT_EQ(mode(path), 0600u);
    for (fs::path folder :
         {home / "Godot", home / "Godot/app_userdata", home / "Godot/app_userdata/Clanktide"})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    EXPECT_EQ(result(), made) << "a second call reads the same key";
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(KeyFile, LeavesExistingFoldersAsTheyAre)
{
    fs::create_directories(home / "Godot");
    ::chmod((home / "Godot").c_str(), 0755);
    EXPECT_TRUE(result().starts_with("key "));
    EXPECT_EQ(mode(home / "Godot"), 0755u);
}

TEST_F(KeyFile, ReadsTheFirstWholeKeyLine)
{
    const std::string other(64, 'e');
    // Each text must yield `hexKey`. They vary the line ends, from CRLF to the Unicode separators,
    // and the last two show that the first sound line wins: a second key is not read, and a line
    // of 63 digits is passed over.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"written by the game", "[account]\nkey=\"" + hexKey + "\"\n"},
        {"companion's extra lines",
         "; made by the companion\n[account]\nname=\"x\"\nkey=\"" + hexKey + "\"\n[other]\nv=1"},
        {"CRLF", "[account]\r\nkey=\"" + hexKey + "\"\r\n"},
        {"CR", "[account]\rkey=\"" + hexKey + "\""},
        {"U+2028", "[account]\xE2\x80\xA8key=\"" + hexKey + "\"\xE2\x80\xA9rest"},
        {"U+0085", "x\xC2\x85key=\"" + hexKey + "\""},
        {"two key lines", "key=\"" + hexKey + "\"\nkey=\"" + other + "\"\n"},
        {"a bad line first", "key=\"" + other.substr(1) + "\"\nkey=\"" + hexKey + "\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountKeyFile::readKey(c.bytes), hexKey) << c.name;
}

TEST_F(KeyFile, RefusesFilesItCannotUseAndNeverTouchesTheirBytes)
{
    const std::string upper = "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef";
    // The last two texts hold a sound key line, so the encoding and the size alone refuse them; 70
    // * 1024 is 71680 spaces against a limit of 65536 bytes.
    const std::string cases[] = {
        "[account]\nkey=\"" + hexKey.substr(1) + "\"\n",          // 63 digits
        "[account]\nkey=\"" + hexKey + "0\"\n",                   // 65 digits
        "[account]\nkey=\"" + upper + "\"\n",                     // upper case
        "[account]\nkey = \"" + hexKey + "\"\n",                  // spaces around =
        "[account]\nkey=" + hexKey + "\n",                        // no quotes
        " key=\"" + hexKey + "\"\n",                              // not the whole line
        "",                                                       // empty
        "[account]\nkey=\"" + hexKey + "\"\n\xff\xfe",            // not UTF-8
        "key=\"" + hexKey + "\"\n" + std::string(70 * 1024, ' '), // over 64 KiB
    };
    for (const auto& bytes : cases) {
        write(bytes);
        EXPECT_EQ(result(), "error Membership file needs recovery") << bytes.substr(0, 90);
        EXPECT_EQ(read(), bytes);
    }
}

TEST_F(KeyFile, RefusesWhatIsNotAPlainFileOfOurs)
{
    fs::create_directories(path.parent_path());
    const fs::path target = home / "elsewhere.cfg";
    // The target holds a sound key, so the refusal has to come from the path being a link.
    std::ofstream(target) << "key=\"" << hexKey << "\"\n";
    fs::create_symlink(target, path);
    EXPECT_EQ(result(), "error Membership file needs recovery") << "a link is not followed";
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove(path);

    fs::create_directory(path);
    EXPECT_EQ(result(), "error Membership file needs recovery") << "a folder";
    fs::remove(path);

    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(1); // a read that waited for a writer would end the test here
    EXPECT_EQ(result(), "error Membership file needs recovery") << "a FIFO";
    ::alarm(0);
    fs::remove(path);

    // This part comes last because the skip leaves the test. Root could read another user's file,
    // so the refusal has to come from a check of the owner.
    if (::geteuid() != 0) GTEST_SKIP() << "another owner needs root to chown the file";
    write("key=\"" + hexKey + "\"\n");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(result(), "error Membership file needs recovery") << "owned by another user";
}

TEST_F(KeyFile, TightensAWideModeAndSaysSo)
{
    write("[account]\nkey=\"" + hexKey + "\"\n", 0644);
    EXPECT_EQ(result(), "key " + hexKey);
    EXPECT_EQ(mode(path), 0600u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Clanktide coach: tightened permissions of " + path.string() + " to 0600");
    EXPECT_EQ(read(), "[account]\nkey=\"" + hexKey + "\"\n");
}

TEST_F(KeyFile, LetsAFileThatAppearedMeanwhileWin)
{
    const std::string theirs = "[account]\nkey=\"" + hexKey + "\"\n";
    // The hook puts a finished file in place just before publishing, as a second program might;
    // the call must then return that key and drop its own.
    options.beforePublish = [&] { write(theirs); };
    EXPECT_EQ(result(), "key " + hexKey);
    EXPECT_EQ(read(), theirs);
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "the temporary file went";
}

TEST_F(KeyFile, ReportsMissingRandomAndAMissingDataHome)
{
    // The random source fails, so there is no key to store and no file may appear under the final
    // name.
    options.random = [](std::span<std::uint8_t>) { return false; };
    EXPECT_EQ(result(), "error Secure random unavailable");
    EXPECT_FALSE(fs::exists(path));
    auto none = AccountKeyFile::recover(std::nullopt, options);
    EXPECT_EQ(std::get<CoachError>(none).domain, "No application-support folder");
}

TEST(AccountKey, NeverPrintsItsValue)
{
    std::ostringstream out;
    out << AccountKey{hexKey};
    EXPECT_EQ(out.str(), "<account key>");
}

TEST(AccountKeyFileLocation, FollowsTheDataHome)
{
    // setenv may make the pointer from getenv stale, so the text is copied first; afterwards the
    // pointer only tells whether the variable was set.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(AccountKeyFile::dataHome(), fs::path("/data/home"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/player", 1);
    // A relative data home is not valid under the XDG rules, so HOME decides instead.
    EXPECT_EQ(AccountKeyFile::dataHome(), fs::path("/home/player/.local/share"));
    EXPECT_EQ(AccountKeyFile::location("/d"), fs::path("/d/Godot/app_userdata/Clanktide/membership.cfg"));
    if (saved)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
