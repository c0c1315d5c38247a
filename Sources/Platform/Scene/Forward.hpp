/*
 * Forward-declares scene types so headers can name them without including each other, and defines
 * `NodePtr` for sharing nodes.
 */
#pragma once

#include <memory>

namespace platform::scene {

class Node;
class ShapeNode;
class SpriteNode;
class LabelNode;
class CropNode;
class CameraNode;
class Scene;
class Texture;
class Shader;
class Uniform;
class Action;
class FrameHost;
class DrawList;
struct PhysicsBody;

using NodePtr = std::shared_ptr<Node>;

} // namespace platform::scene
