#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "MachineRigs/RigGeometry.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

namespace machinerigs {

struct RigMaterial {
    std::string key;           // unique within the rig; surfaces are filed under it
    std::string name;          // as written: several keys may share a name ("paint" in two tones)
    glm::vec3 baseColor{0.8f}; // linear
    float metallic = 0;
    float roughness = 0.5f;
};

// One node of a rig; its surfaces are built in the machine's frame and written in the node's own.
struct RigNode {
    std::string name;
    int parent = -1;
    glm::vec3 translation{0};
    float rotationY = 0;
    float rotationZ = 0; // applied before the turn about y
    glm::vec3 scale{1};
    std::map<std::string, Surface> surfaces; // by material key

    glm::mat4 local() const;
};

struct RigModel {
    std::vector<RigNode> nodes; // node 0 is the unnamed top node; parents come before children
    std::vector<RigMaterial> materials;

    glm::mat4 restWorld(int node) const;
    std::size_t triangleCount() const;
};

// The machine's rig from its own model geometry: one unit is one design point, +x the machine's
// x, −z its front, +y up, the ground at y = 0.
RigModel buildRig(clanktide::BotKind kind);

// What moves in a machine's rig and how, one line per moving node (for the closing table).
std::vector<std::string> movingNodeNames(clanktide::BotKind kind);

} // namespace machinerigs
