/*
 * Supplies both clocks from the standard library, as fractional milliseconds since 1970 and
 * fractional seconds since an unspecified start.
 */
#include "Clanktide/Coach/CoachTime.hpp"

#include <chrono>

namespace clanktide {

CoachClock CoachClock::system()
{
    using namespace std::chrono;
    return {[] { return duration<double, std::milli>(system_clock::now().time_since_epoch()).count(); },
            [] { return duration<double>(steady_clock::now().time_since_epoch()).count(); }};
}

} // namespace clanktide
