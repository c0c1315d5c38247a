#pragma once

#include "Platform/Shell/InputEvent.hpp"

#include <string>

namespace platform::shell {

// A key with modifiers that triggers a button or menu item. `key` is one character of the US
// layout ("l", "q", "1") or "\r" (Return), "\x1b" (Escape), " " (Space), "\t" (Tab); Command
// is Ctrl on this platform. Empty means none.
struct KeyEquivalent {
    std::string key;
    ModifierFlags modifiers = 0;

    bool isEmpty() const { return key.empty(); }
    // The same key with exactly the same Shift, Ctrl, Alt and Super state.
    bool matches(const KeyEvent& event) const;
    // How menus show it: "Ctrl+L", "Ctrl+Shift+Q", "Return".
    std::string displayText() const;

    friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

} // namespace platform::shell
