#pragma once

#include <functional>
#include <utility>

namespace platform::net {

// Owns one exchange in flight: `cancel()` or destroying the token aborts it, and its completion
// never runs afterwards. Main thread only.
class RequestToken {
public:
    RequestToken() = default;
    explicit RequestToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~RequestToken() { cancel(); }
    RequestToken(RequestToken&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    RequestToken& operator=(RequestToken&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    RequestToken(const RequestToken&) = delete;
    RequestToken& operator=(const RequestToken&) = delete;

    void cancel()
    {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool isActive() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace platform::net
