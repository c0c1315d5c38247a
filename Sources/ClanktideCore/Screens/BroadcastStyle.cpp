/*
 * Maps the broadcast colour names onto theme colours and builds ready-styled buttons. All but
 * cream pass on the theme's own object, so a change to the theme's colour carries over here.
 */
#include "ClanktideCore/Screens/BroadcastStyle.hpp"

#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

namespace clanktide::BroadcastStyle {

const Color& ink() { return PitTheme::base(); }
const Color& steel() { return PitTheme::panel(); }
const Color& line() { return PitTheme::edge(); }
const Color& cream()
{
    // Static because a reference is returned; it is built once, on the first call.
    static const Color colour = Color::white();
    return colour;
}
const Color& muted() { return PitTheme::muted(); }
const Color& ready() { return PitTheme::paper(); }
const Color& coral() { return PitTheme::coral(); }

std::shared_ptr<BroadcastButton> button(const std::string& title, bool prominent)
{
    auto made = std::make_shared<BroadcastButton>();
    made->setTitle(title);
    made->setProminent(prominent);
    made->setFont(PitTheme::font(17, platform::graphics::FontWeight::bold));
    made->setContentTintColor(cream());
    made->setAccessibilityLabel(title);
    return made;
}

} // namespace clanktide::BroadcastStyle
