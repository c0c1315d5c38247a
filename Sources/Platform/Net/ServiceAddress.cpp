/*
 * Turns the text of a service address into a checked origin, or into a sentence that says why it
 * is refused. parse cuts the text from left to right into scheme, host and port, and stops at the
 * first rule that is broken. An address comes back only when all checks have passed, with its
 * scheme and host in lower case, and isPlaceholder relies on that when it compares the host's
 * ending.
 */
#include "Platform/Net/ServiceAddress.hpp"

#include "Platform/Net/RequestCheck.hpp"

#include <algorithm>
#include <cctype>

namespace platform::net {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool isHostNameChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }
bool isIPv6Char(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }

} // namespace

std::variant<ServiceAddress, std::string> ServiceAddress::parse(std::string_view text)
{
    const auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::string("no scheme");
    const std::string scheme = lower(text.substr(0, separator));
    if (scheme != "https" && scheme != "http") return "scheme " + scheme + " is not https";

    std::string_view rest = text.substr(separator + 3);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find('@') != std::string_view::npos) return std::string("user info is not allowed");
    if (rest.find_first_of("/?#") != std::string_view::npos)
        return std::string("a path, query or fragment is not allowed");

    std::string_view host, port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return std::string("unclosed IPv6 literal");
        // The brackets stay in the host, so "[::1]:8080" splits into "[::1]" and "8080" and joins
        // up again unchanged in the origin.
        host = rest.substr(0, close + 1);
        const std::string_view inner = host.substr(1, host.size() - 2);
        if (inner.empty() || !std::all_of(inner.begin(), inner.end(), isIPv6Char))
            return std::string("malformed IPv6 literal");
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::string("malformed host");
        port = rest.empty() ? rest : rest.substr(1);
        if (!rest.empty() && port.empty()) return std::string("empty port");
    } else {
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos) {
            // Everything after the first colon counts as port, so "a:1:2" fails the digit test
            // with "1:2".
            port = rest.substr(colon + 1);
            if (port.empty()) return std::string("empty port");
        }
        if (host.empty()) return std::string("no host");
        if (!std::all_of(host.begin(), host.end(), isHostNameChar) || host.front() == '.' ||
            host.front() == '-')
            return std::string("malformed host");
    }
    if (!port.empty()) {
        // At most five digits reach std::stoi, so it cannot overflow or throw; 99999 still has to
        // fail the range test.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::string("malformed port");
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::string("port out of range");
    }

    ServiceAddress address;
    address.scheme_ = scheme;
    address.host_ = lower(host);
    if (scheme == "http" && !request_check::isLoopbackHost(address.host_))
        return "cleartext http is allowed only to 127.0.0.1 or [::1], not " + address.host_;
    address.origin_ = scheme + "://" + address.host_ + (port.empty() ? "" : ":" + std::string(port));
    return address;
}

bool ServiceAddress::isPlaceholder() const
{
    const std::string_view host = host_;
    const std::string_view suffix = ".invalid";
    // The size test keeps a bare ".invalid", with no name before the dot, from matching.
    return host == "invalid" || (host.size() > suffix.size() && host.ends_with(suffix));
}

} // namespace platform::net
