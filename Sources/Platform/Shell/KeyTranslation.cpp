/*
 * Translates Qt key values and modifier masks into the game's own key codes and flags, so that
 * code handling events needs no Qt constants. Keys go through two lookup tables: the keypad table
 * is tried first when the caller says the key is on the keypad, and the main table serves
 * everything else. Modifiers are translated bit by bit, independently of the key tables. The
 * functions keep no state between calls apart from the constant tables, which are built on first
 * use.
 */
#include "Platform/Shell/KeyTranslation.hpp"

#include <Qt>

#include <unordered_map>

namespace platform::shell {

namespace {

// Maps the symbols of the main block, with both symbols of a US key leading to one code: comma and
// less-than each give 43. A key therefore keeps its code whether or not Shift is held. Backtab,
// which Qt reports for Shift+Tab, is listed for the same reason.
const std::unordered_map<int, std::uint16_t>& mainKeys()
{
    static const std::unordered_map<int, std::uint16_t> table = {
        {Qt::Key_A, KeyCode::a},
        {Qt::Key_S, KeyCode::s},
        {Qt::Key_D, KeyCode::d},
        {Qt::Key_F, KeyCode::f},
        {Qt::Key_H, KeyCode::h},
        {Qt::Key_G, KeyCode::g},
        {Qt::Key_Z, KeyCode::z},
        {Qt::Key_X, KeyCode::x},
        {Qt::Key_C, KeyCode::c},
        {Qt::Key_V, KeyCode::v},
        {Qt::Key_B, KeyCode::b},
        {Qt::Key_Q, KeyCode::q},
        {Qt::Key_W, KeyCode::w},
        {Qt::Key_E, KeyCode::e},
        {Qt::Key_R, KeyCode::r},
        {Qt::Key_Y, KeyCode::y},
        {Qt::Key_T, KeyCode::t},
        {Qt::Key_1, KeyCode::digit1},
        {Qt::Key_Exclam, KeyCode::digit1},
        {Qt::Key_2, KeyCode::digit2},
        {Qt::Key_At, KeyCode::digit2},
        {Qt::Key_3, KeyCode::digit3},
        {Qt::Key_NumberSign, KeyCode::digit3},
        {Qt::Key_4, KeyCode::digit4},
        {Qt::Key_Dollar, KeyCode::digit4},
        {Qt::Key_6, KeyCode::digit6},
        {Qt::Key_AsciiCircum, KeyCode::digit6},
        {Qt::Key_5, KeyCode::digit5},
        {Qt::Key_Percent, KeyCode::digit5},
        {Qt::Key_Equal, KeyCode::equal},
        {Qt::Key_Plus, KeyCode::equal},
        {Qt::Key_9, KeyCode::digit9},
        {Qt::Key_ParenLeft, KeyCode::digit9},
        {Qt::Key_7, KeyCode::digit7},
        {Qt::Key_Ampersand, KeyCode::digit7},
        {Qt::Key_Minus, KeyCode::minus},
        {Qt::Key_Underscore, KeyCode::minus},
        {Qt::Key_8, KeyCode::digit8},
        {Qt::Key_Asterisk, KeyCode::digit8},
        {Qt::Key_0, KeyCode::digit0},
        {Qt::Key_ParenRight, KeyCode::digit0},
        {Qt::Key_BracketRight, KeyCode::rightBracket},
        {Qt::Key_BraceRight, KeyCode::rightBracket},
        {Qt::Key_O, KeyCode::o},
        {Qt::Key_U, KeyCode::u},
        {Qt::Key_BracketLeft, KeyCode::leftBracket},
        {Qt::Key_BraceLeft, KeyCode::leftBracket},
        {Qt::Key_I, KeyCode::i},
        {Qt::Key_P, KeyCode::p},
        {Qt::Key_Return, KeyCode::returnKey},
        {Qt::Key_L, KeyCode::l},
        {Qt::Key_J, KeyCode::j},
        {Qt::Key_Apostrophe, KeyCode::quote},
        {Qt::Key_QuoteDbl, KeyCode::quote},
        {Qt::Key_K, KeyCode::k},
        {Qt::Key_Semicolon, KeyCode::semicolon},
        {Qt::Key_Colon, KeyCode::semicolon},
        {Qt::Key_Backslash, KeyCode::backslash},
        {Qt::Key_Bar, KeyCode::backslash},
        {Qt::Key_Comma, KeyCode::comma},
        {Qt::Key_Less, KeyCode::comma},
        {Qt::Key_Slash, KeyCode::slash},
        {Qt::Key_Question, KeyCode::slash},
        {Qt::Key_N, KeyCode::n},
        {Qt::Key_M, KeyCode::m},
        {Qt::Key_Period, KeyCode::period},
        {Qt::Key_Greater, KeyCode::period},
        {Qt::Key_Tab, KeyCode::tab},
        {Qt::Key_Backtab, KeyCode::tab},
        {Qt::Key_Space, KeyCode::space},
        {Qt::Key_QuoteLeft, KeyCode::grave},
        {Qt::Key_AsciiTilde, KeyCode::grave},
        {Qt::Key_Backspace, KeyCode::deleteBackward},
        {Qt::Key_Escape, KeyCode::escape},
        {Qt::Key_Control, KeyCode::control},
        {Qt::Key_Shift, KeyCode::shift},
        {Qt::Key_CapsLock, KeyCode::capsLock},
        {Qt::Key_Alt, KeyCode::option},
        {Qt::Key_Meta, KeyCode::command},
        {Qt::Key_Enter, KeyCode::keypadEnter},
        {Qt::Key_F1, KeyCode::f1},
        {Qt::Key_F2, KeyCode::f2},
        {Qt::Key_F3, KeyCode::f3},
        {Qt::Key_F4, KeyCode::f4},
        {Qt::Key_F5, KeyCode::f5},
        {Qt::Key_F6, KeyCode::f6},
        {Qt::Key_F7, KeyCode::f7},
        {Qt::Key_F8, KeyCode::f8},
        {Qt::Key_F9, KeyCode::f9},
        {Qt::Key_F10, KeyCode::f10},
        {Qt::Key_F11, KeyCode::f11},
        {Qt::Key_F12, KeyCode::f12},
        {Qt::Key_Help, KeyCode::help},
        {Qt::Key_Home, KeyCode::home},
        {Qt::Key_PageUp, KeyCode::pageUp},
        {Qt::Key_Delete, KeyCode::forwardDelete},
        {Qt::Key_End, KeyCode::end},
        {Qt::Key_PageDown, KeyCode::pageDown},
        {Qt::Key_Left, KeyCode::leftArrow},
        {Qt::Key_Right, KeyCode::rightArrow},
        {Qt::Key_Down, KeyCode::downArrow},
        {Qt::Key_Up, KeyCode::upArrow},
    };
    return table;
}

// Holds just the keys whose code differs on the keypad, plus Enter, which gives 76 from either
// table. Clear is listed here alone, so without the keypad flag it ends up as `unknownKeyCode`.
const std::unordered_map<int, std::uint16_t>& keypadKeys()
{
    static const std::unordered_map<int, std::uint16_t> table = {
        {Qt::Key_Period, KeyCode::keypadDecimal},
        {Qt::Key_Asterisk, KeyCode::keypadMultiply},
        {Qt::Key_Plus, KeyCode::keypadPlus},
        {Qt::Key_Clear, KeyCode::keypadClear},
        {Qt::Key_Slash, KeyCode::keypadDivide},
        {Qt::Key_Enter, KeyCode::keypadEnter},
        {Qt::Key_Minus, KeyCode::keypadMinus},
        {Qt::Key_Equal, KeyCode::keypadEquals},
        {Qt::Key_0, KeyCode::keypad0},
        {Qt::Key_1, KeyCode::keypad1},
        {Qt::Key_2, KeyCode::keypad2},
        {Qt::Key_3, KeyCode::keypad3},
        {Qt::Key_4, KeyCode::keypad4},
        {Qt::Key_5, KeyCode::keypad5},
        {Qt::Key_6, KeyCode::keypad6},
        {Qt::Key_7, KeyCode::keypad7},
        {Qt::Key_8, KeyCode::keypad8},
        {Qt::Key_9, KeyCode::keypad9},
    };
    return table;
}

} // namespace

// The same Qt key can give two results: `Qt::Key_Asterisk` is `keypadMultiply` (67) with `keypad`
// set, but `digit8` (28) without it, because on the main block it is the shifted 8. Callers have
// to pass the keypad state for operators and digits to be told apart.
std::uint16_t keyCodeForToolkitKey(int toolkitKey, bool keypad)
{
    if (keypad) {
        auto found = keypadKeys().find(toolkitKey);
        // The accessor returns a reference to one static map, so the iterator and `end()` belong
        // to the same container; returning the map by value would make this comparison invalid. A
        // miss isn't final: a keypad key reported as `Qt::Key_Home` falls through to the main
        // table and gives 115.
        if (found != keypadKeys().end()) return found->second;
    }
    auto found = mainKeys().find(toolkitKey);
    return found != mainKeys().end() ? found->second : unknownKeyCode;
}

// Builds the flags from zero, so mask bits not tested here are dropped and an empty mask gives 0.
// Shift with Ctrl gives 1 | 8 = 9.
ModifierFlags modifierFlagsForToolkitMask(std::uint32_t mask)
{
    ModifierFlags flags = 0;
    if (mask & Qt::ShiftModifier) flags |= shiftModifier;
    // Ctrl and Meta cross over: Ctrl becomes the Command flag and Meta the Control flag. Shortcuts
    // written with `commandModifier` therefore fire on Ctrl, and `KeyEquivalent::displayText`
    // relies on the same pairing when it prints "Ctrl+" and "Super+".
    if (mask & Qt::ControlModifier) flags |= commandModifier;
    if (mask & Qt::AltModifier) flags |= optionModifier;
    if (mask & Qt::MetaModifier) flags |= controlModifier;
    if (mask & Qt::KeypadModifier) flags |= numericPadModifier;
    return flags;
}

} // namespace platform::shell
