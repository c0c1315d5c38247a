#pragma once

#include "Platform/Graphics/Color.hpp"

#include <vector>

namespace platform::graphics {

struct GradientStop {
    double location = 0; // 0…1 along the gradient
    Color color;
};

// Colour stops along 0…1; between stops the straight-alpha components blend linearly, before the
// first and after the last the end colours hold.
struct Gradient {
    std::vector<GradientStop> stops;

    static Gradient between(Color start, Color end) { return {{{0, start}, {1, end}}}; }
    Color colorAt(double t) const;
};

// Whether a gradient keeps painting its end colours beyond its start and end.
struct GradientExtension {
    bool beforeStart = false;
    bool afterEnd = false;

    static constexpr GradientExtension none() { return {}; }
    static constexpr GradientExtension both() { return {true, true}; }
};

} // namespace platform::graphics
