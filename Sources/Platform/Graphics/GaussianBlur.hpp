#pragma once

#include "Platform/Graphics/Bitmap.hpp"

namespace platform::graphics {

// How far the blur of a sigma reaches, in pixels: three sigmas, rounded up.
int gaussianBlurRadius(double sigma);

// A Gaussian blur of the premultiplied pixels, done as two one-dimensional passes. Pixels beyond
// the edges repeat the edge pixels and the result has the source's size. With `grow` the result
// is larger by the blur's radius on every side, around a source that is transparent outside.
// A sigma of 0 or less returns the source unchanged.
Bitmap gaussianBlur(const Bitmap& source, double sigma, bool grow = false);

} // namespace platform::graphics
