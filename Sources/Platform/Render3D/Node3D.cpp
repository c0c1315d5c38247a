/*
 * Keeps a tree in which parents own their children through shared pointers and each child points
 * back with a plain pointer. addChild sets both links together, and clone builds its copy through
 * it. World placement and inherited hiding are not stored: each call works them out by walking the
 * parent links to the root.
 */
#include "Platform/Render3D/Node3D.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

namespace platform::render {

Node3DPtr Node3D::make(std::string name)
{
    auto node = std::make_shared<Node3D>();
    node->name = std::move(name);
    return node;
}

void Node3D::addChild(const Node3DPtr& child)
{
    if (!child || child.get() == this) return;
    // Leaving the old list first keeps a child under one parent; adding it again to the same
    // parent moves it to the end.
    if (child->parent_) {
        auto& siblings = child->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->parent_ = this;
    children_.push_back(child);
}

Node3DPtr Node3D::clone() const
{
    // The copy starts without a parent, even when this node has one.
    auto copy = std::make_shared<Node3D>();
    copy->name = name;
    copy->position = position;
    copy->euler = euler;
    copy->scale = scale;
    copy->hidden = hidden;
    copy->mesh = mesh;
    copy->materials = materials;
    for (const Node3DPtr& child : children_)
        copy->addChild(child->clone());
    return copy;
}

glm::mat4 eulerRotation(glm::vec3 euler)
{
    // glm::rotate multiplies on the right, so the last call, about z, reaches a point first.
    glm::mat4 r(1.0f);
    r = glm::rotate(r, euler.x, glm::vec3(1, 0, 0));
    r = glm::rotate(r, euler.y, glm::vec3(0, 1, 0));
    r = glm::rotate(r, euler.z, glm::vec3(0, 0, 1));
    return r;
}

glm::mat4 Node3D::localTransform() const
{
    return glm::translate(glm::mat4(1.0f), position) * eulerRotation(euler) *
           glm::scale(glm::mat4(1.0f), scale);
}

glm::mat4 Node3D::worldTransform() const
{
    glm::mat4 m = localTransform();
    // Each ancestor goes on the left: a child at x = 3 under a root at x = 10 with scale 2 lands
    // at 10 + 2 * 3 = 16.
    for (const Node3D* p = parent_; p; p = p->parent_)
        m = p->localTransform() * m;
    return m;
}

glm::vec3 Node3D::convertToScene(glm::vec3 local) const
{
    return glm::vec3(worldTransform() * glm::vec4(local, 1));
}

bool Node3D::isHiddenInTree() const
{
    for (const Node3D* n = this; n; n = n->parent_)
        if (n->hidden) return true;
    return false;
}

void Node3D::forEachDescendant(const std::function<void(Node3D&)>& visit)
{
    for (const Node3DPtr& child : children_) {
        visit(*child);
        child->forEachDescendant(visit);
    }
}

void Node3D::forEachDescendant(const std::function<void(const Node3D&)>& visit) const
{
    for (const Node3DPtr& child : children_) {
        visit(*child);
        std::as_const(*child).forEachDescendant(visit);
    }
}

Bounds3D Node3D::localBounds() const { return mesh ? mesh->bounds() : Bounds3D{}; }

} // namespace platform::render
