#pragma once

#include "Platform/Net/HttpTransport.hpp"

#include <memory>
#include <string>

namespace platform::net {

// HTTPS (and loopback-only HTTP) requests on a worker thread of the client's own; the main thread
// only hands a request over and gets one completion back through the main loop. TLS 1.2 or later,
// certificate and host name verified; redirects are answers, never followed; no cookies, cache,
// proxy or credential prompt.
class HttpClient : public HttpTransport {
public:
    struct Options {
        // PEM certificates trusted beside the system store (a test's own authority), never
        // instead of it.
        std::string extraTrustAnchorsPem;
    };

    explicit HttpClient(Options options = {});
    // Aborts what is in flight and joins the worker; no completion runs afterwards.
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] RequestToken send(HttpRequest request, Completion completion) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::net
