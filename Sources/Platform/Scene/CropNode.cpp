/*
 * Keeps a crop node's mask outside the child list, deep-copying it with the node and rejecting
 * masks that would form a cycle.
 */
#include "Platform/Scene/CropNode.hpp"

#include "Platform/Scene/TreeError.hpp"

namespace platform::scene {

CropNode::CropNode(const CropNode& other) : Node(other), mask_(other.mask_ ? other.mask_->copy() : nullptr) {}

void CropNode::setMaskNode(NodePtr mask)
{
    if (mask && isDescendantOf(*mask))
        throw TreeError("a crop node cannot be masked by itself or by one of its ancestors");
    mask_ = std::move(mask);
}

} // namespace platform::scene
