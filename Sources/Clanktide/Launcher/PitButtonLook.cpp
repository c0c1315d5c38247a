/*
 * Turns a button's style, state and width into the colours, font and marks it is drawn with. The
 * result depends on nothing but the arguments and the theme, and no state is kept, so a caller
 * asks again whenever something changes.
 */
#include "Clanktide/Launcher/PitButtonLook.hpp"

#include "Clanktide/Launcher/PitInk.hpp"

namespace clanktide {

using platform::graphics::Color;
using platform::graphics::FontWeight;

namespace {

// The light orange of a pressed or hovered action button.
constexpr Color hotOrange = Color::rgb(1.0, 0.58, 0.27);

// For choices and tiles the chosen colour wins over the hot one, so hovering over a chosen button
// changes nothing; actions and utilities ignore the chosen flag.
Color fillOf(PitButtonStyle style, bool chosen, bool hot)
{
    switch (style) {
    case PitButtonStyle::action:
        return hot ? hotOrange : PitInk::orange();
    case PitButtonStyle::utility:
        return hot ? PitInk::edge() : PitInk::base();
    case PitButtonStyle::choice:
        if (chosen) return Color::grey(0.86);
        return hot ? PitInk::edge() : PitInk::panel();
    case PitButtonStyle::tile:
        if (chosen) return PitTheme::panel();
        return hot ? Color::grey(0.18) : PitInk::panel();
    }
    // Reached only by a value outside the four styles.
    return PitInk::panel();
}

} // namespace

PitButtonLook PitButtonLook::of(PitButtonStyle style, bool chosen, bool hot, double width)
{
    PitButtonLook look;
    look.fill = fillOf(style, chosen, hot);
    look.cornerRadius = style == PitButtonStyle::action ? 5 : 4;
    if (style == PitButtonStyle::tile && chosen) {
        look.outline = PitInk::orange();
        look.outlineWidth = 2;
    } else if (style == PitButtonStyle::action) {
        // The outline follows the fill, hot or not, so an action button shows no visible border.
        look.outline = look.fill;
    } else {
        look.outline = PitInk::edge();
    }

    if (style == PitButtonStyle::tile) {
        // A tile 94 points wide gets size 11, one of 95 gets 13.
        look.titleFont = PitTheme::display(width < wideTileWidth ? 11 : 13);
        look.titleColor = chosen ? PitInk::orange() : Color::white();
        look.titleAtBottom = true;
        look.checkMark = chosen;
    } else {
        look.titleFont = PitTheme::font(style == PitButtonStyle::action ? 17 : 12, FontWeight::semibold);
        // Marks the light fills, which need a dark title to stay readable.
        bool dark = style == PitButtonStyle::action || (style == PitButtonStyle::choice && chosen);
        look.titleColor = dark ? PitInk::base() : Color::white();
        look.arrow = style == PitButtonStyle::action;
    }
    return look;
}

} // namespace clanktide
