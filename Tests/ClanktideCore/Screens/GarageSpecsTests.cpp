/*
 * Pins the exact wording of the machine cards and of each garage screen. The expected strings are
 * mostly written out here and not taken from the code under test, so a changed factory figure,
 * column spacing or button title shows up as a failure. Such a change needs the matching row
 * updated by hand.
 */
#include "ClanktideCore/Screens/GarageScreen.hpp"
#include "ClanktideCore/Screens/GarageSpecs.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace clanktide;

namespace {

// The figures are kept as text, so the comparison also covers the number of decimals. The drive
// entry includes the class name and the two spaces before the speed.
struct Card {
    const char* id;
    const char* hitDamage;
    const char* interval;
    const char* drive;
};

// Joins the figures in the fixed column layout. The hull line is a constant because every machine
// has 100 HP, and the last line has no line break after it.
std::string card(const Card& c)
{
    return std::string("HIT DAMAGE       ") + c.hitDamage + " HP\nHIT INTERVAL     " + c.interval +
           " s\nHULL             100 HP\nDRIVE " + c.drive + " pt/s";
}

} // namespace

TEST(GarageSpecs, EveryMachineCardReadsItsFactoryFigures)
{
    const Card cards[] = {
        {"kilnjaw", "4.48", "0.32", "Heavy  288"},      {"slagbar", "5.12", "0.32", "Standard  320"},
        {"keel", "4.80", "0.32", "Fast  352"},          {"dropforge", "7.04", "0.48", "Heavy  288"},
        {"wedge", "2.88", "0.40", "Fast  352"},         {"brasscap", "4.48", "0.34", "Fast  352"},
        {"triarch", "5.12", "0.42", "Standard  320"},   {"redshift", "5.12", "0.38", "Standard  320"},
        {"splitjaw", "4.80", "0.34", "Heavy  288"},     {"rivet", "4.48", "0.30", "Fast  352"},
        {"jackknife", "3.52", "0.72", "Standard  320"}, {"mandible", "6.08", "0.80", "Heavy  288"},
        {"sawbridge", "5.76", "0.45", "Standard  320"}, {"compass", "4.16", "0.32", "Standard  320"},
        {"razorwake", "5.12", "0.38", "Fast  352"},
    };
    // Makes a newly added machine fail until it has a row here, as the loop below only visits the
    // rows listed.
    ASSERT_EQ(std::size(cards), BotSelection::allCases().size());
    for (const Card& c : cards) {
        auto machine = BotSelection::fromRawValue(c.id);
        ASSERT_TRUE(machine) << c.id;
        EXPECT_EQ(GarageSpecs::stats(*machine), card(c)) << c.id;
    }
    // Repeats one card as a single literal, so a slip in the `card()` helper cannot hide behind
    // the same slip in all fifteen expectations.
    EXPECT_EQ(
        GarageSpecs::stats(BotSelection::kilnjaw),
        "HIT DAMAGE       4.48 HP\nHIT INTERVAL     0.32 s\nHULL             100 HP\nDRIVE Heavy  288 pt/s");
}

TEST(GarageSpecs, WeaponLineAndTradeoffNameTheMachine)
{
    const BotSelection rivet = *BotSelection::fromRawValue("rivet");
    EXPECT_EQ(rivet.displayName(), "RIVET");
    EXPECT_EQ(GarageSpecs::weaponLine(rivet), "FRONT BEATER / FEED BURNER");
    EXPECT_EQ(GarageSpecs::weaponLine(BotSelection::kilnjaw), "GUARDED DRUM / BRAWLER");
    // The name and briefing are taken from the machine itself, so only the joining separator and
    // the order are pinned here.
    EXPECT_EQ(GarageSpecs::tradeoff(rivet),
              std::string(rivet.specialName()) + " · " + std::string(rivet.specialBriefing()));
}

TEST(GarageScreenText, EachScreenHasItsTitlesAndButtons)
{
    const BotSelection kilnjaw = BotSelection::kilnjaw;
    // An empty title means that the screen does not have that button at all; an empty string would
    // not compare equal to it.
    struct Row {
        GarageScreen screen;
        const char* title;
        const char* subtitle;
        std::optional<std::string> primary, secondary;
    } rows[] = {
        {GarageScreen::garage, "Select machine",
         "15 machines. Choose a chassis to inspect its weapon and drive.", "READY MATCH →", std::nullopt},
        {GarageScreen::ready, "READY FOR CONTACT", "KILNJAW vs VORKA BOT / 120 SECOND MATCH", "START MATCH →",
         "CHANGE MACHINE"},
        {GarageScreen::paused, "MATCH PAUSED", "Simulation stopped. Resume when you are ready.",
         "RESUME MATCH →", "LEAVE FOR GARAGE"},
        {GarageScreen::results, "KNOCKOUT", "KILNJAW WINS", "REMATCH →", "GARAGE"},
        {GarageScreen::store, "THE FINISHING BAY", "Optional cosmetic finishes. No competitive advantage.",
         std::nullopt, "BACK TO GARAGE"},
        {GarageScreen::closeup, "KILNJAW", "MACHINE INSPECTION / ACTUAL IN-GAME GEOMETRY", "BACK TO GARAGE",
         std::nullopt},
    };
    for (const Row& row : rows) {
        // The result texts are passed for every screen, yet only the results row shows them, which
        // proves that the others ignore them.
        const GarageScreenText text = GarageScreenText::of(row.screen, kilnjaw, "KNOCKOUT", "KILNJAW WINS");
        EXPECT_EQ(text.title, row.title) << int(row.screen);
        EXPECT_EQ(text.subtitle, row.subtitle) << int(row.screen);
        EXPECT_EQ(text.primary, row.primary) << int(row.screen);
        EXPECT_EQ(text.secondary, row.secondary) << int(row.screen);
    }
    // Without result texts and with a second machine, this shows that the name in the subtitle
    // follows the selection and is not fixed.
    EXPECT_EQ(GarageScreenText::of(GarageScreen::ready, *BotSelection::fromRawValue("rivet")).subtitle,
              "RIVET vs VORKA BOT / 120 SECOND MATCH");
}
