#pragma once

#include <string_view>

namespace clanktide::startup_trace {

// With CLANKTIDE_STARTUP_TRACE=1, one "Clanktide start-up: <step> <ms>" line on standard error per
// launch step, milliseconds since `main` began (the time before it is the loader's and the
// static initialisers'). Off by default; costs nothing then.
void mark(std::string_view step);

} // namespace clanktide::startup_trace
