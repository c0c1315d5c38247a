/*
 * Hands out colours as references to function-local statics, each built on the first call of its
 * accessor and shared from then on. Some accessors forward to PitTheme and return its object,
 * while hudPlate() derives a colour of its own from the theme's base. allTokens() calls every
 * accessor, so it also builds whatever colours have not been read yet.
 */
#include "ClanktideCore/Theme/Palette.hpp"

#include "ClanktideCore/Theme/PitTheme.hpp"

namespace clanktide::Palette {

const Color& scrim()
{
    // A local static is initialised once, even when several threads make the first call together,
    // and it does not depend on the order in which globals of different source files are set up.
    // The other colours built here follow the same pattern.
    static const Color c = Color::rgb8(14, 18, 20);
    return c;
}
const Color& hazardYellow()
{
    static const Color c = Color::rgb8(245, 196, 0);
    return c;
}
const Color& hazardBlack()
{
    static const Color c = Color::rgb8(20, 20, 20);
    return c;
}
const Color& brush()
{
    static const Color c = Color::rgb8(142, 151, 156);
    return c;
}
const Color& steel()
{
    static const Color c = Color::rgb8(92, 103, 112);
    return c;
}
const Color& titanium()
{
    static const Color c = Color::rgb8(197, 206, 212);
    return c;
}
const Color& carbon()
{
    static const Color c = Color::rgb8(26, 30, 34);
    return c;
}
const Color& carbonEdge()
{
    static const Color c = Color::rgb8(58, 65, 72);
    return c;
}
const Color& weld()
{
    static const Color c = Color::rgb8(125, 206, 160);
    return c;
}
const Color& chip()
{
    static const Color c = Color::rgb8(107, 84, 40);
    return c;
}
const Color& rubber()
{
    static const Color c = Color::rgb8(28, 28, 28);
    return c;
}
const Color& tire()
{
    static const Color c = Color::rgb8(18, 18, 18);
    return c;
}
const Color& tireArc()
{
    static const Color c = Color::rgb8(58, 58, 58);
    return c;
}
const Color& titaniumStreak()
{
    static const Color c = Color::rgb8(232, 238, 242);
    return c;
}
const Color& titaniumUnder()
{
    static const Color c = Color::rgb8(92, 101, 108);
    return c;
}
const Color& boneStreak()
{
    static const Color c = Color::rgb8(247, 244, 238);
    return c;
}
const Color& barStreak()
{
    static const Color c = Color::rgb8(58, 64, 70);
    return c;
}
const Color& toothStreak()
{
    static const Color c = Color::rgb8(235, 237, 238);
    return c;
}
const Color& oxide()
{
    static const Color c = Color::rgb8(216, 90, 42);
    return c;
}
const Color& temper()
{
    static const Color c = Color::rgb8(62, 111, 140);
    return c;
}
const Color& teal()
{
    static const Color c = Color::rgb8(43, 182, 163);
    return c;
}
const Color& bone()
{
    static const Color c = Color::rgb8(231, 225, 214);
    return c;
}
const Color& graphite()
{
    static const Color c = Color::rgb8(44, 49, 54);
    return c;
}
// No static of its own: the reference is to the theme's object, so its address equals that of
// PitTheme::paper().
const Color& player() { return PitTheme::paper(); }
const Color& enemy() { return PitTheme::orange(); }
const Color& hudPlate()
{
    // The theme's base is built first if need be, then a separate colour is made from it once.
    // This token therefore has its own address, and the theme's base keeps its own alpha.
    static const Color c = PitTheme::base().withAlpha(0.9);
    return c;
}
const Color& hudText()
{
    static const Color c = Color::white();
    return c;
}
const Color& hudMute() { return PitTheme::muted(); }
const Color& hpTrack() { return PitTheme::panel(); }
const Color& skillPaper()
{
    static const Color c = Color::rgb8(232, 255, 246);
    return c;
}
const Color& skillGlow()
{
    static const Color c = Color::rgb8(124, 255, 212);
    return c;
}
const Color& skillFold()
{
    static const Color c = Color::rgb8(184, 245, 228);
    return c;
}
const Color& skillInk()
{
    static const Color c = Color::rgb8(122, 168, 154);
    return c;
}
const Color& tooth()
{
    static const Color c = Color::rgb8(230, 232, 234);
    return c;
}
const Color& outline()
{
    static const Color c = Color::rgb8(11, 14, 16);
    return c;
}
const Color& barDark()
{
    static const Color c = Color::rgb8(22, 24, 26);
    return c;
}

std::vector<std::reference_wrapper<const Color>> allTokens()
{
    // A vector cannot hold plain references, hence the wrappers; they stay valid because the
    // statics live until the process exits. The list is kept by hand, so a new token has to be
    // added here as well as in the header, at the same place in the order. Each call builds a new
    // vector.
    return {scrim(),     hazardYellow(),   hazardBlack(),   brush(),      steel(),     titanium(),
            carbon(),    carbonEdge(),     weld(),          chip(),       rubber(),    tire(),
            tireArc(),   titaniumStreak(), titaniumUnder(), boneStreak(), barStreak(), toothStreak(),
            oxide(),     temper(),         teal(),          bone(),       graphite(),  player(),
            enemy(),     hudPlate(),       hudText(),       hudMute(),    hpTrack(),   skillPaper(),
            skillGlow(), skillFold(),      skillInk(),      tooth(),      outline(),   barDark()};
}

} // namespace clanktide::Palette
