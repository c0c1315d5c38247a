#pragma once

namespace platform::graphics {

// How strokes end and turn corners, for the canvas and the scene's shapes alike.
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

} // namespace platform::graphics
