/*
 * Checks the two team colours, the font family at three weights and a lower bound on the palette's
 * size. The rows are independent of each other; bundledFont registers the faces itself before it
 * asks for them.
 */
#include "ClanktideCore/Checks/PaletteChecks.hpp"

#include "ClanktideCore/Theme/Palette.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

namespace clanktide::SelfCheck {

using platform::graphics::Color;
using platform::graphics::FontWeight;

namespace {

Failure playerPaper()
{
    if (!same(Palette::player(), Color::rgb(235 / 255.0, 235 / 255.0, 235 / 255.0))) return "player paper";
    return std::nullopt;
}

Failure enemyOrange()
{
    if (!same(Palette::enemy(), Color::rgb(1, 101 / 255.0, 1 / 255.0))) return "enemy orange";
    return std::nullopt;
}

Failure bundledFont()
{
    PitTheme::registerFaces();
    for (FontWeight weight : {FontWeight::regular, FontWeight::semibold, FontWeight::bold}) {
        auto font = PitTheme::faceOrSystem(PitTheme::faceName(weight), 16, weight);
        // The family name is what tells the bundled face from a substitute, so it is tested for
        // every weight the loop requests.
        if (font.familyName() != "Geist") return "bundled Geist font";
    }
    return std::nullopt;
}

Failure tokens()
{
    // A minimum and not an exact count, so adding tokens does not fail the check.
    if (Palette::allTokens().size() < 20) return "palette";
    return std::nullopt;
}

} // namespace

Failure checkPalette() { return firstFailure({playerPaper, enemyOrange, bundledFont, tokens}); }

} // namespace clanktide::SelfCheck
