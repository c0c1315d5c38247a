/*
 * Builds descriptions of timed changes to a node and runs them step by step. The factories fill an
 * immutable Definition, and ActionRunner::make picks a runner for its kind: tweens for leaves that
 * take time, an instant runner, and group, sequence and repeat runners that own runners for their
 * children. Control enters through step, which scales time by the action's speed, warps it by the
 * timing curve and passes it to the runner's advance. Time a finished action did not use comes
 * back up, so a sequence or repeat can spend it on the next child in the same step. Progress lives
 * only in the runners, so one Action can serve many nodes.
 */
#include "Platform/Scene/Action.hpp"

#include "Platform/Scene/Node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::scene {

// One struct serves every kind, and the kind decides which fields mean anything. It is held
// through a pointer to const and shared by copies of an Action, so a change has to be made on a
// copy.
struct Action::Definition {
    enum class Kind {
        moveBy,
        moveTo,
        moveToX,
        moveToY,
        rotateBy,
        rotateTo,
        scaleBy,
        scaleTo,
        scaleXTo,
        scaleYTo,
        fadeTo,
        fadeBy,
        wait,
        hide,
        unhide,
        remove,
        block,
        custom,
        group,
        sequence,
        repeat,
        forever
    };
    Kind kind = Kind::wait;
    double duration = 0; // own duration at speed 1 (leaves) or of the children (composites)
    // A target, a change or a factor, depending on the kind. Kinds with a single value use x,
    // except moveToY and scaleYTo, which use y and leave x at 0.
    double x = 0, y = 0;
    bool shortestArc = false;
    TimingMode timing = TimingMode::linear;
    double speed = 1;
    int count = 0;
    std::vector<Action> children;
    std::function<void()> block;
    std::function<void(Node&, double)> custom;
};

namespace {

using Kind = Action::Definition::Kind;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Durations that make no sense run as instant steps.
double sanitizedDuration(double d) { return std::isfinite(d) && d > 0 ? d : 0; }

} // namespace

double timingCurve(TimingMode mode, double t)
{
    // Outside 0…1 the curves would overshoot or turn back. At t = 0.25 they give 0.25 linear,
    // 0.0625 ease in, 0.4375 ease out and 0.15625 ease in-out.
    t = std::clamp(t, 0.0, 1.0);
    switch (mode) {
    case TimingMode::linear:
        return t;
    case TimingMode::easeIn:
        return t * t;
    case TimingMode::easeOut:
        return t * (2 - t);
    case TimingMode::easeInEaseOut:
        return t * t * (3 - 2 * t);
    }
    return t;
}

Action Action::make(Definition d) { return Action(std::make_shared<const Definition>(std::move(d))); }

namespace {

Action::Definition leaf(Kind kind, double duration = 0, double x = 0, double y = 0)
{
    Action::Definition d;
    d.kind = kind;
    d.duration = sanitizedDuration(duration);
    d.x = x;
    d.y = y;
    return d;
}

Action::Definition composite(Kind kind, double duration, std::vector<Action> children)
{
    Action::Definition d;
    d.kind = kind;
    d.duration = duration;
    d.children = std::move(children);
    return d;
}

} // namespace

Action Action::moveBy(geometry::Vector delta, double duration)
{
    return make(leaf(Kind::moveBy, duration, delta.dx, delta.dy));
}
Action Action::moveTo(geometry::Point target, double duration)
{
    return make(leaf(Kind::moveTo, duration, target.x, target.y));
}
Action Action::moveToX(double x, double duration) { return make(leaf(Kind::moveToX, duration, x)); }
Action Action::moveToY(double y, double duration) { return make(leaf(Kind::moveToY, duration, 0, y)); }
Action Action::rotateBy(double radians, double duration)
{
    return make(leaf(Kind::rotateBy, duration, radians));
}
Action Action::rotateTo(double radians, double duration, bool shortestUnitArc)
{
    Definition d = leaf(Kind::rotateTo, duration, radians);
    d.shortestArc = shortestUnitArc;
    return make(std::move(d));
}
Action Action::scaleBy(double xFactor, double yFactor, double duration)
{
    return make(leaf(Kind::scaleBy, duration, xFactor, yFactor));
}
Action Action::scaleTo(double xScale, double yScale, double duration)
{
    return make(leaf(Kind::scaleTo, duration, xScale, yScale));
}
Action Action::scaleXTo(double xScale, double duration)
{
    return make(leaf(Kind::scaleXTo, duration, xScale));
}
Action Action::scaleYTo(double yScale, double duration)
{
    return make(leaf(Kind::scaleYTo, duration, 0, yScale));
}
Action Action::fadeAlphaTo(double alpha, double duration)
{
    return make(leaf(Kind::fadeTo, duration, alpha));
}
Action Action::fadeAlphaBy(double delta, double duration)
{
    return make(leaf(Kind::fadeBy, duration, delta));
}
Action Action::wait(double duration) { return make(leaf(Kind::wait, duration)); }
Action Action::hide() { return make(leaf(Kind::hide)); }
Action Action::unhide() { return make(leaf(Kind::unhide)); }
Action Action::removeFromParent() { return make(leaf(Kind::remove)); }
Action Action::run(std::function<void()> block)
{
    Definition d = leaf(Kind::block);
    d.block = std::move(block);
    return make(std::move(d));
}
Action Action::custom(double duration, std::function<void(Node&, double)> block)
{
    Definition d = leaf(Kind::custom, duration);
    d.custom = std::move(block);
    return make(std::move(d));
}

// Lasts as long as its longest child, with each child's own speed counted: a 4-second child at
// speed 2 and a 3-second one give 3. An empty group takes no time.
Action Action::group(std::vector<Action> actions)
{
    double d = 0;
    for (const Action& a : actions)
        d = std::max(d, a.duration());
    return make(composite(Kind::group, d, std::move(actions)));
}
Action Action::sequence(std::vector<Action> actions)
{
    double d = 0;
    for (const Action& a : actions)
        d += a.duration();
    return make(composite(Kind::sequence, d, std::move(actions)));
}
Action Action::repeat(Action action, int count)
{
    count = std::max(count, 0);
    // The test on count keeps an endless child repeated zero times from giving infinity times 0,
    // which is NaN.
    double d = count > 0 ? action.duration() * count : 0;
    Definition def = composite(Kind::repeat, d, {std::move(action)});
    def.count = count;
    return make(std::move(def));
}
Action Action::repeatForever(Action action)
{
    return make(composite(Kind::forever, kInfinity, {std::move(action)}));
}

// Copies the definition, so other holders of this action keep their curve; the children are
// shared, not rebuilt. The curve has no effect on an action whose duration is zero or infinite.
Action Action::withTimingMode(TimingMode mode) const
{
    Definition d = *definition_;
    d.timing = mode;
    return make(std::move(d));
}
Action Action::withSpeed(double speed) const
{
    Definition d = *definition_;
    // Replaces an earlier speed instead of multiplying it. Zero is accepted and holds a timed
    // action where it is; negative or non-finite values fall back to 1.
    d.speed = std::isfinite(speed) && speed >= 0 ? speed : 1;
    return make(std::move(d));
}

TimingMode Action::timingMode() const { return definition_->timing; }
double Action::speed() const { return definition_->speed; }
double Action::duration() const
{
    const Definition& d = *definition_;
    // Comes before the speed test, so an instant action reports 0 even at speed 0, where a timed
    // one reports infinity.
    if (d.duration == 0) return 0;
    return d.speed > 0 ? d.duration / d.speed : kInfinity;
}

namespace detail {
namespace {

// Leaves that take time: they turn progress p0 → p1 (timing already applied) into a change.
class TweenRunner final : public ActionRunner {
public:
    using ActionRunner::ActionRunner;

protected:
    double advance(Node& node, double dt) override
    {
        const Action::Definition& d = definition_;
        // Start values are read on the first step, not when the runner is made, so a later child
        // of a sequence starts from where the earlier ones left the node.
        if (!started_) start(node);
        double end = std::min(elapsed_ + dt, d.duration);
        double p0 = d.duration > 0 ? elapsed_ / d.duration : 0;
        // A zero duration goes from 0 to 1 in one step, which applies the whole change at once and
        // avoids dividing by zero.
        double p1 = d.duration > 0 ? end / d.duration : 1;
        // With a duration of 1, 0.75 elapsed and dt 0.5, end is 1, progress goes from 0.75 to 1
        // and 0.25 is left over.
        double leftover = elapsed_ + dt - end;
        elapsed_ = end;
        apply(node, p0, p1);
        if (end >= d.duration) {
            done_ = true;
            return leftover;
        }
        return 0;
    }
    void restart() override
    {
        // Makes the next pass read the node afresh. A repeated scaleBy 2 therefore compounds, from
        // 1 to 2 to 4, while a repeated moveTo finds the node already at its target.
        started_ = false;
        elapsed_ = 0;
    }

private:
    void start(Node& node)
    {
        started_ = true;
        const Action::Definition& d = definition_;
        switch (d.kind) {
        case Kind::moveTo:
        case Kind::moveToX:
        case Kind::moveToY:
            startA_ = node.position().x, startB_ = node.position().y;
            break;
        case Kind::rotateTo: {
            startA_ = node.zRotation();
            double target = d.x;
            if (d.shortestArc) {
                // The remainder lies between −π and π. From 6.0 to 0.5 the difference of −5.5
                // becomes about 0.78, so the turn ends near 6.78, the same direction as 0.5 but a
                // full turn higher.
                double delta = std::remainder(target - startA_, 2 * std::numbers::pi);
                target = startA_ + delta;
            }
            startB_ = target;
            break;
        }
        case Kind::scaleBy:
        case Kind::scaleTo:
        case Kind::scaleXTo:
        case Kind::scaleYTo:
            startA_ = node.xScale(), startB_ = node.yScale();
            break;
        case Kind::fadeTo:
            startA_ = node.alpha();
            break;
        default:
            break;
        }
    }

    void apply(Node& node, double p0, double p1)
    {
        const Action::Definition& d = definition_;
        // The "by" kinds use only this step's share dp on top of the node's current value; the
        // "to" kinds recompute from the start value and p1, overriding what else changed that
        // value.
        double dp = p1 - p0;
        auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
        switch (d.kind) {
        case Kind::moveBy: {
            geometry::Point p = node.position();
            node.setPosition({p.x + d.x * dp, p.y + d.y * dp});
            break;
        }
        case Kind::moveTo:
            node.setPosition({lerp(startA_, d.x, p1), lerp(startB_, d.y, p1)});
            break;
        case Kind::moveToX:
            // The other coordinate is read from the node on each step, so a moveToX and a moveToY
            // can run side by side.
            node.setPosition({lerp(startA_, d.x, p1), node.position().y});
            break;
        case Kind::moveToY:
            node.setPosition({node.position().x, lerp(startB_, d.y, p1)});
            break;
        case Kind::rotateBy:
            node.setZRotation(node.zRotation() + d.x * dp);
            break;
        case Kind::rotateTo:
            node.setZRotation(lerp(startA_, startB_, p1));
            break;
        // Scaling by adds its share of the total change, so concurrent scalings compose.
        case Kind::scaleBy:
            // The share is taken from the starting scale, not the current one, so the shares add
            // up exactly: from scale 2 with factor 3 they total 4, ending at 6.
            node.setXScale(node.xScale() + startA_ * (d.x - 1) * dp);
            node.setYScale(node.yScale() + startB_ * (d.y - 1) * dp);
            break;
        case Kind::scaleTo:
            node.setXScale(lerp(startA_, d.x, p1));
            node.setYScale(lerp(startB_, d.y, p1));
            break;
        case Kind::scaleXTo:
            node.setXScale(lerp(startA_, d.x, p1));
            break;
        case Kind::scaleYTo:
            node.setYScale(lerp(startB_, d.y, p1));
            break;
        case Kind::fadeTo:
            node.setAlpha(lerp(startA_, d.x, p1));
            break;
        case Kind::fadeBy:
            node.setAlpha(node.alpha() + d.x * dp);
            break;
        case Kind::custom:
            if (d.custom) d.custom(node, p1 * d.duration);
            break;
        // A wait lands here: it changes nothing on the node, and only its elapsed time counts.
        default:
            break;
        }
    }

    bool started_ = false;
    double elapsed_ = 0;
    double startA_ = 0, startB_ = 0;
};

class InstantRunner final : public ActionRunner {
public:
    using ActionRunner::ActionRunner;

protected:
    double advance(Node& node, double dt) override
    {
        // Set before the callback, so a block that steps this runner again finds it done and does
        // not run twice.
        done_ = true;
        switch (definition_.kind) {
        case Kind::hide:
            node.setHidden(true);
            break;
        case Kind::unhide:
            node.setHidden(false);
            break;
        case Kind::remove:
            node.removeFromParent();
            break;
        case Kind::block:
            if (definition_.block) definition_.block();
            break;
        default:
            break;
        }
        return dt;
    }
};

// Runs the children of a group or sequence, all made when the action starts.
class CompositeRunner : public ActionRunner {
public:
    // Runners keep a reference to their definition, not a copy. The children's definitions are
    // held by the actions inside d, so whoever owns the top action must keep it alive as long as
    // its runner.
    explicit CompositeRunner(const Action::Definition& d) : ActionRunner(d)
    {
        for (const Action& a : d.children)
            children_.push_back(ActionRunner::make(a.definition()));
    }

protected:
    void restart() override
    {
        for (auto& child : children_)
            child->reset();
    }

    std::vector<std::unique_ptr<ActionRunner>> children_;
};

class GroupRunner final : public CompositeRunner {
public:
    using CompositeRunner::CompositeRunner;

protected:
    double advance(Node& node, double dt) override
    {
        bool all = true;
        double leftover = kInfinity;
        for (auto& child : children_) {
            if (child->isDone()) continue;
            double rest = child->step(node, dt);
            // The child that ends last leaves the least time, and that is the group's leftover.
            // With 0.2 and 0.4 seconds to go and dt 0.5, the rests are 0.3 and 0.1, and 0.1 is
            // returned.
            if (child->isDone())
                leftover = std::min(leftover, rest);
            else
                all = false;
        }
        if (!all) return 0;
        done_ = true;
        // Infinity here means that no child ran, as in an empty group, which uses none of the
        // time.
        return leftover == kInfinity ? dt : leftover;
    }
};

class SequenceRunner final : public CompositeRunner {
public:
    using CompositeRunner::CompositeRunner;

protected:
    double advance(Node& node, double dt) override
    {
        while (current_ < children_.size()) {
            ActionRunner& child = *children_[current_];
            // Each child gets what the one before left: with dt 0.5 and 0.2 to go, the next
            // receives 0.3. Instant children return all of it, so a run of them completes in one
            // step.
            dt = child.step(node, dt);
            if (!child.isDone()) return 0;
            ++current_;
        }
        done_ = true;
        return dt;
    }
    void restart() override
    {
        current_ = 0;
        CompositeRunner::restart();
    }

private:
    size_t current_ = 0;
};

class RepeatRunner final : public ActionRunner {
public:
    // Needs exactly the one child that repeat and repeatForever put in the definition. The same
    // runner is reset and used again for each pass.
    explicit RepeatRunner(const Action::Definition& d)
        : ActionRunner(d), child_(make(d.children[0].definition()))
    {
    }

protected:
    double advance(Node& node, double dt) override
    {
        const bool forever = definition_.kind == Kind::forever;
        if (!forever && definition_.count == 0) {
            done_ = true;
            return dt;
        }
        while (true) {
            double rest = child_->step(node, dt);
            if (!child_->isDone()) return 0;
            ++iterations_;
            // Checked before the reset, so the last pass is not restarted. The count also ends the
            // loop for an instant child, which runs all its passes in one step.
            if (!forever && iterations_ >= definition_.count) {
                done_ = true;
                return rest;
            }
            child_->reset();
            // A child that takes no time would spin forever within one step: it runs once a step.
            if (forever && rest >= dt) return 0;
            dt = rest;
        }
    }
    void restart() override
    {
        iterations_ = 0;
        child_->reset();
    }

private:
    std::unique_ptr<ActionRunner> child_;
    int iterations_ = 0;
};

} // namespace

// Kinds without a case of their own, wait and custom included, become tweens, so a new instant or
// composite kind must be added here.
std::unique_ptr<ActionRunner> ActionRunner::make(const Action::Definition& d)
{
    switch (d.kind) {
    case Kind::hide:
    case Kind::unhide:
    case Kind::remove:
    case Kind::block:
        return std::make_unique<InstantRunner>(d);
    case Kind::group:
        return std::make_unique<GroupRunner>(d);
    case Kind::sequence:
        return std::make_unique<SequenceRunner>(d);
    case Kind::repeat:
    case Kind::forever:
        return std::make_unique<RepeatRunner>(d);
    default:
        return std::make_unique<TweenRunner>(d);
    }
}

double ActionRunner::step(Node& node, double dt)
{
    // A finished action uses no time, so the caller gets all of dt back.
    if (done_) return dt;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const double speed = definition_.speed;
    double local = dt * speed;
    double rest;
    const double total = definition_.duration;
    // With a timing curve the action advances on warped time, so a leaf's progress and a
    // composite's children follow timing(t).
    if (definition_.timing != TimingMode::linear && std::isfinite(total) && total > 0) {
        double raw = rawElapsed_ + local;
        if (raw >= total) {
            // The rest of the way, whatever rounding the warped steps left behind.
            advance(node, kInfinity);
            done_ = true;
            rest = raw - total;
        } else {
            // The runner receives the difference between warped positions. For ease in over 2
            // seconds, raw time 1 maps to 0.5 and 1.5 maps to 1.125, so that step advances by
            // 0.625.
            double warped = timingCurve(definition_.timing, raw / total) * total;
            advance(node, warped - warpedElapsed_);
            warpedElapsed_ = warped;
            rest = 0;
        }
        rawElapsed_ = raw;
    } else {
        rest = advance(node, local);
    }
    if (!done_) return 0;
    // Turns the leftover back into the caller's time: at speed 2, 0.4 of own time is 0.2 for the
    // caller. Speed 0 cannot be divided by and gives 0.
    return speed > 0 ? rest / speed : 0;
}

// Clears the shared state, then lets restart clear the runner's own; composites pass the reset
// down to their children. Without clearing done_, step would return at once and a repeated child
// would never run again.
void ActionRunner::reset()
{
    done_ = false;
    rawElapsed_ = 0;
    warpedElapsed_ = 0;
    restart();
}

} // namespace detail
} // namespace platform::scene
