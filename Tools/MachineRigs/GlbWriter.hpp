#pragma once

#include "MachineRigs/RigBuilder.hpp"

#include <cstdint>
#include <vector>

namespace machinerigs {

// A self-contained glTF 2.0 binary of the rig: the node tree with its names and rest transforms,
// one mesh per node with geometry (a primitive per material, in the node's own frame) and the
// named metallic-roughness materials. The same model always gives the same bytes.
std::vector<std::uint8_t> encodeGlb(const RigModel& model);

} // namespace machinerigs
