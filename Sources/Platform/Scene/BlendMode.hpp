#pragma once

namespace platform::scene {

// How a drawn node's colour combines with what is already drawn (premultiplied alpha).
enum class BlendMode { alpha, add, subtract, multiply, multiplyX2, screen, replace };

} // namespace platform::scene
