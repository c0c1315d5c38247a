/*
 * Checks the tables that tie machines, their gear and the arena pickups together: which gear each
 * machine carries, the names and briefings shown for it, and the colours. The display name doubles
 * as the raw value, so parsing and showing a name must agree exactly.
 */
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"

#include <gtest/gtest.h>

#include <set>

using clanktide::BattleGear;
using clanktide::BotKind;
using clanktide::BotSelection;
using clanktide::DesktopPickup;

TEST(BattleGear, EveryMachineCarriesItsGear)
{
    struct Case {
        BotKind kind;
        BattleGear gear;
        bool continuous;
    };
    const Case cases[] = {
        {BotKind::kilnjaw, BattleGear::drone, true},   {BotKind::slagbar, BattleGear::missiles, true},
        {BotKind::keel, BattleGear::hook, true},       {BotKind::dropforge, BattleGear::weight, false},
        {BotKind::wedge, BattleGear::oil, false},      {BotKind::brasscap, BattleGear::shock, true},
        {BotKind::triarch, BattleGear::shock, true},   {BotKind::redshift, BattleGear::missiles, true},
        {BotKind::splitjaw, BattleGear::flame, true},  {BotKind::rivet, BattleGear::flame, true},
        {BotKind::jackknife, BattleGear::net, false},  {BotKind::mandible, BattleGear::malware, false},
        {BotKind::sawbridge, BattleGear::saw, false},  {BotKind::compass, BattleGear::flame, true},
        {BotKind::razorwake, BattleGear::laser, true},
    };
    // Stops here if a machine is added without a row. Only the number of rows is compared, so a
    // machine listed twice in place of another would pass.
    ASSERT_EQ(std::size(cases), BotKind::count);
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind.gear(), c.gear) << c.kind.rawValue();
        EXPECT_EQ(c.kind.continuousSpinner(), c.continuous) << c.kind.rawValue();
    }
}

TEST(BattleGear, SelectionNamesAndBriefsItsSpecial)
{
    EXPECT_EQ(BotSelection::kilnjaw.specialName(), "Attack drone");
    EXPECT_EQ(BotSelection::kilnjaw.specialBriefing(), "Launch a 12s hunter with twin saws and a flame jet.");
    // The expected text has the typographic apostrophe U+2019; a plain one would not match.
    EXPECT_EQ(BotSelection{BotKind::jackknife}.specialBriefing(),
              "Cast the net to bind the rival\u2019s wheels for 4s.");
}

TEST(BattleGear, ParsesOnlyExactDisplayNames)
{
    EXPECT_EQ(BattleGear::fromRawValue("Flamethrower"), BattleGear::flame);
    EXPECT_EQ(BattleGear::fromRawValue("Attack drone"), BattleGear::drone);
    // Parsing neither folds case nor trims: a lower-case initial, a capital in the second word, a
    // leading space and the empty string all fail.
    for (const char* name : {"flamethrower", "Attack Drone", " Malware", ""})
        EXPECT_FALSE(BattleGear::fromRawValue(name)) << name;
    for (BattleGear gear : BattleGear::allCases())
        EXPECT_EQ(BattleGear::fromRawValue(gear.rawValue()), gear);

    // Pickups parse by the same exact rule. "Malware" is both a gear and a pickup name, so the
    // type asked decides which one it becomes.
    EXPECT_EQ(DesktopPickup::fromRawValue("XP slow mode"), DesktopPickup::xp);
    EXPECT_EQ(DesktopPickup::fromRawValue("Malware"), DesktopPickup::malware);
    EXPECT_FALSE(DesktopPickup::fromRawValue("xp slow mode"));
}

TEST(BattleGear, PowerPackYellowIsNotTheGearYellow)
{
    // The power pack is pure yellow, full red and green without blue, while hook and weight share
    // another tint. The malware pickup, by contrast, has to match its gear.
    EXPECT_EQ(DesktopPickup(DesktopPickup::power).color(), platform::graphics::Color::rgb(1, 1, 0));
    EXPECT_NE(DesktopPickup(DesktopPickup::power).color(), BattleGear(BattleGear::hook).tint());
    EXPECT_EQ(BattleGear(BattleGear::hook).tint(), BattleGear(BattleGear::weight).tint());
    EXPECT_EQ(DesktopPickup(DesktopPickup::malware).color(), BattleGear(BattleGear::malware).tint());

    // A set keeps equal colours once, so reaching the full count means no two pickups look the
    // same.
    std::set<std::tuple<double, double, double>> pickupColors;
    for (DesktopPickup pickup : DesktopPickup::allCases()) {
        auto c = pickup.color();
        pickupColors.insert({c.red, c.green, c.blue});
    }
    EXPECT_EQ(pickupColors.size(), DesktopPickup::count);
}
