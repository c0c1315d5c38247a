#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace platform::net {

// The origin of a web service: scheme, host and optional port, nothing else. https only, except
// cleartext to a loopback IP literal (a local server in tests and local runs).
class ServiceAddress {
public:
    // The address, or why it is refused. A trailing "/" is allowed; user info, a path, a query
    // or a fragment are refused, so nothing in the setting can redirect a request elsewhere.
    static std::variant<ServiceAddress, std::string> parse(std::string_view text);

    // "scheme://host[:port]", without a trailing "/".
    const std::string& origin() const { return origin_; }
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    // Under the reserved ".invalid" domain: a placeholder that names no service.
    bool isPlaceholder() const;

    std::string endpoint(std::string_view path) const { return origin_ + "/api/vorka/" + std::string(path); }
    std::string room(std::string_view token) const { return origin_ + "/vorka#token=" + std::string(token); }

private:
    ServiceAddress() = default;
    std::string origin_, scheme_, host_;
};

} // namespace platform::net
