#include "Clanktide/Launcher/KeyHelpView.hpp"

#include "Clanktide/Launcher/PitInk.hpp"
#include "Platform/Shell/Label.hpp"

namespace clanktide {

using platform::geometry::Rect;
using platform::graphics::Color;
using platform::graphics::FontWeight;
using platform::shell::Label;

namespace {

// The game's face runs wider than the column was made for: a long meaning steps down half a
// point at a time (to 11 at most) rather than losing its end.
platform::graphics::Font fitted(const platform::graphics::Font& font, std::string_view text, double width)
{
    platform::graphics::Font f = font;
    while (f.size() > 11 && f.advance(text) + 2 * Label::inset > width)
        f = f.withSize(f.size() - 0.5);
    return f;
}

} // namespace

const std::array<KeyHelpView::Row, 9>& KeyHelpView::rows()
{
    // Command is Ctrl here, so the quit row shows Ctrl.
    static const std::array<Row, 9> table{{
        {"W / S  ·  ↑ / ↓", "Drive"},
        {"A / D  ·  ← / →", "Turn"},
        {"Mouse", "Aim"},
        {"Shift", "Boost"},
        {"Space", "Start / stop weapon"},
        {"E", "Fire special when ready"},
        {"Drive over file", "Activate pickup"},
        {"Esc", "Pause"},
        {"Ctrl+Q", "Quit"},
    }};
    return table;
}

KeyHelpView::KeyHelpView() : View(Rect(0, 0, width, height))
{
    setAccessibilityLabel("Controls");
    const auto keyFont = PitTheme::font(12, FontWeight::medium);
    const auto meaningFont = PitTheme::font(13, FontWeight::medium);
    int i = 0;
    for (const Row& row : rows()) {
        double y = rowY(i++);
        auto key = std::make_shared<Label>(std::string(row.key), Rect(17, y, 129, 18));
        key->setFont(keyFont);
        key->setTextColor(PitInk::orange());
        addSubview(key);
        auto meaning = std::make_shared<Label>(std::string(row.meaning), Rect(148, y, 150, 18));
        meaning->setFont(fitted(meaningFont, row.meaning, 150));
        meaning->setTextColor(Color::white());
        addSubview(meaning);
    }
}

} // namespace clanktide
