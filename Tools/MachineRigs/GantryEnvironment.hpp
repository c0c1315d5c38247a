#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace machinerigs {

inline constexpr int gantryWidth = 1024;
inline constexpr int gantryHeight = 512;

// The studio gantry the rigs are lit by, as linear radiance in a direction: a warm softbox where
// the key light stands, overhead strip lights, a cooler panel where the fill stands, dark trusses,
// faint team glows low on the horizon and a dark floor.
glm::vec3 gantryRadiance(glm::vec3 direction);

// The environment as an equirectangular Radiance .hdr file (run-length encoded).
std::vector<std::uint8_t> encodeGantry();

} // namespace machinerigs
