#pragma once

#include "Platform/Net/HttpTypes.hpp"

#include <optional>
#include <string_view>

namespace platform::net {

// What is refused before any socket opens.
namespace request_check {

inline constexpr std::size_t maxRequestBody = 64 * 1024;

// An RFC 7230 token: the only characters a header name may hold.
bool isToken(std::string_view text);
// No CR, LF, NUL or other control character but HTAB: the header stays one header.
bool isSafeHeaderValue(std::string_view text);
// Loopback IP literals only; "localhost" is a name a resolver may send elsewhere.
bool isLoopbackHost(std::string_view host);

// Header and body checks; the cleartext rule needs the parsed address and is the client's.
std::optional<NetError> check(const HttpRequest& request);

} // namespace request_check

} // namespace platform::net
