#pragma once

#include "Platform/Shell/View.hpp"

#include <array>
#include <string_view>

namespace clanktide {

// The key-help card the "Controls" button opens: nine rows of key and meaning, y-up, with the
// first row at the top.
class KeyHelpView : public platform::shell::View {
public:
    static constexpr double width = 304;
    static constexpr double height = 282;
    struct Row {
        std::string_view key;
        std::string_view meaning;
    };
    static const std::array<Row, 9>& rows();
    // The y of row i's labels (y-up).
    static constexpr double rowY(int i) { return height - 33 - 28 * i; }

    KeyHelpView();
};

} // namespace clanktide
