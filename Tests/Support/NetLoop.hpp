#pragma once

#include "Platform/Net/HttpTransport.hpp"

#include <functional>
#include <optional>

namespace net_test {

// Turns the main loop until `done` or the time is up; whether `done` holds.
bool runUntil(const std::function<bool()>& done, double seconds = 5);
void runFor(double seconds);
// One request through the loop; nothing when no completion came in time.
std::optional<platform::net::HttpResult> exchange(platform::net::HttpTransport& client,
                                                  platform::net::HttpRequest request, double seconds = 5);

} // namespace net_test
