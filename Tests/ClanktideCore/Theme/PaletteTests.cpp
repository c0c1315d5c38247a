/*
 * Checks the named colours of the game and a few fixed display names. Tokens are handed out as
 * references to lasting objects, so many checks compare addresses and not colours. Some tokens are
 * the theme's own objects under another name, so a change to the theme reaches them too.
 */
#include "ClanktideCore/Theme/Names.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using platform::graphics::Color;

TEST(PaletteTests, AllTokensAreTheThirtySixInDeclarationOrder)
{
    auto tokens = Palette::allTokens();
    ASSERT_EQ(tokens.size(), 36u);
    // Compared by address, since two tokens may hold equal colours and a swapped pair would then
    // go unnoticed.
    EXPECT_EQ(&tokens.front().get(), &Palette::scrim());
    EXPECT_EQ(&tokens[1].get(), &Palette::hazardYellow());
    EXPECT_EQ(&tokens[23].get(), &Palette::player());
    EXPECT_EQ(&tokens[26].get(), &Palette::hudText());
    EXPECT_EQ(&tokens.back().get(), &Palette::barDark());
    // The same objects on every read.
    auto again = Palette::allTokens();
    for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(&tokens[i].get(), &again[i].get()) << i;
}

TEST(PaletteTests, TokensHoldTheirColours)
{
    struct Case {
        // Holds a reference, which stays valid because the tokens outlive the table.
        const Color& token;
        int r, g, b;
    };
    const Case cases[] = {{Palette::scrim(), 14, 18, 20},       {Palette::hazardYellow(), 245, 196, 0},
                          {Palette::titanium(), 197, 206, 212}, {Palette::skillGlow(), 124, 255, 212},
                          {Palette::tooth(), 230, 232, 234},    {Palette::barDark(), 22, 24, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(c.token, Color::rgb8(c.r, c.g, c.b));
    EXPECT_EQ(Palette::hudText(), Color::white());
}

TEST(PaletteTests, TeamAndHudTokensAreTheThemeColours)
{
    EXPECT_EQ(&Palette::player(), &PitTheme::paper());
    EXPECT_EQ(&Palette::enemy(), &PitTheme::orange());
    EXPECT_EQ(&Palette::hudMute(), &PitTheme::muted());
    EXPECT_EQ(&Palette::hpTrack(), &PitTheme::panel());
    // Paper is a grey, so all three channels must be near 235 / 255, or about 0.92.
    for (double channel : {Palette::player().red, Palette::player().green, Palette::player().blue})
        EXPECT_NEAR(channel, 235 / 255.0, 0.02);
    EXPECT_NEAR(Palette::enemy().red, 1, 0.02);
    EXPECT_NEAR(Palette::enemy().green, 101 / 255.0, 0.02);
    EXPECT_NEAR(Palette::enemy().blue, 1 / 255.0, 0.02);
    // The plate is the theme's base colour at 0.9 alpha, so making it opaque again must give
    // exactly that base.
    EXPECT_DOUBLE_EQ(Palette::hudPlate().alpha, 0.9);
    EXPECT_DOUBLE_EQ(Palette::hudPlate().red, 25 / 255.0);
    EXPECT_EQ(Palette::hudPlate().withAlpha(1), PitTheme::base());
}

TEST(PaletteTests, Names)
{
    EXPECT_EQ(Names::windowTitle, "Clanktide");
    EXPECT_EQ(Names::eyebrow, "CLANKTIDE");
    EXPECT_EQ(Names::playerHUD, "KILNJAW");
    EXPECT_EQ(Names::opponentHUD, "VORKA BOT");
}
