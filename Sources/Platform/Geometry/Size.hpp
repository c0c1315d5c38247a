/*
 * A plain width and height pair, compared exactly and scaled uniformly; signs are unchecked.
 */
#pragma once

namespace platform::geometry {

struct Size {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(Size, Size) = default;
    constexpr Size operator*(double s) const { return {width * s, height * s}; }
};

} // namespace platform::geometry
