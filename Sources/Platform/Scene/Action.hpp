#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Scene/Forward.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::scene {

// How an action's progress follows its time t (0…1): linear t, ease in t², ease out
// t·(2 − t), ease in-out t²·(3 − 2t).
enum class TimingMode { linear, easeIn, easeOut, easeInEaseOut };
double timingCurve(TimingMode mode, double t);

// A description of something a node does over time. Actions are immutable values, cheap to copy
// and to share between nodes; running one on a node (`Node::run`) gives that node its own
// progress. "By" actions add their change step by step, so several of them on one node add up;
// "to" actions read the start value when they first run and interpolate towards the target.
// Composites pass the unused time of a finished child on to the next one, so timing does not
// drift with the frame rate.
class Action {
public:
    static Action moveBy(geometry::Vector delta, double duration);
    static Action moveTo(geometry::Point target, double duration);
    static Action moveToX(double x, double duration);
    static Action moveToY(double y, double duration);
    static Action rotateBy(double radians, double duration);
    // With `shortestUnitArc` the turn goes the shorter way round.
    static Action rotateTo(double radians, double duration, bool shortestUnitArc = false);
    // Scale factors multiply the scale the action finds when it starts.
    static Action scaleBy(double factor, double duration) { return scaleBy(factor, factor, duration); }
    static Action scaleBy(double xFactor, double yFactor, double duration);
    static Action scaleXBy(double factor, double duration) { return scaleBy(factor, 1, duration); }
    static Action scaleYBy(double factor, double duration) { return scaleBy(1, factor, duration); }
    static Action scaleTo(double scale, double duration) { return scaleTo(scale, scale, duration); }
    static Action scaleTo(double xScale, double yScale, double duration);
    static Action scaleXTo(double xScale, double duration);
    static Action scaleYTo(double yScale, double duration);
    static Action fadeIn(double duration) { return fadeAlphaTo(1, duration); }
    static Action fadeOut(double duration) { return fadeAlphaTo(0, duration); }
    static Action fadeAlphaTo(double alpha, double duration);
    static Action fadeAlphaBy(double delta, double duration);
    static Action wait(double duration);
    static Action hide();
    static Action unhide();
    static Action removeFromParent();
    static Action run(std::function<void()> block);
    // Calls `block` on every step with the elapsed time (0…duration, timing applied).
    static Action custom(double duration, std::function<void(Node&, double elapsed)> block);
    static Action group(std::vector<Action> actions);
    static Action sequence(std::vector<Action> actions);
    static Action repeat(Action action, int count);
    static Action repeatForever(Action action);

    Action withTimingMode(TimingMode mode) const;
    // A factor on the action's own time: 2 runs it twice as fast.
    Action withSpeed(double speed) const;

    TimingMode timingMode() const;
    double speed() const;
    // Seconds the action takes at its speed; infinite for one that repeats forever.
    double duration() const;

    struct Definition;
    const Definition& definition() const { return *definition_; }

private:
    explicit Action(std::shared_ptr<const Definition> d) : definition_(std::move(d)) {}
    static Action make(Definition d);

    std::shared_ptr<const Definition> definition_;
};

namespace detail {

// The progress of one action on one node.
class ActionRunner {
public:
    explicit ActionRunner(const Action::Definition& definition) : definition_(definition) {}
    virtual ~ActionRunner() = default;

    static std::unique_ptr<ActionRunner> make(const Action::Definition& definition);

    // Advances by `dt` seconds of the caller's time; returns the part of `dt` left over when the
    // action finished in this step (0 otherwise).
    double step(Node& node, double dt);
    void reset();
    bool isDone() const { return done_; }

protected:
    // Advances by `dt` of the action's own (speed-scaled, timing-warped) time; sets `done_` when
    // finished and returns the unused time.
    virtual double advance(Node& node, double dt) = 0;
    virtual void restart() {}

    const Action::Definition& definition_;
    bool done_ = false;

private:
    double rawElapsed_ = 0;
    double warpedElapsed_ = 0;
};

struct RunningAction {
    RunningAction(std::string k, const Action& a, std::function<void()> done)
        : key(std::move(k)), action(a), runner(ActionRunner::make(action.definition())),
          completion(std::move(done))
    {
    }

    std::string key;
    Action action;
    std::unique_ptr<ActionRunner> runner;
    std::function<void()> completion;
    bool removed = false;
};

} // namespace detail
} // namespace platform::scene
