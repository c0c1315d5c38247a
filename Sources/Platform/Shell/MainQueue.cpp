#include "Platform/Shell/MainQueue.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace platform::shell {

namespace {

// Blocks queued from any thread, drained in order on the main thread. One posted drain at a
// time keeps the order even across threads.
struct Pending {
    std::mutex mutex;
    std::deque<std::function<void()>> blocks;
    bool drainPosted = false;
};

Pending& pending()
{
    static Pending* queue = new Pending; // outlives every thread that may still post
    return *queue;
}

void postDrain();

void drain()
{
    Pending& queue = pending();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue.mutex);
        batch.swap(queue.blocks);
        queue.drainPosted = false;
    }
    // Blocks queued while these run wait for the next drain: never re-entrant.
    for (auto& block : batch)
        if (block) block();
}

void postDrain()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [] { drain(); }, Qt::QueuedConnection);
}

int milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    return int(std::min(seconds * 1000.0, 2.0e9));
}

} // namespace

struct Timer::State {
    std::function<void()> block;
    std::unique_ptr<QTimer> timer;
    bool repeats = false;

    void stop()
    {
        if (timer) {
            timer->stop();
            // Deleting a QTimer from inside its own timeout is safe only later.
            timer.release()->deleteLater();
        }
        block = nullptr;
    }
};

void MainQueue::async(std::function<void()> block)
{
    if (!block) return;
    Pending& queue = pending();
    bool post;
    {
        std::lock_guard lock(queue.mutex);
        queue.blocks.push_back(std::move(block));
        post = !queue.drainPosted;
        queue.drainPosted = true;
    }
    if (post) postDrain();
}

namespace {
Timer::State* arm(const std::shared_ptr<Timer::State>& state, double seconds)
{
    state->timer = std::make_unique<QTimer>();
    state->timer->setSingleShot(!state->repeats);
    state->timer->setTimerType(Qt::PreciseTimer);
    std::weak_ptr<Timer::State> weak = state;
    QObject::connect(state->timer.get(), &QTimer::timeout, [weak] {
        auto alive = weak.lock();
        if (!alive || !alive->block) return;
        // Held for the call: the block may cancel or destroy its own timer.
        auto block = alive->block;
        if (!alive->repeats) alive->stop();
        block();
    });
    state->timer->start(milliseconds(seconds));
    return state.get();
}
} // namespace

Timer MainQueue::after(double seconds, std::function<void()> block)
{
    auto state = std::make_shared<Timer::State>();
    state->block = std::move(block);
    arm(state, seconds);
    return Timer(state);
}

Timer Timer::repeating(double seconds, std::function<void()> block)
{
    auto state = std::make_shared<State>();
    state->block = std::move(block);
    state->repeats = true;
    arm(state, std::max(seconds, 0.001));
    return Timer(state);
}

Timer::~Timer() { cancel(); }
Timer::Timer(Timer&& other) noexcept : state_(std::move(other.state_)) {}
Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Timer::cancel()
{
    if (state_) state_->stop();
    state_.reset();
}

bool Timer::isValid() const { return state_ && state_->block && state_->timer; }

void Timer::fire()
{
    if (!isValid()) return;
    auto state = state_;
    auto block = state->block;
    if (!state->repeats) state->stop();
    block();
}

// Called by the application once it exists, for blocks queued before.
void drainMainQueueAfterLaunch()
{
    Pending& queue = pending();
    bool post;
    {
        std::lock_guard lock(queue.mutex);
        post = !queue.blocks.empty();
        queue.drainPosted = post || queue.drainPosted;
    }
    if (post) postDrain();
}

} // namespace platform::shell
