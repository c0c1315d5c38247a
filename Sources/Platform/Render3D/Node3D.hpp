#pragma once

#include "Platform/Render3D/Material3D.hpp"
#include "Platform/Render3D/Mesh3D.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::render {

class Node3D;
using Node3DPtr = std::shared_ptr<Node3D>;

// A node of a 3-D model: a transform, an optional mesh with its material list, ordered children.
// Rotation is by Euler angles applied to a point about z first, then y, then x
// (R = Rx · Ry · Rz); the loader turns glTF rotations into the same order.
class Node3D {
public:
    std::string name;
    glm::vec3 position{0};
    glm::vec3 euler{0};
    glm::vec3 scale{1};
    // Hides the node and everything under it.
    bool hidden = false;
    std::shared_ptr<const Mesh3D> mesh;
    std::vector<MaterialPtr> materials; // by the mesh's material slots

    static Node3DPtr make(std::string name = {});

    const std::vector<Node3DPtr>& children() const { return children_; }
    Node3D* parent() const { return parent_; }
    // Takes the child from a former parent.
    void addChild(const Node3DPtr& child);

    // Copies the tree; meshes and materials are shared with the original.
    Node3DPtr clone() const;

    glm::mat4 localTransform() const;
    glm::mat4 worldTransform() const;
    // A point of this node's frame in the frame of the tree's root's parent (the scene).
    glm::vec3 convertToScene(glm::vec3 local) const;
    // Whether this node or an ancestor is hidden.
    bool isHiddenInTree() const;

    // Every descendant (not the node itself), depth first in child order.
    void forEachDescendant(const std::function<void(Node3D&)>& visit);
    void forEachDescendant(const std::function<void(const Node3D&)>& visit) const;

    // The mesh's own bounds; empty without one.
    Bounds3D localBounds() const;

private:
    std::vector<Node3DPtr> children_;
    Node3D* parent_ = nullptr;
};

glm::mat4 eulerRotation(glm::vec3 euler);

} // namespace platform::render
