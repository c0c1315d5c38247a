/*
 * Compares a key equivalent with a key event and spells it out for menus. Matching turns the
 * stored character into a key code and compares that, not the text the event typed, then requires
 * the modifiers to agree. Matching and display both read an upper-case letter as a request for
 * Shift; change the two together, or menus will show a shortcut that doesn't fire.
 */
#include "Platform/Shell/KeyEquivalent.hpp"

#include <cctype>
#include <unordered_map>

namespace platform::shell {

namespace {

// Gives `unknownKeyCode` for a string not in the table. Case is folded, so "Q" and "q" both give
// 12; callers must look at the original string to learn about Shift.
std::uint16_t keyCodeOf(const std::string& key)
{
    static const std::unordered_map<std::string, std::uint16_t> table = {
        {"a", KeyCode::a},          {"b", KeyCode::b},           {"c", KeyCode::c},
        {"d", KeyCode::d},          {"e", KeyCode::e},           {"f", KeyCode::f},
        {"g", KeyCode::g},          {"h", KeyCode::h},           {"i", KeyCode::i},
        {"j", KeyCode::j},          {"k", KeyCode::k},           {"l", KeyCode::l},
        {"m", KeyCode::m},          {"n", KeyCode::n},           {"o", KeyCode::o},
        {"p", KeyCode::p},          {"q", KeyCode::q},           {"r", KeyCode::r},
        {"s", KeyCode::s},          {"t", KeyCode::t},           {"u", KeyCode::u},
        {"v", KeyCode::v},          {"w", KeyCode::w},           {"x", KeyCode::x},
        {"y", KeyCode::y},          {"z", KeyCode::z},           {"0", KeyCode::digit0},
        {"1", KeyCode::digit1},     {"2", KeyCode::digit2},      {"3", KeyCode::digit3},
        {"4", KeyCode::digit4},     {"5", KeyCode::digit5},      {"6", KeyCode::digit6},
        {"7", KeyCode::digit7},     {"8", KeyCode::digit8},      {"9", KeyCode::digit9},
        {",", KeyCode::comma},      {".", KeyCode::period},      {"/", KeyCode::slash},
        {"-", KeyCode::minus},      {"=", KeyCode::equal},       {";", KeyCode::semicolon},
        {"'", KeyCode::quote},      {"[", KeyCode::leftBracket}, {"]", KeyCode::rightBracket},
        {"\\", KeyCode::backslash}, {"`", KeyCode::grave},       {"\r", KeyCode::returnKey},
        {"\x1b", KeyCode::escape},  {" ", KeyCode::space},       {"\t", KeyCode::tab},
    };
    std::string lower = key;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto found = table.find(lower);
    return found == table.end() ? unknownKeyCode : found->second;
}

// The keypad flag is left out, so a keypad Enter that carries it can still match a plain Return.
constexpr ModifierFlags relevant = shiftModifier | commandModifier | optionModifier | controlModifier;

} // namespace

bool KeyEquivalent::matches(const KeyEvent& event) const
{
    if (key.empty()) return false;
    std::uint16_t code = keyCodeOf(key);
    bool enter = code == KeyCode::returnKey && event.keyCode == KeyCode::keypadEnter;
    // An unlisted key has to be refused here: its code is `unknownKeyCode`, which would otherwise
    // equal that of an event whose key has no code.
    if (code == unknownKeyCode || (code != event.keyCode && !enter)) return false;
    ModifierFlags wanted = modifiers & relevant;
    // An upper-case letter asks for Shift.
    if (key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]))) wanted |= shiftModifier;
    ModifierFlags held = event.modifierFlags & relevant;
    // Extra modifiers fail as well as missing ones: "Q" with `commandModifier` wants 8 | 1 = 9, so
    // 8 (no Shift) and 13 (Alt added) are both refused.
    return held == wanted;
}

std::string KeyEquivalent::displayText() const
{
    if (key.empty()) return {};
    std::string out;
    if (modifiers & commandModifier) out += "Ctrl+";
    if (modifiers & controlModifier) out += "Super+";
    if (modifiers & optionModifier) out += "Alt+";
    bool upper = key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]));
    // Either source of Shift adds the word once: "Q" alone and "q" with `shiftModifier` both give
    // "Shift+Q".
    if ((modifiers & shiftModifier) || upper) out += "Shift+";
    if (key == "\r") return out + "Return";
    if (key == "\x1b") return out + "Esc";
    if (key == " ") return out + "Space";
    if (key == "\t") return out + "Tab";
    std::string shown = key;
    for (char& c : shown)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out + shown;
}

} // namespace platform::shell
