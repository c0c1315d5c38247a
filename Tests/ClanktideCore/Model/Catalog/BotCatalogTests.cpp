/*
 * Pins the list of machines, their ids and their texts, which the kind, identity and selection
 * types present in different ways. A kind is the key: it parses from an id or a key code, looks up
 * its identity, and is wrapped by a selection that passes on the identity's texts. The expected
 * tables are written out in full, so adding, reordering or rewording a machine means changing them
 * too. The tests only read shared constants and can run in any order.
 */
#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace clanktide;

namespace {

// The order matters: a position here is the expected index of the kind, and the first five entries
// are the legacy machines.
const std::vector<std::string> expectedIds{
    "kilnjaw",  "slagbar", "keel",      "dropforge", "wedge",     "brasscap", "triarch",   "redshift",
    "splitjaw", "rivet",   "jackknife", "mandible",  "sawbridge", "compass",  "razorwake",
};

} // namespace

TEST(BotKind, CasesRunInDeclarationOrderAndParseBackExactly)
{
    const auto& cases = BotKind::allCases();
    // Stops the test on a size mismatch, because the loop uses one index for both lists and would
    // otherwise read past the end of the shorter one.
    ASSERT_EQ(cases.size(), expectedIds.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].index(), i);
        EXPECT_EQ(cases[i].rawValue(), expectedIds[i]);
        // Closes the round trip from kind to id and back, so two kinds sharing an id could not
        // both pass.
        EXPECT_EQ(BotKind::fromRawValue(expectedIds[i]), cases[i]);
        EXPECT_EQ(cases[i].isLegacy(), i < 5);
    }
}

TEST(BotKind, ParsingAcceptsNothingButTheExactId)
{
    // Covers wrong case, stray blanks, a trailing newline, the empty string, a prefix and an id
    // with one letter too many. Parsing therefore neither trims nor folds case, and a stored id
    // must be kept exactly.
    for (const char* id : {"KILNJAW", " kilnjaw", "kilnjaw ", "", "Keel", "kiln", "razorwakes", "wedge\n"})
        EXPECT_EQ(BotKind::fromRawValue(id), std::nullopt) << '"' << id << '"';
    EXPECT_EQ(BotKind::fromRawValue("razorwake"), BotKind::razorwake);
}

TEST(BotKind, NumberKeysPickTheLegacyMachines)
{
    struct Case {
        std::uint16_t code;
        std::optional<BotKind> kind;
    };
    // The codes are not one unbroken range: 22 lies between dropforge at 21 and wedge at 23 and
    // gives nothing, so the kind cannot be computed by subtracting 18.
    const std::vector<Case> cases{
        {18, BotKind::kilnjaw}, {19, BotKind::slagbar}, {20, BotKind::keel}, {21, BotKind::dropforge},
        {23, BotKind::wedge},   {22, std::nullopt},     {0, std::nullopt},   {17, std::nullopt},
        {24, std::nullopt},     {65535, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BotKind::from(c.code), c.kind) << c.code;

    // Tries all 65536 codes, so no key can pick a blueprint machine. The counter is wider than the
    // code on purpose: a 16-bit one would wrap from 65535 to 0 and the loop would never end.
    for (unsigned code = 0; code <= 0xffff; ++code) {
        auto kind = BotKind::from(static_cast<std::uint16_t>(code));
        EXPECT_TRUE(!kind || kind->isLegacy()) << code;
    }
}

// Compares the texts letter for letter, punctuation included, so a change of wording has to be
// made both here and in the catalogue.
TEST(BotIdentity, CatalogueHoldsEveryMachineWordForWord)
{
    struct Row {
        BotKind kind;
        const char* weapon;
        const char* role;
        const char* specialty;
    };
    const std::vector<Row> rows{
        {BotKind::kilnjaw, "GUARDED DRUM", "BRAWLER", "Three guarded drum teeth bite straight ahead."},
        {BotKind::slagbar, "CLEAVER BAR", "CLEAVER", "One long cleaver sweeps wide around the chassis."},
        {BotKind::keel, "TAIL DISK", "TAIL DUELIST", "Leads tail-first with a rear spinning disk."},
        {BotKind::dropforge, "SWING HAMMER", "STRIKER", "One hinged hammer lands a timed side-swing."},
        {BotKind::wedge, "DRIVE WEDGE", "PUSHER", "Pushes with a fixed wedge; never flips."},
        {BotKind::brasscap, "SHELL SPINNER", "SHELL GUARD", "Four rim cutters defend every side."},
        {BotKind::triarch, "TRI-ROTOR", "TRI SWEEPER", "Three long rotor arms sweep around a compact core."},
        {BotKind::redshift, "OVERHEAD BAR", "BAR FENCER", "Two-ended overhead bar works behind front forks."},
        {BotKind::splitjaw, "SLOT FLYWHEEL", "SLOT BURNER",
         "Narrow flywheel knocks foes away; E fires a short torch."},
        {BotKind::rivet, "FRONT BEATER", "FEED BURNER",
         "Four wedgelets feed a grinding beater; E fires a flame jet."},
        {BotKind::jackknife, "FLIP PLATE", "FLIPPER", "Flips foes with its rising plate."},
        {BotKind::mandible, "CLAMP JAWS", "CLAMPER", "Opposing jaws briefly clamp foes."},
        {BotKind::sawbridge, "TWIN SAWS", "ARC CUTTER", "Twin saws cut through a committed sweeping arc."},
        {BotKind::compass, "OFFSET SAW", "SIDE BURNER",
         "Offset saw cuts one side; E fires a long flame lance."},
        {BotKind::razorwake, "UNDERCUTTER", "LOW CUTTER", "Low front rotor cuts beyond a swept armor wing."},
    };
    // Together with the lookups below, which name fifteen different kinds, the equal size rules
    // out extra entries.
    ASSERT_EQ(BotIdentity::catalog().size(), rows.size());
    for (const Row& row : rows) {
        // Looks up by kind and not by position, so the rows could stand in any order.
        const BotIdentity& identity = BotIdentity::of(row.kind);
        EXPECT_EQ(identity.weaponName, row.weapon);
        EXPECT_EQ(identity.roleLabel, row.role);
        EXPECT_EQ(identity.specialty, row.specialty);
    }
}

// A selection adds no data of its own in these checks: order, name and texts all follow from the
// kind it holds.
TEST(BotSelection, FollowsItsMachine)
{
    const auto& all = BotSelection::allCases();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front().kind, BotKind::kilnjaw);
    EXPECT_EQ(all.back().kind, BotKind::razorwake);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].kind, BotKind::allCases()[i]);

    // The id is lower case and the display name upper case, and only the id parses; even "Keel" is
    // refused.
    auto keel = BotSelection::fromRawValue("keel");
    ASSERT_TRUE(keel);
    EXPECT_EQ(keel->displayName(), "KEEL");
    EXPECT_EQ(BotSelection{BotKind::razorwake}.displayName(), "RAZORWAKE");
    EXPECT_EQ(BotSelection::fromRawValue("Keel"), std::nullopt);

    auto kilnjaw = BotSelection::fromRawValue("kilnjaw");
    ASSERT_TRUE(kilnjaw);
    EXPECT_EQ(*kilnjaw, BotSelection::kilnjaw);
    // Equal selections must hash alike, or a parsed one would not be found in an unordered
    // container keyed by the constant.
    EXPECT_EQ(std::hash<BotSelection>{}(*kilnjaw), std::hash<BotSelection>{}(BotSelection::kilnjaw));
    EXPECT_NE(BotSelection::kilnjaw, BotSelection::wedge);

    EXPECT_EQ(BotSelection::kilnjaw.weaponName(), "GUARDED DRUM");
    // The tradeoff is the identity's specialty under another name, so rewording a specialty in the
    // table above can also break these lines.
    EXPECT_EQ(BotSelection::kilnjaw.tradeoff(), "Three guarded drum teeth bite straight ahead.");
    EXPECT_EQ(BotSelection::wedge.tradeoff(), "Pushes with a fixed wedge; never flips.");
    EXPECT_EQ(BotSelection{BotKind::triarch}.weaponName(), "TRI-ROTOR");
}
