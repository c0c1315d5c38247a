#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    std::string method = "POST";
    HttpHeaders headers;
    std::string body;
    // Over the whole exchange, connecting included: a server that drips its reply still ends on time.
    double deadline = 30;
    // Counts the body as delivered, after any content decoding.
    std::size_t maxResponseBytes = 64 * 1024;
};

struct HttpResponse {
    int status = 0;
    std::string contentType;
    HttpHeaders headers;
    std::string body;
};

enum class NetErrorKind {
    invalidRequest,
    cleartextRefused,
    hostNotFound,
    connectionRefused,
    connectionClosed,
    timedOut,
    tlsFailed,
    tooLarge,
    networkUnavailable,
    protocolError,
};

// `detail` is for logs: it never holds a header value or a body byte, so no credential leaks.
struct NetError {
    NetErrorKind kind;
    std::string detail;
};

using HttpResult = std::variant<HttpResponse, NetError>;

const char* rawValue(NetErrorKind kind);

} // namespace platform::net
