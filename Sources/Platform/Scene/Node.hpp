#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/Action.hpp"
#include "Platform/Scene/Forward.hpp"
#include "Platform/Scene/PhysicsBody.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::scene {

namespace detail {
struct RunningAction;
}

// A node of the 2-D scene graph. Nodes are shared: a parent owns its children through
// `shared_ptr`, a child knows its parent through a non-owning pointer that the parent clears when
// it lets the child go or dies, so a removed node lives on while anyone holds it and never
// points at a dead parent. A node has at most one parent and is never its own ancestor; breaking
// either rule throws `TreeError` and leaves the tree unchanged.
//
// The local transform is translate(position) · rotate(zRotation) · scale(xScale, yScale). Alpha
// multiplies and `hidden` hides down the tree; a node's global z is the sum of its own and its
// ancestors' zPosition.
class Node : public std::enable_shared_from_this<Node> {
public:
    // The drawing role, so the draw list and the type tests need no casts.
    enum class Kind { node, shape, sprite, label, crop, camera, scene };

    Node() : Node(Kind::node) {}
    virtual ~Node();
    Node(Node&&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> make() { return std::make_shared<Node>(); }

    Kind kind() const { return kind_; }
    // Unique among the nodes of the process, copies included: caches keyed by a node's address
    // tell a new node at an old address by it.
    std::uint64_t serial() const { return serial_; }
    template <class T> bool is() const { return dynamic_cast<const T*>(this) != nullptr; }
    template <class T> T* as() { return dynamic_cast<T*>(this); }
    template <class T> const T* as() const { return dynamic_cast<const T*>(this); }

    // Properties.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    geometry::Point position() const { return position_; }
    void setPosition(geometry::Point p) { position_ = p; }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }
    double zRotation() const { return zRotation_; }
    // Virtual so that a node can follow its own turns (actions turn nodes through it too);
    // overrides call this one to store the turn.
    virtual void setZRotation(double radians);
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    void setXScale(double s) { xScale_ = s; }
    void setYScale(double s) { yScale_ = s; }
    void setScale(double s) { xScale_ = yScale_ = s; }
    double alpha() const { return alpha_; }
    void setAlpha(double a) { alpha_ = a; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // A drawing-cached subtree draws as one layer, sorted among itself where this node sorts;
    // a renderer may keep its static items in textures until they change. Descendants marked
    // drawn live change every frame and are always drawn as themselves.
    bool isDrawingCached() const { return drawingCached_; }
    void setDrawingCached(bool cached) { drawingCached_ = cached; }
    bool isDrawnLive() const { return drawnLive_; }
    void setDrawnLive(bool live) { drawnLive_ = live; }

    // Action speed of this node and its subtree (a factor on elapsed time), and its pause.
    double speed() const { return speed_; }
    void setSpeed(double s) { speed_ = s; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    PhysicsBody* physicsBody() { return body_ ? &*body_ : nullptr; }
    const PhysicsBody* physicsBody() const { return body_ ? &*body_ : nullptr; }
    void setPhysicsBody(std::optional<PhysicsBody> body) { body_ = body; }

    // Tree.
    Node* parent() const { return parent_; }
    const std::vector<NodePtr>& children() const { return children_; }
    // The topmost ancestor (the node itself without a parent).
    Node& root();
    const Node& root() const;
    // The scene this node is in, if its root is one.
    Scene* scene() const;
    // Whether `ancestor` is this node or one of its ancestors.
    bool isDescendantOf(const Node& ancestor) const;

    void addChild(NodePtr child);
    // At `index` among the children; an index past the end appends.
    void insertChild(NodePtr child, size_t index);
    void removeFromParent();
    void removeAllChildren();
    void removeChildren(const std::vector<NodePtr>& nodes);
    // Moves this node under `newParent`, at the end of its children. With `keepWorldPosition`
    // the position is converted so that the node's origin stays where it is on screen; rotation
    // and scale are left as they are.
    void moveToParent(Node& newParent, bool keepWorldPosition = true);

    // A deep copy of this subtree: properties, physics body and children, without parent and
    // without running actions. Node kinds that add state override `copySelf`; copying a kind that
    // does not throws `TreeError`.
    NodePtr copy() const;

    // Name search. "name" looks at the direct children, "//name" at every descendant,
    // depth-first in child order; a trailing "*" matches any name with that prefix ("*" alone
    // matches every name). Matches are otherwise exact: "//wedge" never finds "wedge-lip".
    NodePtr childNode(std::string_view pattern) const;
    template <class T> std::shared_ptr<T> childNodeAs(std::string_view pattern) const
    {
        return std::dynamic_pointer_cast<T>(childNode(pattern));
    }
    std::vector<NodePtr> childNodes(std::string_view pattern) const;
    // Calls `visit` on each match in search order until it returns false.
    void enumerateChildNodes(std::string_view pattern, const std::function<bool(Node&)>& visit) const;

    // Geometry.
    geometry::AffineTransform localTransform() const
    {
        // A scene's own coordinates are the space everything in it is expressed in.
        if (kind_ == Kind::scene) return geometry::AffineTransform::identity();
        // translate · rotate · scale, multiplied out.
        return {cos_ * xScale_, sin_ * xScale_, -sin_ * yScale_, cos_ * yScale_, position_.x, position_.y};
    }
    // This node's coordinates to those of its root (a scene's own coordinates for a scene).
    geometry::AffineTransform transformToRoot() const;
    // Sum of the rotations of this node and its ancestors.
    double worldRotation() const;
    // A point in `from`'s coordinates expressed in this node's. Nodes of different trees are
    // related as if their roots coincided.
    geometry::Point convertPoint(geometry::Point p, const Node& from) const;
    geometry::Point convertPointTo(geometry::Point p, const Node& to) const
    {
        return to.convertPoint(p, *this);
    }

    // What this node itself draws, in its own coordinates; null for nodes that draw nothing.
    virtual geometry::Rect contentBounds() const { return geometry::Rect::null(); }
    // The content in the parent's coordinates; a zero rectangle at the position when there is
    // none.
    geometry::Rect frame() const;
    // The content of the whole subtree, hidden nodes included, in the parent's coordinates
    // (each node's content mapped through the full transform, not box by box).
    geometry::Rect accumulatedFrame() const;
    // The same in the coordinates of `space`, any node of the tree.
    geometry::Rect accumulatedFrame(const Node& space) const;

    // Actions. Running an action with a key first removes the action under that key.
    void run(const Action& action, std::function<void()> completion = {});
    void run(const Action& action, std::string key, std::function<void()> completion = {});
    bool hasActions() const { return liveActions_ > 0; }
    std::optional<Action> action(std::string_view key) const;
    void removeAction(std::string_view key);
    void removeAllActions();
    // Advances this node's own actions by `dt` seconds of its time (speed already applied).
    // The scene calls it once per frame; it is public so tools can drive a lone node.
    void advanceActions(double dt);

protected:
    explicit Node(Kind kind) : kind_(kind) {}
    // Copies properties only: never parent, children or actions.
    Node(const Node& other);

    // A copy of this node alone, of the most derived kind.
    virtual NodePtr copySelf() const;

private:
    static std::uint64_t nextSerial();
    void checkCanAdopt(const Node& child) const;
    void attach(NodePtr child, size_t index);
    void detachChild(size_t index);
    void compactActions();
    void retire(detail::RunningAction& action);

    // What drawing and transforms read for every node each frame comes first, to share cache lines.
    Kind kind_;
    bool hidden_ = false;
    bool paused_ = false;
    bool drawingCached_ = false;
    bool drawnLive_ = false;
    geometry::Point position_;
    double zPosition_ = 0;
    double sin_ = 0, cos_ = 1; // of zRotation_, kept with it
    double xScale_ = 1;
    double yScale_ = 1;
    double alpha_ = 1;
    std::vector<NodePtr> children_;
    Node* parent_ = nullptr;

    double zRotation_ = 0;
    double speed_ = 1;
    std::uint64_t serial_ = nextSerial();
    std::string name_;
    std::optional<PhysicsBody> body_;

    std::vector<std::unique_ptr<detail::RunningAction>> actions_;
    size_t liveActions_ = 0;
    int evaluatingActions_ = 0;
    bool actionsRemoved_ = false;
};

} // namespace platform::scene
