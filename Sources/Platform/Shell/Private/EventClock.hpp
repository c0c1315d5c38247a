#pragma once

#include <chrono>
#include <cstdint>

namespace platform::shell {

// Turns the display server's event times (32-bit milliseconds that wrap every 49.7 days) into
// seconds on the process's monotonic clock. The first event ties the two clocks together.
class EventClock {
public:
    static double now()
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    double seconds(std::uint64_t serverMilliseconds)
    {
        std::uint32_t raw = std::uint32_t(serverMilliseconds);
        if (!started_) {
            started_ = true;
            last_ = raw;
            offset_ = now() - raw / 1000.0;
            return now();
        }
        // A step back of more than half the range is a wrap, not an older event.
        if (raw < last_ && last_ - raw > 0x80000000u)
            wraps_ += 1;
        else if (raw > last_ && raw - last_ > 0x80000000u && wraps_ > 0)
            return time(raw, wraps_ - 1);
        last_ = raw;
        return time(raw, wraps_);
    }

private:
    double time(std::uint32_t raw, std::uint64_t wraps) const
    {
        return offset_ + (double(wraps) * 4294967296.0 + raw) / 1000.0;
    }

    bool started_ = false;
    std::uint32_t last_ = 0;
    std::uint64_t wraps_ = 0;
    double offset_ = 0;
};

} // namespace platform::shell
