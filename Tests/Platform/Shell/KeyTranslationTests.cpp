/*
 * Checks the translation of Qt key codes and modifier masks into the shell's own key codes and
 * flags. A table of single keys drives the first test and the second covers modifiers, alone,
 * combined and absent.
 */
#include "Platform/Shell/KeyTranslation.hpp"

#include <Qt>

#include <gtest/gtest.h>

using namespace platform::shell;

TEST(KeyTranslation, GivesTheDesignsCodes)
{
    // The keypad flag matters just for keys that have a second code there: Key_1 gives 18 or 83,
    // while Key_W gives 13 with or without it. Codes don't follow key order (5 is 23, 6 is 22), so
    // they can't be computed from the digit.
    struct Case {
        int key;
        bool keypad;
        std::uint16_t code;
    } cases[] = {
        {Qt::Key_W, false, 13},
        {Qt::Key_S, false, 1},
        {Qt::Key_A, false, 0},
        {Qt::Key_D, false, 2},
        {Qt::Key_Space, false, 49},
        {Qt::Key_Escape, false, 53},
        {Qt::Key_Left, false, 123},
        {Qt::Key_Right, false, 124},
        {Qt::Key_Down, false, 125},
        {Qt::Key_Up, false, 126},
        {Qt::Key_1, false, 18},
        {Qt::Key_2, false, 19},
        {Qt::Key_3, false, 20},
        {Qt::Key_4, false, 21},
        {Qt::Key_5, false, 23},
        {Qt::Key_6, false, 22},
        {Qt::Key_Return, false, 36},
        {Qt::Key_Tab, false, 48},
        // Shifted symbols keep their key's code; the numeric pad has codes of its own.
        {Qt::Key_Exclam, false, 18},
        {Qt::Key_Percent, false, 23},
        {Qt::Key_1, true, 83},
        {Qt::Key_Enter, true, 76},
        {Qt::Key_W, true, 13},
        {Qt::Key_F1, false, 122},
        {Qt::Key_Delete, false, 117},
        {Qt::Key_Control, false, 55},
        {Qt::Key_MediaPlay, false, unknownKeyCode},
    };
    // A failure prints the Qt key in hexadecimal.
    for (auto c : cases)
        EXPECT_EQ(keyCodeForToolkitKey(c.key, c.keypad), c.code) << std::hex << c.key;
}

TEST(KeyTranslation, CtrlIsTheDesignsCommand)
{
    EXPECT_EQ(modifierFlagsForToolkitMask(Qt::ControlModifier), commandModifier);
    EXPECT_EQ(modifierFlagsForToolkitMask(Qt::MetaModifier), controlModifier);
    // Two modifiers in one mask must both come through.
    EXPECT_EQ(modifierFlagsForToolkitMask(Qt::ShiftModifier | Qt::AltModifier),
              shiftModifier | optionModifier);
    EXPECT_EQ(modifierFlagsForToolkitMask(0), 0u);
}
