#pragma once

#include "Platform/Shell/View.hpp"

namespace clanktide {

// The roster's document view inside the scroll view: flipped, so the first row sits at the top.
// The panel sizes it and places the tiles.
class RosterGrid : public platform::shell::View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace clanktide
