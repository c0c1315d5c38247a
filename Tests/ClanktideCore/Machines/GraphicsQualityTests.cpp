/*
 * Checks how a graphics quality choice becomes a stored integer and is read back. Each test starts
 * with its own empty folder, and the store objects made over it share one settings file, so a
 * value written by hand or through one object can be read through another. The tests pin the
 * integers 0 to 2 and their order, and that an absent or unusable value reads as balanced while
 * the stored value stays untouched.
 */
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "Platform/Storage/UserDefaults.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace clanktide;
using platform::storage::UserDefaults;

namespace {

class GraphicsQualityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time in separate
        // folders. Clearing the folder first removes what an aborted run may have left under the
        // same name.
        folder_ = std::filesystem::temp_directory_path() /
                  ("clanktide-quality-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    UserDefaults store() const { return UserDefaults("quality-test", folder_); }
    // Writes the suite file by hand, as a player editing it would.
    void writeFile(const std::string& json) const { std::ofstream(store().filePath()) << json; }

    std::filesystem::path folder_;
};

TEST_F(GraphicsQualityTest, CasesTitlesAndRawValuesInOrder)
{
    const auto& cases = GraphicsQuality::allCases();
    ASSERT_EQ(cases.size(), 3u);
    const char* titles[] = {"Performance", "Balanced", "High"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cases[i].rawValue(), i);
        EXPECT_EQ(cases[i].title(), titles[i]);
        EXPECT_EQ(GraphicsQuality::fromRawValue(i), cases[i]);
    }
    EXPECT_EQ(GraphicsQuality::fromRawValue(-1), std::nullopt);
    EXPECT_EQ(GraphicsQuality::fromRawValue(3), std::nullopt);
}

TEST_F(GraphicsQualityTest, StoredValuesReadAsTheirCaseOrBalancedAndStayAsWritten)
{
    struct Case {
        const char* json;
        GraphicsQuality want;
    };
    // Only the JSON integers 0, 1 and 2 select a case: the string "2", true and 2.0 all read as
    // balanced, as does text that is not JSON.
    const Case cases[] = {
        {"{}", GraphicsQuality::balanced},
        {R"({"graphicsQuality": 0})", GraphicsQuality::performance},
        {R"({"graphicsQuality": 1})", GraphicsQuality::balanced},
        {R"({"graphicsQuality": 2})", GraphicsQuality::high},
        {R"({"graphicsQuality": 3})", GraphicsQuality::balanced},
        {R"({"graphicsQuality": -1})", GraphicsQuality::balanced},
        {R"({"graphicsQuality": "2"})", GraphicsQuality::balanced},
        {R"({"graphicsQuality": true})", GraphicsQuality::balanced},
        {R"({"graphicsQuality": 2.0})", GraphicsQuality::balanced},
        {"not json at all", GraphicsQuality::balanced},
    };
    for (const Case& c : cases) {
        writeFile(c.json);
        const UserDefaults defaults = store();
        const auto before = defaults.object("graphicsQuality");
        EXPECT_EQ(GraphicsQuality::selected(defaults), c.want) << c.json;
        EXPECT_EQ(defaults.object("graphicsQuality"), before) << c.json;
    }
}

TEST_F(GraphicsQualityTest, SettingStoresTheIntegerAndReadsBack)
{
    UserDefaults defaults = store();
    GraphicsQuality::setSelected(GraphicsQuality::performance, defaults);
    EXPECT_EQ(defaults.integer("graphicsQuality"), 0);
    EXPECT_EQ(GraphicsQuality::selected(defaults), GraphicsQuality::performance);
    GraphicsQuality::setSelected(GraphicsQuality::high, defaults);
    // Read through a newly made store, so the 2 must be visible outside the object that wrote it.
    EXPECT_EQ(GraphicsQuality::selected(store()), GraphicsQuality::high);
}

} // namespace
