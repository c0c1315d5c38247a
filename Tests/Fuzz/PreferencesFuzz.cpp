#include "FuzzCheck.hpp"

#include "Platform/Storage/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

// Any bytes as the settings file: the store opens it, reads and writes a key, and either keeps the
// file's values, rewritten in a size that grows with the input only, or sets the file aside with
// its bytes intact and starts empty.

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using platform::storage::UserDefaults;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each input's files go when its check ends, however it ends.
struct Cleared {
    const fs::path& folder;
    ~Cleared()
    {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            fs::remove_all(entry.path(), ignored);
    }
};

} // namespace

void checkPreferencesFile(std::span<const std::uint8_t> bytes)
{
    static const fs::path folder = scratchFolder("preferences");
    const Cleared cleared{folder};
    const fs::path file = folder / "fuzz.suite.json";
    const std::string text(bytes.begin(), bytes.end());
    std::ofstream(file, std::ios::binary) << text;

    {
        UserDefaults defaults("fuzz.suite", folder);
        (void)defaults.object("a");
        (void)defaults.contains("fuzz.written");
        defaults.set("fuzz.written", 1);
        expect(defaults.integer("fuzz.written") == 1, "a written value reads back");
    }
    const std::string written = readFile(file);
    fs::path aside = file;
    aside += ".unreadable";
    if (fs::exists(aside)) {
        expect(readFile(aside) == text, "an unusable file is set aside with its bytes intact");
        expect(written == "{\n  \"fuzz.written\": 1\n}\n", "a suite set aside starts empty");
        return;
    }

    // Kept: the file was a JSON object the store accepts, and every value of it is still there.
    expect(written.size() <= 8 * text.size() + 64, "a rewrite grows with the file, not faster");
    const auto before = nlohmann::json::parse(text, nullptr, false);
    const auto after = nlohmann::json::parse(written, nullptr, false);
    expect(before.is_object(), "only a JSON object is kept");
    expect(after.is_object(), "the rewrite is a JSON object");
    auto expected = before;
    expected["fuzz.written"] = 1;
    expect(after == expected, "the rewrite keeps every value of the file");

    UserDefaults again("fuzz.suite", folder);
    expect(again.integer("fuzz.written") == 1, "the rewrite opens again");
    expect(!fs::exists(aside), "the store's own file is never set aside");
}

} // namespace fuzz
