#pragma once

#include "Platform/Graphics/Bitmap.hpp"

namespace frontendart {

// The workshop bay behind every machine card and garage preview, 1600 × 1000 pixels: a lit floor
// pool inside a hazard-taped ring in front of a low back wall, its centre at 66.1 % of the width
// and 51 % of the height (from the top), the left third dark and calm for the card's text.
platform::graphics::Bitmap paintBay();

} // namespace frontendart
