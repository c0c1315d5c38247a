/*
 * Checks that player choices are stored in a named defaults suite and read back with sensible
 * fallbacks. Each test opens PlayerPreferences over a suite in a temporary folder, then compares
 * its getters with the raw store or with a second object. Missing, mistyped and unknown values
 * read as the defaults, and reading them leaves the stored value in place.
 */
#include "ClanktideCore/Model/Player/PlayerPreferences.hpp"

#include "Platform/Storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using clanktide::BotKind;
using clanktide::BotSelection;
using clanktide::PlayerPreferences;
using platform::storage::UserDefaults;

namespace {

class PlayerPreferencesTest : public testing::Test {
protected:
    // Each call opens the same suite name in the same folder, so a second call stands for another
    // part of the program or a later run. The folder belongs to the fixture and outlives the
    // objects made in a test.
    UserDefaults suite() const { return UserDefaults(PlayerPreferences::suiteName, folder.path()); }

    TemporaryFolder folder;
};

} // namespace

TEST_F(PlayerPreferencesTest, FreshSuiteGivesTheDefaults)
{
    PlayerPreferences preferences(suite());
    EXPECT_EQ(preferences.selectedBot(), BotSelection::kilnjaw);
    EXPECT_FALSE(preferences.windowed());
    EXPECT_EQ(preferences.preferredFinishID(), std::nullopt);
    // The suite name also forms the file name, so changing this ending would leave earlier choices
    // behind in another file.
    EXPECT_TRUE(PlayerPreferences::suiteName.ends_with(".local-preferences.v1"));
}

TEST_F(PlayerPreferencesTest, ChoicesRoundTripThroughTheSuite)
{
    {
        // The inner scope ends this object before the suite is reopened, so the values below must
        // come from the store and not from its members.
        PlayerPreferences preferences(suite());
        preferences.setSelectedBot(BotSelection{BotKind::razorwake});
        preferences.setWindowed(true);
        preferences.setPreferredFinishID("furnace-copper");
    }
    PlayerPreferences reopened(suite());
    EXPECT_EQ(reopened.selectedBot(), BotSelection{BotKind::razorwake});
    EXPECT_EQ(reopened.defaults().string("selectedBot"), "razorwake");
    EXPECT_TRUE(reopened.windowed());
    EXPECT_EQ(reopened.preferredFinishID(), "furnace-copper");

    reopened.setPreferredFinishID(std::nullopt);
    EXPECT_EQ(reopened.preferredFinishID(), std::nullopt);
    // Clearing the finish removes the key rather than storing an empty value.
    EXPECT_FALSE(reopened.defaults().contains("preferredFinishID"));
}

TEST_F(PlayerPreferencesTest, UnusableStoredValuesFallBackAndStayAsTheyWere)
{
    struct Case {
        const char* key;
        UserDefaults::Value stored;
    };
    // The bot name is case-sensitive, and types are not converted: neither the text "true" nor the
    // integer 1 turns windowed on.
    const Case cases[] = {
        {"selectedBot", std::string("KILNJAW")}, {"selectedBot", std::string("bogus")},
        {"selectedBot", std::int64_t{3}},        {"windowed", std::string("true")},
        {"windowed", std::int64_t{1}},           {"preferredFinishID", true},
    };
    for (const Case& c : cases) {
        UserDefaults store = suite();
        store.set(c.key, c.stored);
        PlayerPreferences preferences(store);
        EXPECT_EQ(preferences.selectedBot(), BotSelection::kilnjaw) << c.key;
        EXPECT_FALSE(preferences.windowed()) << c.key;
        EXPECT_EQ(preferences.preferredFinishID(), std::nullopt) << c.key;
        // Falling back happens on reading alone; the unusable value is not overwritten with the
        // default.
        EXPECT_EQ(store.object(c.key), c.stored) << c.key;
        // All cases share one folder, so a key left behind would spoil the checks of the next
        // case.
        store.remove(c.key);
    }
}

TEST_F(PlayerPreferencesTest, TwoObjectsOverTheSuiteSeeEachOther)
{
    PlayerPreferences garage(suite());
    PlayerPreferences controller(suite());
    garage.setSelectedBot(BotSelection::keel);
    // The two objects hold separate UserDefaults, and the change is seen without reopening, so a
    // getter must not answer from a value cached at construction.
    EXPECT_EQ(controller.selectedBot(), BotSelection::keel);
    controller.setWindowed(!controller.windowed());
    EXPECT_TRUE(garage.windowed());
}

TEST_F(PlayerPreferencesTest, CorruptFileGivesTheDefaults)
{
    auto path = folder.path() / (std::string(PlayerPreferences::suiteName) + ".json");
    // The text breaks off inside the second value. The bot entry before it is complete, yet it is
    // not salvaged: the whole file counts as unreadable and the bot is kilnjaw, not keel.
    writeFileText(path, R"({"selectedBot": "keel", "windowed": tr)");
    PlayerPreferences preferences(suite());
    EXPECT_EQ(preferences.selectedBot(), BotSelection::kilnjaw);
    EXPECT_FALSE(preferences.windowed());
    // The damaged file is kept beside the original name with an added ending. The += works on a
    // temporary copy of the path.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path) += ".unreadable"));
}
