#pragma once

#include "Platform/Net/RequestToken.hpp"

#include <functional>

namespace clanktide {

// Wall-clock milliseconds for the service's "expires" stamps; a monotonic clock for the link's
// own intervals, so a clock jump never stalls strategy requests.
struct CoachClock {
    std::function<double()> wallMilliseconds;
    std::function<double()> monotonicSeconds;

    static CoachClock system();
};

// A scheduled block, cancelled like an exchange: by `cancel()` or by dropping it.
using CoachTimer = platform::net::RequestToken;

class CoachScheduler {
public:
    virtual ~CoachScheduler() = default;
    // Runs `block` on the main thread after `seconds`, never inside the call.
    [[nodiscard]] virtual CoachTimer after(double seconds, std::function<void()> block) = 0;
};

} // namespace clanktide
