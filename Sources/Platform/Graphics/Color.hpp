#pragma once

#include <algorithm>

namespace platform::graphics {

// An sRGB colour with straight (not premultiplied) alpha, components 0…1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend constexpr bool operator==(Color, Color) = default;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // 8-bit sRGB components, as colour tables write them.
    static constexpr Color rgb8(int r, int g, int b, double a = 1)
    {
        return {r / 255.0, g / 255.0, b / 255.0, a};
    }
    static constexpr Color grey(double white, double a = 1) { return {white, white, white, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }

    // The desktop's accent colours, fixed here: the game looks the same in light and dark mode.
    static constexpr Color systemRed() { return rgb8(250, 62, 52); }
    static constexpr Color systemOrange() { return rgb8(255, 146, 10); }
    static constexpr Color systemYellow() { return rgb8(252, 201, 8); }
    static constexpr Color systemGreen() { return rgb8(56, 196, 92); }
    static constexpr Color systemMint() { return rgb8(10, 196, 186); }
    static constexpr Color systemCyan() { return rgb8(56, 170, 226); }
    static constexpr Color systemBlue() { return rgb8(10, 120, 250); }
    static constexpr Color systemPurple() { return rgb8(170, 86, 218); }
    static constexpr Color systemPink() { return rgb8(250, 50, 90); }

    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Each component times `factor`, clamped to 0…1; opaque.
    constexpr Color darkened(double factor) const
    {
        return {std::clamp(red * factor, 0.0, 1.0), std::clamp(green * factor, 0.0, 1.0),
                std::clamp(blue * factor, 0.0, 1.0), 1};
    }
    // `fraction` of the way towards `other`, alpha included.
    constexpr Color blended(double fraction, Color other) const
    {
        double f = std::clamp(fraction, 0.0, 1.0);
        return {red + (other.red - red) * f, green + (other.green - green) * f,
                blue + (other.blue - blue) * f, alpha + (other.alpha - alpha) * f};
    }
};

} // namespace platform::graphics
