/*
 * Prints launch steps with elapsed milliseconds, measured on the monotonic clock so that changes
 * to the wall clock do not distort them.
 */
#include "Clanktide/App/StartupTrace.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace clanktide::startup_trace {

namespace {

bool enabled()
{
    // The environment is read once, at the first call; later changes have no effect.
    static const bool on = [] {
        const char* value = std::getenv("CLANKTIDE_STARTUP_TRACE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

double nowMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace

void mark(std::string_view step)
{
    if (!enabled()) return;
    // Set by the first enabled call, which is therefore the zero point.
    static const double start = nowMilliseconds();
    std::fprintf(stderr, "Clanktide start-up: %.*s %.1f\n", int(step.size()), step.data(),
                 nowMilliseconds() - start);
    std::fflush(stderr);
}

} // namespace clanktide::startup_trace
