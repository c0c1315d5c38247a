#pragma once

#include <functional>
#include <memory>

namespace platform::shell {

// A scheduled block on the main thread, cancelled by `cancel()` or when the token is destroyed:
// its block never runs after that, and is released at once. Main thread only.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Runs `block` every `seconds` (at least one loop turn apart) until cancelled.
    static Timer repeating(double seconds, std::function<void()> block);

    void cancel();
    // Scheduled and not cancelled; a one-shot timer is invalid once it fired.
    bool isValid() const;
    // Runs the block now; a one-shot timer is then spent.
    void fire();

    struct State;

private:
    friend class MainQueue;
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// The main thread's queue of deferred work, run by the application's loop.
class MainQueue {
public:
    // Runs `block` on the main thread on a later loop turn, never inside the caller; blocks run in
    // the order they were queued. Safe from any thread. Blocks queued before the application
    // exists run once its loop turns.
    static void async(std::function<void()> block);
    // Runs `block` once after `seconds` (0: on the next turn). Main thread only.
    [[nodiscard]] static Timer after(double seconds, std::function<void()> block);
};

} // namespace platform::shell
