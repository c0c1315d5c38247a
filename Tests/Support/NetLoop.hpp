#pragma once

#include "Platform/Net/HttpTransport.hpp"

#include <functional>
#include <optional>

namespace net_test {

// Turns the main loop until `done` or the time is up; whether `done` holds. The default limit is
// far above any request deadline a test sets, so a loaded machine meets the deadline, not the limit.
bool runUntil(const std::function<bool()>& done, double seconds = 30);
void runFor(double seconds);
// One request through the loop; nothing when no completion came in time.
std::optional<platform::net::HttpResult> exchange(platform::net::HttpTransport& client,
                                                  platform::net::HttpRequest request, double seconds = 30);

} // namespace net_test
