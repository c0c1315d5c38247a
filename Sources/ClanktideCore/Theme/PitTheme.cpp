/*
 * Supplies shared theme colours and turns a size and weight into a font. font() first has the
 * faces registered, then picks a face name for the weight and looks it up, falling back to the
 * system font.
 */
#include "ClanktideCore/Theme/PitTheme.hpp"

#include "Platform/Storage/Resources.hpp"

#include <array>
#include <mutex>

namespace clanktide::PitTheme {

namespace {

// From light to heavy: faceName() picks by position, and registerFaces() uses each entry as a file
// name too.
constexpr std::array<std::string_view, 3> faceNames{"Geist-Regular", "Geist-SemiBold", "Geist-ExtraBold"};

} // namespace

const Color& base()
{
    // The divisor is a double because 25 / 255 in integers would be 0.
    static const Color c = Color::grey(25 / 255.0);
    return c;
}
const Color& panel()
{
    static const Color c = Color::grey(31 / 255.0);
    return c;
}
const Color& edge()
{
    static const Color c = Color::grey(0.32);
    return c;
}
const Color& muted()
{
    static const Color c = Color::grey(184 / 255.0);
    return c;
}
const Color& paper()
{
    static const Color c = Color::grey(235 / 255.0);
    return c;
}
const Color& orange()
{
    static const Color c = Color::rgb8(255, 101, 1);
    return c;
}
const Color& coral()
{
    static const Color c = Color::rgb8(255, 71, 59);
    return c;
}

std::string_view faceName(FontWeight weight)
{
    if (weight < FontWeight::bold && weight < FontWeight::medium) return faceNames[0];
    if (weight < FontWeight::bold) return faceNames[1];
    return faceNames[2];
}

int registerFaces()
{
    static std::once_flag once;
    int registered = 0;
    // Concurrent callers wait here until the first has finished, so none looks up a face before
    // registration is done. Later calls skip the block and return 0.
    std::call_once(once, [&] {
        for (std::string_view name : faceNames) {
            auto file = platform::storage::findResource(name, "ttf", "LauncherArt/Fonts");
            if (file && !Font::registerFile(file->string()).empty()) ++registered;
        }
    });
    return registered;
}

Font faceOrSystem(std::string_view name, double size, FontWeight weight)
{
    if (auto face = Font::named(name, size)) return *face;
    return Font::system(size, weight);
}

Font font(double size, FontWeight weight)
{
    registerFaces();
    return faceOrSystem(faceName(weight), size, weight);
}

Font display(double size) { return font(size, FontWeight::bold); }

} // namespace clanktide::PitTheme
