/*
 * Exercises a key-value store that keeps each suite as one JSON file in a folder, checking both
 * what the store returns and what ends up on disk. Tests write through one store, then read
 * through another or parse the file directly, so a fault in the writer cannot hide behind the same
 * store's memory. Since stores over one suite share their state while they live, a test that needs
 * a fresh read first lets every earlier store go out of scope. The later tests feed in hostile or
 * unusual files and check that each is either kept with its values intact or moved aside whole.
 */
#include "Platform/Storage/UserDefaults.hpp"

#include "Platform/Storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

using platform::storage::UserDefaults;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and
// nothing leaks from one to the next.
class UserDefaultsTest : public testing::Test {
protected:
    TemporaryFolder folder;
    // Each call opens another store over the same suite and folder.
    UserDefaults store() const { return UserDefaults("test.suite", folder.path()); }
    fs::path file() const { return folder.path() / "test.suite.json"; }
    // Parsing throws when the file is missing or malformed, which fails the test by itself.
    nlohmann::json onDisk() const { return nlohmann::json::parse(fileText(file())); }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossLaunches)
{
    {
        UserDefaults defaults = store();
        defaults.set("flag", true);
        defaults.set("count", 3);
        // 2^60 does not fit in 32 bits, so it shows that whole numbers keep their full width.
        defaults.set("big", std::int64_t{1} << 60);
        defaults.set("ratio", 0.25);
        defaults.set("whole", 2.0);
        defaults.set("name", "razorwake");
        defaults.set("text", "true");
    }
    // Every store is gone, so this one reads the file afresh.
    UserDefaults defaults = store();
    EXPECT_EQ(defaults.boolean("flag"), true);
    EXPECT_EQ(defaults.integer("count"), 3);
    EXPECT_EQ(defaults.integer("big"), std::int64_t{1} << 60);
    EXPECT_EQ(defaults.number("ratio"), 0.25);
    // The value must come back as a double: a writer that printed 2.0 as 2 would turn it into a
    // whole number on the next read.
    EXPECT_EQ(defaults.object("whole"), UserDefaults::Value{2.0});
    EXPECT_EQ(defaults.string("name"), "razorwake");
    EXPECT_EQ(defaults.object("count"), UserDefaults::Value{std::int64_t{3}});
}

TEST_F(UserDefaultsTest, ReadsOnlyTheStoredKind)
{
    UserDefaults defaults = store();
    defaults.set("text", "true");
    defaults.set("one", 1);
    defaults.set("half", 0.5);
    defaults.set("flag", false);

    // Nothing is converted: the text "true" and the number 1 are not booleans, and 0.5 is not
    // rounded to fit an integer. The one widening allowed is from a whole number to a double,
    // checked below.
    EXPECT_EQ(defaults.boolean("text"), std::nullopt);
    EXPECT_EQ(defaults.boolean("one"), std::nullopt);
    EXPECT_EQ(defaults.integer("half"), std::nullopt);
    EXPECT_EQ(defaults.integer("text"), std::nullopt);
    EXPECT_EQ(defaults.string("flag"), std::nullopt);
    // A whole number is still a number.
    EXPECT_EQ(defaults.number("one"), 1.0);
    EXPECT_EQ(defaults.boolean("missing"), std::nullopt);
    EXPECT_EQ(defaults.object("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemoved)
{
    {
        UserDefaults defaults = store();
        defaults.set("finish", "tempered-cobalt");
        defaults.set("keep", 7);
        defaults.remove("finish");
        // Removing a key that was never set must do nothing.
        defaults.remove("never-there");
        EXPECT_FALSE(defaults.contains("finish"));
    }
    UserDefaults defaults = store();
    EXPECT_FALSE(defaults.contains("finish"));
    EXPECT_EQ(defaults.integer("keep"), 7);
    // Comparing the whole document also shows that no null or other trace of the removed key is
    // written.
    EXPECT_EQ(onDisk(), (nlohmann::json{{"keep", 7}}));
}

TEST_F(UserDefaultsTest, StoresOverOneSuiteShareWrites)
{
    UserDefaults a = store();
    // The same folder spelled differently, ending in "/./". Both spellings must lead to one shared
    // suite, or the two stores would hold diverging values.
    UserDefaults b("test.suite", folder.path() / "." / "");
    a.set("windowed", true);
    EXPECT_EQ(b.boolean("windowed"), true);
    b.set("windowed", false);
    EXPECT_EQ(a.boolean("windowed"), false);

    // Sharing goes by suite name as well as folder, so a neighbour in the same folder sees
    // nothing.
    UserDefaults other("other.suite", folder.path());
    EXPECT_FALSE(other.contains("windowed"));
}

TEST_F(UserDefaultsTest, PicksUpAFileRewrittenByAnotherProcess)
{
    UserDefaults defaults = store();
    defaults.set("a", 1);
    // Changes the file behind the open store, which must notice at its next read.
    writeFileText(file(), R"({"a": 2, "b": "new"})");
    EXPECT_EQ(defaults.integer("a"), 2);
    // The write must build on the rewritten file: "b" was never set through this store and would
    // be lost if the store saved only what it had set itself.
    defaults.set("c", true);
    EXPECT_EQ(onDisk(), (nlohmann::json{{"a", 2}, {"b", "new"}, {"c", true}}));
}

TEST_F(UserDefaultsTest, WritesAPrivateFileAtomically)
{
    UserDefaults defaults = store();
    defaults.set("key", "value");
    struct stat info;
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask keeps the permission bits; 0600 is read and write for the owner and nothing for
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the suite file is left behind.
    int entries = 0;
    // The suite file adds 1 and anything else adds 100, so the sum is 1 only when the suite file
    // is alone. A leftover temporary file would give 101.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        entries += entry.path() == file() ? 1 : 100;
    EXPECT_EQ(entries, 1);
}

TEST_F(UserDefaultsTest, UnusableFilesAreSetAsideAndTheSuiteStartsEmpty)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"truncated", R"({"selectedBot": "kee)"},
        {"not JSON", "\x01\x02garbage"},
        {"not an object", R"(["selectedBot", "keel"])"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        TemporaryFolder scratch;
        fs::path path = scratch.path() / "test.suite.json";
        writeFileText(path, c.text);
        UserDefaults defaults("test.suite", scratch.path());
        // None of the cases may throw or yield a partial value, not even the truncated one that
        // names this key.
        EXPECT_FALSE(defaults.contains("selectedBot")) << c.name;
        // Appending with += changes a path in place, so it is done on a copy. The bytes must
        // survive unchanged, which lets a user recover them.
        EXPECT_EQ(fileText(fs::path(path) += ".unreadable"), c.text) << c.name;

        // The original name is free again after the move, and the new file holds only what is
        // written now.
        defaults.set("windowed", true);
        EXPECT_EQ(nlohmann::json::parse(fileText(path)), (nlohmann::json{{"windowed", true}})) << c.name;
    }
}

TEST_F(UserDefaultsTest, SetAsideNeverOverwritesAnEarlierOne)
{
    // The plain ".unreadable" name is already taken, so the next file has to go to ".unreadable-2"
    // with both contents kept.
    writeFileText(fs::path(file()) += ".unreadable", "first");
    writeFileText(file(), "second");
    UserDefaults defaults = store();
    EXPECT_FALSE(defaults.contains("x"));
    EXPECT_EQ(fileText(fs::path(file()) += ".unreadable"), "first");
    EXPECT_EQ(fileText(fs::path(file()) += ".unreadable-2"), "second");
}

TEST_F(UserDefaultsTest, AFolderInThePlaceOfTheFileIsSetAside)
{
    // Creating "inside" makes the suite file's own path a non-empty directory, which can be
    // neither read nor replaced by a file until it is moved away.
    fs::create_directories(file() / "inside");
    UserDefaults defaults = store();
    defaults.set("k", 1);
    EXPECT_TRUE(fs::is_directory(fs::path(file()) += ".unreadable"));
    EXPECT_EQ(onDisk(), (nlohmann::json{{"k", 1}}));
}

TEST_F(UserDefaultsTest, ValuesOfOtherKindsReadAbsentAndSurviveWrites)
{
    writeFileText(file(), R"({"nested": {"a": [1, 2]}, "nothing": null, "list": [true], "keep": "x"})");
    UserDefaults defaults = store();
    // Such keys are present but have no value the store can express, so contains() and object()
    // deliberately disagree.
    for (const char* key : {"nested", "nothing", "list"}) {
        EXPECT_EQ(defaults.object(key), std::nullopt) << key;
        EXPECT_TRUE(defaults.contains(key)) << key;
    }
    defaults.set("added", 1);
    auto json = onDisk();
    // The inner braces make an object, because each element is a pair starting with a string; {1,
    // 2} becomes an array.
    EXPECT_EQ(json["nested"], (nlohmann::json{{"a", {1, 2}}}));
    EXPECT_TRUE(json["nothing"].is_null());
    EXPECT_EQ(json["list"], nlohmann::json::array({true}));
    EXPECT_EQ(json["keep"], "x");
    EXPECT_EQ(json["added"], 1);
}

TEST_F(UserDefaultsTest, NonFiniteNumbersAreNotStored)
{
    UserDefaults defaults = store();
    defaults.set("ratio", 0.5);
    // JSON has no notation for infinity or NaN. Setting one is ignored, so the earlier 0.5 stays
    // instead of being replaced or removed.
    defaults.set("ratio", std::numeric_limits<double>::infinity());
    defaults.set("ratio", std::nan(""));
    EXPECT_EQ(defaults.number("ratio"), 0.5);
}

TEST(UserDefaults, SuiteNamesCannotReachOutsideTheFolder)
{
    TemporaryFolder folder;
    // The name becomes part of a file name, so empty names, separators of either kind, a leading
    // dot and spaces are refused at construction.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "a b", "a\\b"})
        EXPECT_THROW(UserDefaults(name, folder.path()), std::invalid_argument) << name;
    // Dots and hyphens inside a name are fine.
    EXPECT_NO_THROW(UserDefaults("game.clanktide.local-preferences.v1", folder.path()));
}

TEST(UserDefaults, FolderFollowsTheConfigurationHome)
{
    // Puts both variables back when the test ends, even if an exception leaves it early. An empty
    // optional means the variable was unset, which differs from being set to an empty string.
    struct Restore {
        std::optional<std::string> config, home;
        ~Restore()
        {
            config ? ::setenv("XDG_CONFIG_HOME", config->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
            home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
        }
    } restore;
    // Copied into strings now, since setenv may invalidate the pointer getenv returned.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) restore.config = v;
    if (const char* v = std::getenv("HOME")) restore.home = v;

    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    EXPECT_EQ(UserDefaults::defaultFolder(), fs::path("/srv/config/clanktide"));
    // A relative configuration home is not one.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(UserDefaults::defaultFolder(), fs::path("/home/player/.config/clanktide"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefaults::defaultFolder(), fs::path("/home/player/.config/clanktide"));
    ::unsetenv("HOME");
    // With neither variable set there is no folder to name, and the empty path says so.
    EXPECT_EQ(UserDefaults::defaultFolder(), fs::path());

    // Without any home the suite still works, in memory.
    UserDefaults memory("memory.only");
    memory.set("k", true);
    // A second store over the suite sees the value because `memory` is still alive and shares its
    // state; there is no file to carry it.
    EXPECT_EQ(UserDefaults("memory.only").boolean("k"), true);
    EXPECT_TRUE(memory.filePath().empty());
}

namespace {

// Builds brackets nested exactly `depth` levels deep. The innermost empty pair is one level, so
// each loop adds depth - 1 more: nested(3) is "[[[]]]" and nested(2, '{', '}') is {"a":{}}.
std::string nested(int depth, char open = '[', char close = ']')
{
    std::string inner = open == '{' ? "{}" : "[]";
    std::string text;
    for (int i = 1; i < depth; ++i)
        text += open == '{' ? "{\"a\":" : std::string(1, open);
    text += inner;
    for (int i = 1; i < depth; ++i)
        text += close;
    return text;
}

// Builds an object whose values equal their key's number: manyKeys(2) is {"key0":0,"key1":1}.
std::string manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Opens the file the way the game does, writes one key, and reports whether the file was kept.
bool keptAfterAWrite(const fs::path& folder, const std::string& text)
{
    const fs::path path = folder / "test.suite.json";
    writeFileText(path, text);
    // The store is a temporary that is gone after this statement, so whatever a caller opens next
    // reads the file afresh.
    UserDefaults("test.suite", folder).set("windowed", true);
    const bool setAside = fs::exists(fs::path(path) += ".unreadable");
    // Being set aside is only acceptable if the old bytes are intact and the new file holds
    // nothing but the key just written.
    if (setAside) {
        EXPECT_EQ(fileText(fs::path(path) += ".unreadable"), text) << "the unreadable file keeps its bytes";
        EXPECT_EQ(nlohmann::json::parse(fileText(path)), (nlohmann::json{{"windowed", true}}));
    }
    return !setAside;
}

} // namespace

TEST_F(UserDefaultsTest, DeeplyNestedFilesAreSetAsideAndWritesNeverRecurseThroughThem)
{
    struct Case {
        const char* name;
        std::string text;
        bool kept;
    };
    // The top-level object is the first of the 64 levels a file may hold.
    const Case cases[] = {
        {"64 levels of arrays", "{\"a\":" + nested(63) + "}", true},
        {"64 levels of objects", "{\"a\":" + nested(63, '{', '}') + "}", true},
        {"65 levels", "{\"a\":" + nested(64) + "}", false},
        {"20,000 levels", "{\"a\":" + nested(20000) + "}", false},
        {"100,000 levels, unbalanced", "{\"a\":" + std::string(100000, '['), false},
    };
    // The deepest cases would exhaust the stack of code that recurses once per level, and that
    // would end the whole run, not just fail one check.
    for (const Case& c : cases) {
        TemporaryFolder scratch;
        EXPECT_EQ(keptAfterAWrite(scratch.path(), c.text), c.kept) << c.name;
    }
}

TEST_F(UserDefaultsTest, RewritingNeverGrowsAFileBeyondItsValues)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // The enclosing object and array are two levels, so siblings of 62 reach exactly the 64
    // allowed. There are 201 of them at 124 bytes each, about 25 KB in all.
    std::string siblings = "[" + nested(62);
    for (int i = 0; i < 200; ++i)
        siblings += "," + nested(62);
    siblings += "]";
    std::string wide = "[0";
    for (int i = 1; i < 10000; ++i)
        wide += "," + std::to_string(i);
    wide += "]";
    // Indenting by depth would write the siblings as 1.5 MB.
    const Case cases[] = {
        {"nested arrays", "{\"a\":" + nested(63) + ",\"b\":1}"},
        {"nested objects", "{\"a\":" + nested(63, '{', '}') + "}"},
        {"nested siblings", "{\"a\":" + siblings + "}"},
        {"wide array", "{\"a\":" + wide + "}"},
    };
    for (const Case& c : cases) {
        TemporaryFolder scratch;
        ASSERT_TRUE(keptAfterAWrite(scratch.path(), c.text)) << c.name;
        const std::string written = fileText(scratch.path() / "test.suite.json");
        // The layout adds a line per top-level key; the new key needs one more.
        EXPECT_LE(written.size(), c.text.size() + 64) << c.name;
        // Small output alone proves little, so the value is also compared with the input.
        EXPECT_EQ(nlohmann::json::parse(written)["a"], nlohmann::json::parse(c.text)["a"]) << c.name;
    }
}

TEST_F(UserDefaultsTest, FilesOfManyKeysOpenUpToTheSizeBound)
{
    struct Case {
        const char* name;
        std::string text;
        bool kept;
    };
    std::string oversized = manyKeys(10);
    // Inserted right after the opening brace, the padding alone is 1,048,576 bytes. The text stays
    // valid JSON, so size is the only reason left to refuse it.
    oversized.insert(1, "\"pad\":\"" + std::string(1 << 20, 'x') + "\",");
    const Case cases[] = {
        {"50,000 keys", manyKeys(50000), true},
        {"beyond 1 MB", oversized, false},
    };
    for (const Case& c : cases) {
        TemporaryFolder scratch;
        ASSERT_EQ(keptAfterAWrite(scratch.path(), c.text), c.kept) << c.name;
        // For a file set aside, the helper has already checked both files.
        if (!c.kept) continue;
        UserDefaults defaults("test.suite", scratch.path());
        EXPECT_EQ(defaults.integer("key49999"), 49999);
        const std::string written = fileText(scratch.path() / "test.suite.json");
        // The 50,000 original keys plus "windowed".
        EXPECT_EQ(nlohmann::json::parse(written).size(), 50001u);
        EXPECT_LT(written.find("\"key0\""), written.find("\"key1\"")) << "keys keep the file's order";
        // A new key goes after the existing ones.
        EXPECT_LT(written.find("\"key49999\""), written.find("\"windowed\""));
    }
}

TEST_F(UserDefaultsTest, ValuesTheGameDoesNotOwnKeepTheirValueOrTheFileIsSetAside)
{
    struct Case {
        const char* name;
        const char* text;
        bool kept;
        const char* key;
        nlohmann::json expected;
    };
    // Rows that are not kept carry an empty key and a null, which the loop never looks at.
    const Case cases[] = {
        // Beyond 64 bits the library holds the nearest double, as the store's header says.
        {"whole number beyond 64 bits", R"({"n": 123456789012345678901234567890})", true, "n",
         1.2345678901234568e+29},
        {"largest unsigned", R"({"n": 18446744073709551615})", true, "n", 18446744073709551615u},
        {"text in many scripts", R"({"s": "ä \u00e9 \ud83d\ude00 \"q\""})", true, "s", "ä é 😀 \"q\""},
        {"nested values", R"({"o": {"z": [1, 2.5, null], "a": false}})", true, "o",
         nlohmann::json::parse(R"({"z": [1, 2.5, null], "a": false})")},
        {"duplicate keys", R"({"n": 1, "n": 2})", false, "", nullptr},
        {"duplicate nested keys", R"({"o": {"a": 1, "a": 1}})", false, "", nullptr},
    };
    for (const Case& c : cases) {
        TemporaryFolder scratch;
        ASSERT_EQ(keptAfterAWrite(scratch.path(), c.text), c.kept) << c.name;
        if (!c.kept) continue;
        const auto json = nlohmann::json::parse(fileText(scratch.path() / "test.suite.json"));
        EXPECT_EQ(json[c.key], c.expected) << c.name;
        // The library treats numbers of different kinds as equal, so 1 == 1.0 holds; only the type
        // shows that a whole number was not turned into a double.
        EXPECT_EQ(json[c.key].type(), c.expected.type()) << c.name;
    }
}

TEST_F(UserDefaultsTest, AWriteReachesTheDiskOnlyWhenItChangesTheKeyWritten)
{
    UserDefaults defaults = store();
    defaults.set("count", 1);
    struct stat before {};
    ::stat(file().c_str(), &before);

    defaults.set("count", 1);
    defaults.remove("absent");
    struct stat after {};
    ::stat(file().c_str(), &after);
    // Replacing the file with a new one would change its inode, so an equal number means neither
    // call above replaced it.
    EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged value is not rewritten";

    // A whole number and the same value as a double are different kinds to the reader.
    defaults.set("count", 1.0);
    // The two values compare equal as numbers, so a store that skipped writes on numeric equality
    // alone would still return 1 here.
    EXPECT_EQ(defaults.integer("count"), std::nullopt);
    EXPECT_TRUE(onDisk()["count"].is_number_float());
}
