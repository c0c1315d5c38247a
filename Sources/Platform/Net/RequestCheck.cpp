/*
 * Names the error kinds as text and vets a request's method, headers and body size before it is
 * sent. `check` applies the character tests in turn and returns the first problem found, or
 * nothing when the request may go on.
 */
#include "Platform/Net/RequestCheck.hpp"

namespace platform::net {

const char* rawValue(NetErrorKind kind)
{
    switch (kind) {
    case NetErrorKind::invalidRequest:
        return "invalidRequest";
    case NetErrorKind::cleartextRefused:
        return "cleartextRefused";
    case NetErrorKind::hostNotFound:
        return "hostNotFound";
    case NetErrorKind::connectionRefused:
        return "connectionRefused";
    case NetErrorKind::connectionClosed:
        return "connectionClosed";
    case NetErrorKind::timedOut:
        return "timedOut";
    case NetErrorKind::tlsFailed:
        return "tlsFailed";
    case NetErrorKind::tooLarge:
        return "tooLarge";
    case NetErrorKind::networkUnavailable:
        return "networkUnavailable";
    case NetErrorKind::protocolError:
        return "protocolError";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "protocolError";
}

namespace request_check {

bool isToken(std::string_view text)
{
    if (text.empty()) return false;
    for (unsigned char c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // "X-Key" passes, while "X Key" fails at the space. Bytes of non-ASCII characters fail
        // too.
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(char(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

bool isSafeHeaderValue(std::string_view text)
{
    // The bytes are read as unsigned: as signed chars, those from 0x80 up would be negative and
    // count as control characters.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

bool isLoopbackHost(std::string_view host) { return host == "127.0.0.1" || host == "[::1]" || host == "::1"; }

std::optional<NetError> check(const HttpRequest& request)
{
    if (!isToken(request.method)) return NetError{NetErrorKind::invalidRequest, "method is not a token"};
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name)) return NetError{NetErrorKind::invalidRequest, "header name is not a token"};
        // The name has passed `isToken` by now, so it can be quoted in the detail; the value is
        // left out.
        if (!isSafeHeaderValue(value))
            return NetError{NetErrorKind::invalidRequest, "header " + name + " holds a control character"};
    }
    // A body of exactly 65536 bytes is accepted, and one of 65537 is refused.
    if (request.body.size() > maxRequestBody)
        return NetError{NetErrorKind::invalidRequest, "request body over 64 KiB"};
    return std::nullopt;
}

} // namespace request_check

} // namespace platform::net
