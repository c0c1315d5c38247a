#pragma once

#include "Platform/Net/HttpTypes.hpp"
#include "Platform/Net/RequestToken.hpp"

#include <functional>

namespace platform::net {

// What sends requests: the real client, or a test's fake.
class HttpTransport {
public:
    using Completion = std::function<void(HttpResult)>;
    virtual ~HttpTransport() = default;
    // Main thread. The completion runs on a later main-loop turn, never inside `send`, refusals
    // included, and never after the token was cancelled or destroyed.
    [[nodiscard]] virtual RequestToken send(HttpRequest request, Completion completion) = 0;
};

} // namespace platform::net
