#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::render {

// A few threads kept for the renderer's life, so a frame that rasterises many shapes does not
// pay for starting and ending threads (their stacks are mapped and unmapped each time).
// `run` returns only when every task is done; tasks must not touch each other's data.
class WorkerPool {
public:
    // `threads` counts the caller's own, which always works too.
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t threads() const { return helpers_.size() + 1; }
    // Calls `task(i)` for every i below `count`, on at most `width` threads (the caller's included).
    void run(size_t count, size_t width, const std::function<void(size_t)>& task);

private:
    void serve();
    void take(std::uint64_t round);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t count_ = 0, next_ = 0, done_ = 0;
    size_t seats_ = 0;        // helpers still allowed to join the current run
    std::uint64_t round_ = 0; // which run the helpers were last woken for
    bool stopping_ = false;
};

} // namespace platform::render
