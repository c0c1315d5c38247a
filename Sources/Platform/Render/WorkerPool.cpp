#include "Private/WorkerPool.hpp"

#include <algorithm>

namespace platform::render {

WorkerPool::WorkerPool(size_t threads)
{
    for (size_t k = 1; k < threads; ++k)
        helpers_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& helper : helpers_)
        helper.join();
}

void WorkerPool::run(size_t count, size_t width, const std::function<void(size_t)>& task)
{
    if (count == 0) return;
    size_t helpers = std::min(width > 0 ? width - 1 : 0, helpers_.size());
    helpers = std::min(helpers, count - 1);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = done_ = 0;
        seats_ = helpers;
        ++round_;
    }
    wake_.notify_all();
    take(round_);
    std::unique_lock lock(mutex_);
    // Seats not taken by now are withdrawn, so a helper woken late finds nothing to join.
    finished_.wait(lock, [this] { return done_ == count_; });
    seats_ = 0;
    task_ = nullptr;
}

// Takes tasks one at a time until none is left; shapes differ in cost, so dealing them out in
// advance would leave threads idle.
void WorkerPool::take(std::uint64_t round)
{
    std::unique_lock lock(mutex_);
    // A helper that finishes late never strays into the next run without a seat.
    while (round_ == round && next_ < count_) {
        size_t i = next_++;
        const auto& task = *task_;
        lock.unlock();
        task(i);
        lock.lock();
        if (++done_ == count_) finished_.notify_all();
    }
}

void WorkerPool::serve()
{
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (round_ != seen && seats_ > 0); });
        if (stopping_) return;
        seen = round_;
        --seats_;
        lock.unlock();
        take(seen);
        lock.lock();
    }
}

} // namespace platform::render
