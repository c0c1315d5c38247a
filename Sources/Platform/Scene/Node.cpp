/*
 * Implements the scene tree: linking and copying nodes, searching by name, converting between
 * coordinate spaces and running actions. Parents own children through shared pointers while
 * children point back with a raw `parent_`, so linking and unlinking must update both sides.
 * Public insertion goes through `checkCanAdopt` before `attach`, which itself checks nothing.
 * Geometry queries compose local transforms along the parent chain. Actions are retired by a flag
 * and erased later by `compactActions`, so they can be removed while `advanceActions` is walking
 * them.
 */
#include "Platform/Scene/Node.hpp"

#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/TreeError.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

namespace platform::scene {

using geometry::AffineTransform;
using geometry::Point;
using geometry::Rect;

namespace {

std::string describe(const Node& n)
{
    return n.name().empty() ? std::string("an unnamed node") : '"' + n.name() + '"';
}

// A name pattern: a leading double slash searches all descendants instead of children alone, and a
// trailing star matches by prefix. A double slash followed by `enemy*` gives the stem `enemy` with
// both flags set. `stem` views the caller's string, which must outlive the pattern.
struct Pattern {
    std::string_view stem;
    bool recursive = false;
    bool prefix = false;

    explicit Pattern(std::string_view p)
    {
        if (p.starts_with("//")) {
            recursive = true;
            p.remove_prefix(2);
        }
        if (p.ends_with('*')) {
            prefix = true;
            p.remove_suffix(1);
        }
        stem = p;
    }
    bool matches(const std::string& name) const
    {
        return prefix ? std::string_view(name).starts_with(stem) : name == stem;
    }
};

// Depth-first in child order; stops when `visit` returns false. Returns false once stopped.
template <class Visit> bool search(const Node& node, const Pattern& pattern, Visit& visit)
{
    // This walks the live child vector, so a visitor must not add or remove children of a node
    // being walked. A match is visited before its own descendants.
    for (const NodePtr& child : node.children()) {
        if (pattern.matches(child->name()) && !visit(child)) return false;
        if (pattern.recursive && !search(*child, pattern, visit)) return false;
    }
    return true;
}

void uniteContent(Rect& out, const Node& node, const AffineTransform& toSpace)
{
    Rect content = node.contentBounds();
    if (!content.isNull()) out = out.united(toSpace.apply(content));
    for (const NodePtr& child : node.children())
        uniteContent(out, *child, child->localTransform().concatenating(toSpace));
}

} // namespace

// Parent, children and actions are not carried over; `copy` attaches copied children afterwards. A
// new field must be listed here, or copies silently get its default.
Node::Node(const Node& other)
    : std::enable_shared_from_this<Node>(), kind_(other.kind_), hidden_(other.hidden_),
      paused_(other.paused_), drawingCached_(other.drawingCached_), drawnLive_(other.drawnLive_),
      position_(other.position_), zPosition_(other.zPosition_), sin_(other.sin_), cos_(other.cos_),
      xScale_(other.xScale_), yScale_(other.yScale_), alpha_(other.alpha_), zRotation_(other.zRotation_),
      speed_(other.speed_), name_(other.name_), body_(other.body_)
{
}

std::uint64_t Node::nextSerial()
{
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

Node::~Node()
{
    // Others may still own a child, so its back pointer must not outlive this node.
    for (const NodePtr& child : children_)
        child->parent_ = nullptr;
}

NodePtr Node::copySelf() const { return NodePtr(new Node(*this)); }

NodePtr Node::copy() const
{
    NodePtr out = copySelf();
    // A kind that adds state without copying it would lose it silently.
    const Node& made = *out;
    if (typeid(made) != typeid(*this))
        throw TreeError("cannot copy " + describe(*this) + ": its kind does not say how to copy itself");
    out->children_.reserve(children_.size());
    // The copies are fresh and have no parent, so they are attached without the adoption checks.
    for (const NodePtr& child : children_)
        out->attach(child->copy(), out->children_.size());
    return out;
}

// Tree

Node& Node::root()
{
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return *n;
}

const Node& Node::root() const { return const_cast<Node*>(this)->root(); }

Scene* Node::scene() const
{
    const Node& r = root();
    return r.kind_ == Kind::scene ? static_cast<Scene*>(const_cast<Node*>(&r)) : nullptr;
}

bool Node::isDescendantOf(const Node& ancestor) const
{
    for (const Node* n = this; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

void Node::checkCanAdopt(const Node& child) const
{
    const std::string what = "cannot add " + describe(child) + " to " + describe(*this);
    // The walk starts at this node itself, so adding a node to itself is refused too.
    if (isDescendantOf(child)) throw TreeError(what + ": that would make the node its own ancestor");
    if (child.parent_) throw TreeError(what + ": it already has parent " + describe(*child.parent_));
    if (child.kind_ == Kind::scene) throw TreeError(what + ": a scene is always a root");
}

void Node::attach(NodePtr child, size_t index)
{
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                     std::move(child));
}

void Node::detachChild(size_t index)
{
    // Holds the child through the erase: the vector may have had the last reference, and `parent_`
    // is still to be written.
    NodePtr keep = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    keep->parent_ = nullptr;
}

void Node::addChild(NodePtr child) { insertChild(std::move(child), children_.size()); }

void Node::insertChild(NodePtr child, size_t index)
{
    if (!child) throw TreeError("cannot add a null node to " + describe(*this));
    checkCanAdopt(*child);
    attach(std::move(child), index);
}

void Node::removeFromParent()
{
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const NodePtr& n) { return n.get() == this; });
    // This may destroy the node if the parent held its last reference, so no member is touched
    // afterwards.
    parent_->detachChild(static_cast<size_t>(it - siblings.begin()));
}

void Node::removeAllChildren()
{
    // The children are released when `old` goes out of scope, after the list is empty and their
    // back pointers are cleared.
    std::vector<NodePtr> old = std::move(children_);
    children_.clear();
    for (const NodePtr& child : old)
        child->parent_ = nullptr;
}

void Node::removeChildren(const std::vector<NodePtr>& nodes)
{
    for (const NodePtr& n : nodes)
        if (n && n->parent_ == this) n->removeFromParent();
}

void Node::moveToParent(Node& newParent, bool keepWorldPosition)
{
    if (!parent_) {
        newParent.addChild(shared_from_this());
        return;
    }
    if (newParent.isDescendantOf(*this))
        throw TreeError("cannot move " + describe(*this) + " under " + describe(newParent) +
                        ": that would make the node its own ancestor");
    Point target = position_;
    // Computed before detaching, since the conversion needs the old parent chain. With unrotated,
    // unscaled parents under one root at x 100 and 30, a local x of 5 becomes 75. Rotation and
    // scale are left as they are.
    if (keepWorldPosition) target = newParent.convertPoint(position_, *parent_);
    NodePtr keep = shared_from_this();
    removeFromParent();
    position_ = target;
    newParent.attach(std::move(keep), newParent.children_.size());
}

// Search

NodePtr Node::childNode(std::string_view pattern) const
{
    Pattern p(pattern);
    NodePtr found;
    auto visit = [&](const NodePtr& n) {
        found = n;
        return false;
    };
    search(*this, p, visit);
    return found;
}

std::vector<NodePtr> Node::childNodes(std::string_view pattern) const
{
    Pattern p(pattern);
    std::vector<NodePtr> found;
    auto visit = [&](const NodePtr& n) {
        found.push_back(n);
        return true;
    };
    search(*this, p, visit);
    return found;
}

void Node::enumerateChildNodes(std::string_view pattern, const std::function<bool(Node&)>& visitor) const
{
    Pattern p(pattern);
    auto visit = [&](const NodePtr& n) { return visitor(*n); };
    search(*this, p, visit);
}

// Geometry

void Node::setZRotation(double radians)
{
    zRotation_ = radians;
    // Sine and cosine are stored beside the angle, so the three must change together.
    sin_ = std::sin(radians);
    cos_ = std::cos(radians);
}

AffineTransform Node::transformToRoot() const
{
    AffineTransform t = localTransform();
    for (const Node* n = parent_; n; n = n->parent_)
        t = t.concatenating(n->localTransform());
    return t;
}

double Node::worldRotation() const
{
    double r = 0;
    for (const Node* n = this; n; n = n->parent_)
        r += n->zRotation_;
    return r;
}

Point Node::convertPoint(Point p, const Node& from) const
{
    if (&from == this) return p;
    // Goes up from `from` to its root and down through this node's inverse, so both nodes should
    // share a root.
    return transformToRoot().inverted().apply(from.transformToRoot().apply(p));
}

Rect Node::frame() const
{
    Rect content = contentBounds();
    if (content.isNull()) return {position_, {}};
    return localTransform().apply(content);
}

Rect Node::accumulatedFrame() const
{
    Rect out = Rect::null();
    // Starting from the local transform gives a result in the parent's coordinates. Hidden nodes
    // count too.
    uniteContent(out, *this, localTransform());
    return out;
}

Rect Node::accumulatedFrame(const Node& space) const
{
    Rect out = Rect::null();
    uniteContent(out, *this, transformToRoot().concatenating(space.transformToRoot().inverted()));
    return out;
}

// Actions

void Node::run(const Action& action, std::function<void()> completion)
{
    run(action, {}, std::move(completion));
}

void Node::run(const Action& action, std::string key, std::function<void()> completion)
{
    // A new action replaces those running under the same key, and their completions are not
    // called.
    if (!key.empty()) removeAction(key);
    actions_.push_back(
        std::make_unique<detail::RunningAction>(std::move(key), action, std::move(completion)));
    ++liveActions_;
}

void Node::retire(detail::RunningAction& a)
{
    // Flags the action instead of erasing it, because `advanceActions` may be using it. Callers
    // check `removed` first, so `liveActions_` drops once per action.
    a.removed = actionsRemoved_ = true;
    --liveActions_;
}

std::optional<Action> Node::action(std::string_view key) const
{
    for (const auto& a : actions_)
        if (!a->removed && a->key == key) return a->action;
    return std::nullopt;
}

void Node::removeAction(std::string_view key)
{
    for (auto& a : actions_)
        if (!a->removed && a->key == key) retire(*a);
    if (!evaluatingActions_) compactActions();
}

void Node::removeAllActions()
{
    for (auto& a : actions_)
        if (!a->removed) retire(*a);
    if (!evaluatingActions_) compactActions();
}

void Node::compactActions()
{
    if (!actionsRemoved_) return;
    std::erase_if(actions_, [](const auto& a) { return a->removed; });
    actionsRemoved_ = false;
}

void Node::advanceActions(double dt)
{
    if (actions_.empty()) return;
    // A removal or a block may drop the last owner of this node while it runs.
    std::shared_ptr<Node> keep = weak_from_this().lock();
    // A counter rather than a flag, so a nested call on the same node does not compact the list
    // under the outer loop.
    ++evaluatingActions_;
    const size_t count = actions_.size(); // actions started meanwhile begin next frame
    for (size_t i = 0; i < count; ++i) {
        // The reference survives growth of the vector because the action is held by pointer, and
        // erasing waits until the loop ends.
        detail::RunningAction& a = *actions_[i];
        if (a.removed) continue;
        a.runner->step(*this, dt);
        // The step itself may have removed this action; it is then already retired and its
        // completion must not run.
        if (!a.runner->isDone() || a.removed) continue;
        retire(a);
        if (a.completion) {
            // Moved to a local after retiring, so the action is already gone from lookups when the
            // completion runs, and its captures are freed right after.
            auto completion = std::move(a.completion);
            completion();
        }
    }
    --evaluatingActions_;
    if (!evaluatingActions_) compactActions();
}

} // namespace platform::scene
